/*
 * Calculates statistics of one result item from a data file and shows them as a row of figures, a
 * histogram, an X-bar chart and an R chart. Data is the centre: Calculate, loading a statistics
 * file and clearing each set it, and ShowResults and DrawCharts read it. Filter selects results
 * through Condition, RefTable keeps the limits of each item, and Settings holds bin width and
 * colours. The first show loads the saved settings and closing writes them back. Calculation is
 * enabled by opening a data file.
 */
#include "results/ui/TCStatistics.h"

#include <QApplication>
#include <QChart>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/DateTime.h"
#include "platform/FileReplace.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "results/TNumeCondition.h"
#include "results/TStatCalc.h"
#include "results/TStatImport.h"
#include "results/ui/TCNumeFilter.h"
#include "results/ui/TCStatisticsSet.h"
#include "shell/TDBase.h"
#include "shell/TFiles.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TChartView.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TPrint.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCStatistics.h"

TCStatistics* CStatistics = nullptr;

namespace {
const char* const kSection = "CStatistics";
const char* const kDataFilter = "ZEV Data file(*.mdb)|*.mdb";
const char* const kStatFilter = "ZEV GX Statistics file(*.zss)|*.zss";
const char* const kResultHeader = "Min,Max,Average,Sigma,Cp,Cpk,3Sigma/Avr,Count";

void setColour(QLineSeries* s, const QColor& c, int width = 2) {
    QPen pen(c);
    pen.setWidth(width);
    s->setPen(pen);
}

// A number of an edit; 0 for a text that is no number or lies beyond the float range.
float numberOf(const QString& text) {
    return numberinput::Float(text, 0);
}

// Picks the readable contrast colour. Lightness runs from 0 to 255, so black (0) gets white text,
// and a mid grey of 128 already gets black.
QColor textOn(const QColor& back) {
    return back.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
}
}  // namespace

// Builds the grid, the three charts and their series, and connects the controls. Saved settings
// are not read here but at the first show, which also draws the charts for the first time.
TCStatistics::TCStatistics(QWidget* owner) : QWidget(owner), ui(new Ui::TCStatistics) {
    ui->setupUi(this);
    Filter = FNUMEFILTER::Defaults();
    for (int i = 0; i < FSTATDATA::Items; ++i) ui->ComboBox_Item->addItem(TStatCalc::ItemText(i));
    QTableWidget* g = ui->StringGrid_Result;
    g->setColumnCount(8);
    g->setRowCount(1);
    g->setHorizontalHeaderLabels(QString(kResultHeader).split(','));
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int c = 0; c < 8; ++c) {
        auto* it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        g->setItem(0, c, it);
    }

    QLayout* tabs[3] = {ui->TabSheet1->layout(), ui->TabSheet2->layout(), ui->TabSheet3->layout()};
    const char* leftTitles[3] = {"Results", "X-Bar", "R"};
    for (int i = 0; i < 3; ++i) {
        charts_[i] = new TChartView(this);
        charts_[i]->setObjectName(QString("Chart%1").arg(i + 1));
        charts_[i]->setAxisTitle(Qt::Vertical, leftTitles[i]);
        charts_[i]->setBackgroundColour(Qt::black);
        charts_[i]->setTextColour(Qt::white);
        tabs[i]->addWidget(charts_[i]);
    }
    // Registers a series under its name as well as creating it. DrawCharts and ApplyColours find
    // series by these names, so a renamed series must be changed there too; an unknown name gives
    // a null pointer.
    auto line = [this](const char* name, const char* caption) {
        auto* s = new QLineSeries;
        s->setObjectName(name);
        s->setName(caption);
        series_.insert(name, s);
        return s;
    };
    charts_[0]->addSeries(line("Series1_Histogram", "Histogram"));
    charts_[0]->addSeries(line("Series1_Min", "Min"), false);
    charts_[0]->addSeries(line("Series1_Max", "Max"), false);
    charts_[1]->addSeries(line("Series2_Value", "X-Bar"));
    charts_[1]->addSeries(line("Series2_Mean", "Average"), false);
    charts_[1]->addSeries(line("Series2_Min", "Min"), false);
    charts_[1]->addSeries(line("Series2_Max", "Max"), false);
    charts_[2]->addSeries(line("Series3_Value", "R"));
    charts_[2]->addSeries(line("Series3_Mean", "Average"), false);
    connect(charts_[0], &TChartView::scrolled, this, &TCStatistics::chartScroll);

    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    connect(ui->ComboBox_Item, &QComboBox::activated, this, [this] { ComboBoxClick(); });
    for (QLineEdit* e : {ui->Edit_Min, ui->Edit_Max, ui->Edit_TargetData})
        e->installEventFilter(this);
    if (Language) Language->Translate(this);
    // A change of radio button sends two signals, one off and one on. Acting on the "on" signal
    // alone refreshes the row once per change.
    for (QRadioButton* r : ui->RadioGroup_Sigma->findChildren<QRadioButton*>())
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) RadioGroupClick();
        });
    // Read after the translation, so the stored header is in the chosen language. RadioGroupClick
    // needs it to put the 3 sigma header back after the 6 sigma one was shown.
    K3Header = g->horizontalHeaderItem(6)->text();
    K6Header = Language ? Language->ReadString("CStatistics", "6Sigma_Avr", "6Sigma/Avr")
                        : QStringLiteral("6Sigma/Avr");
}

TCStatistics::~TCStatistics() {
    if (CStatistics == this) CStatistics = nullptr;
}

TChartView* TCStatistics::Chart(int n) const {
    return n >= 1 && n <= 3 ? charts_[n - 1] : nullptr;
}

// Returns null for a name that was not registered in the constructor.
QLineSeries* TCStatistics::Series(const QString& name) const {
    return series_.value(name);
}

QString TCStatistics::ResultCell(int col) const {
    QTableWidgetItem* it = ui->StringGrid_Result->item(0, col);
    return it ? it->text() : QString();
}

QString TCStatistics::ResultHeader(int col) const {
    QTableWidgetItem* it = ui->StringGrid_Result->horizontalHeaderItem(col);
    return it ? it->text() : QString();
}

// The Calculate button stands for the whole group of controls that enableCalculation switches
// together.
bool TCStatistics::CalculationEnabled() const {
    return ui->BitBtn2->isEnabled();
}

// The panel's text is the one place where the path is kept. Calculate, PrintPage and SetSourceFile
// all use it, so the panel must show nothing but the path.
QString TCStatistics::SourceFile() const {
    return ui->Panel_File->text();
}

void TCStatistics::SetSourceFile(const QString& file) {
    ui->Panel_File->setText(file);
}

// The second radio button means 6, and every other state, also no choice at all, means 3.
int TCStatistics::SigmaK() const {
    const auto radios = ui->RadioGroup_Sigma->findChildren<QRadioButton*>();
    return radios.size() > 1 && radios[1]->isChecked() ? 6 : 3;
}

// The result row is refreshed through the toggled signal. Choosing the button that is already
// checked sends no signal and so refreshes nothing.
void TCStatistics::SetSigmaIndex(int i) {
    const auto radios = ui->RadioGroup_Sigma->findChildren<QRadioButton*>();
    if (i >= 0 && i < radios.size()) radios[i]->setChecked(true);
}

// With nothing selected the combo box gives -1; this turns it into 0, since the result is used as
// an index into RefTable.
int TCStatistics::ItemIndex() const {
    return std::max(ui->ComboBox_Item->currentIndex(), 0);
}

void TCStatistics::SetItemIndex(int i) {
    // The activated signal comes from user choices alone, so the limits of the new item are shown
    // by calling ComboBoxClick here.
    ui->ComboBox_Item->setCurrentIndex(i);
    ComboBoxClick();
}

QString TCStatistics::statisticsFolder() const {
    return QString::fromStdString((home::dir() / "Statistics").string());
}

void TCStatistics::enableCalculation(bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->Label2, ui->ComboBox_Item, ui->BitBtn2, ui->Label3,
                                         ui->Label4, ui->Edit_Min, ui->Edit_Max, ui->BitBtn8})
        w->setEnabled(on);
}

// The set-up runs at the first show only, so hiding and showing the window again keeps the results
// and entries. The order matters: the settings are loaded first, because the condition, the limits
// and the colours are all taken from them.
void TCStatistics::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shownOnce_) return;
    shownOnce_ = true;
    FormSettings(0);
    StatisticsSettings(0);
    // The condition is derived from the filter just loaded, so the first calculation already
    // selects by the saved filter.
    Condition = TNumeCondition::Build(TNumeCondition::FromFilter(Filter));
    Data = FSTATDATA{};
    // The empty record gets the limits of item 0, the item chosen below, so that the empty charts
    // already have their axes.
    Data.RefMin = RefTable[0][0];
    Data.RefMax = RefTable[0][1];
    // Makes the folder that the file dialogs start in; an existing folder is left as it is.
    std::filesystem::create_directories(home::dir() / "Statistics");
    ui->Panel_File->clear();
    SetItemIndex(0);
    ui->Edit_TargetData->setText("ALL");
    SetSigmaIndex(0);
    Series("Series2_Mean")->setVisible(false);
    DrawCharts();
    ApplyColours();
    // No data file is chosen yet, so there is nothing to calculate from.
    enableCalculation(false);
}

void TCStatistics::closeEvent(QCloseEvent* e) {
    StatisticsSettings(1);
    FormSettings(1);
    QWidget::closeEvent(e);
}

// Exchanges the window position and the two limits of each item with Forms.zin. Key numbers start
// at 1: item 0 uses ReferenceValue1_Min and ReferenceValue1_Max. A missing key loads as 0, and a
// mode other than 0 saves.
void TCStatistics::FormSettings(int mode) {
    TFormPosition::Exchange(this, kSection, mode);
    IniFile ini(home::file("Forms.zin"));
    for (int i = 0; i < FSTATDATA::Items; ++i) {
        const std::string key = "ReferenceValue" + std::to_string(i + 1);
        if (mode == 0) {
            RefTable[i][0] = float(ini.readFloat(kSection, key + "_Min", 0));
            RefTable[i][1] = float(ini.readFloat(kSection, key + "_Max", 0));
        } else {
            ini.writeFloat(kSection, key + "_Min", RefTable[i][0]);
            ini.writeFloat(kSection, key + "_Max", RefTable[i][1]);
        }
    }
}

void TCStatistics::StatisticsSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    // The filter record through a filter dialog made for this and never shown.
    TCNumeFilter filter(this, nullptr, nullptr);
    if (mode == 0) {
        Settings = FSTATSETTING::Load(ini, kSection);
        // The filter dialog supplies just its load and save code here. It gets null pointers in
        // place of the record and condition it would edit, and the record is passed to the call
        // instead.
        filter.FilterSettings(kSection, Filter, 0);
    } else {
        FSTATSETTING::Save(ini, kSection, Settings);
        filter.FilterSettings(kSection, Filter, 1);
    }
}

// Shows the item's limits with two decimals while RefTable keeps the full value. Calculate reads
// the edits, so a stored 1.234 is shown, and calculated with, as 1.23.
void TCStatistics::ComboBoxClick() {
    const int i = ItemIndex();
    ui->Edit_Min->setText(QString::asprintf("%1.2f", double(RefTable[i][0])));
    ui->Edit_Max->setText(QString::asprintf("%1.2f", double(RefTable[i][1])));
}

// Puts an answer of the number pad into its field: tag 0 is the target count, 1 the lower limit
// and 2 the upper limit. An empty answer changes nothing. Limits also go into RefTable under tag -
// 1, so they survive a change of item and are saved on closing.
void TCStatistics::SetEditValue(int tag, const QString& text) {
    if (text.isEmpty()) return;
    if (tag == 0) {
        // Zero stands for no limit on the count and is shown as "ALL".
        ui->Edit_TargetData->setText(TNumeCondition::IntegerOf(text.toStdString()) == 0 ? "ALL"
                                                                                        : text);
        return;
    }
    (tag == 1 ? ui->Edit_Min : ui->Edit_Max)->setText(text);
    RefTable[ItemIndex()][tag - 1] = numberOf(text);
}

void TCStatistics::EditClick(QLineEdit* edit) {
    // The number pad must not open for the limits while calculation is disabled.
    if (!edit->isEnabled()) return;
    const int tag = edit->property("Tag").toInt();
    FKEYRANGE range{};
    if (tag == 0) {
        range.Min = 0;
        range.Max = 99999;
        range.Decimals = 0;
        std::strncpy(range.Title, "Target data", sizeof range.Title - 1);
    } else {
        // The pad's range and two decimals match the "%1.2f" form in which ComboBoxClick shows the
        // limits.
        range.Min = -9999.99;
        range.Max = 9999.99;
        range.Decimals = 2;
        std::strncpy(range.Title, TStatCalc::ItemText(ItemIndex()), sizeof range.Title - 1);
    }
    AKeyN = new TAKeyN(this);
    const QString answer = AKeyN->Execute(range, edit->text());
    // The answer is already copied, so the pad can be freed before the value is used.
    delete AKeyN;
    SetEditValue(tag, answer);
}

// Opens the number pad on a mouse release or on Enter in one of the three edits and swallows that
// event. Other events, and those of other objects, take their normal way.
bool TCStatistics::eventFilter(QObject* o, QEvent* e) {
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (edit && e->type() == QEvent::MouseButtonRelease) {
        EditClick(edit);
        return true;
    }
    if (edit && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            EditClick(edit);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Recalculates nothing: the row is built again from Data with the new factor, and column 6 gets
// the matching header.
void TCStatistics::RadioGroupClick() {
    ShowResults();
    ui->StringGrid_Result->horizontalHeaderItem(6)->setText(SigmaK() == 6 ? K6Header : K3Header);
}

// Checks the limits and bin width, walks the chosen file and shows the outcome. A refused check
// returns before Data is touched, so the previous results and charts stay.
void TCStatistics::Calculate() {
    const float refMin = numberOf(ui->Edit_Min->text());
    const float refMax = numberOf(ui->Edit_Max->text());
    // Settings the charts cannot take are refused before the walk.
    switch (TStatCalc::Check(refMin, refMax, Settings.Histogram_Width)) {
        case TStatCalc::Refusal::Range:
            if (Msge) Msge->ShowWarning(172);
            return;
        case TStatCalc::Refusal::Bins:
            if (Msge) Msge->ShowWarning(171);
            return;
        case TStatCalc::Refusal::None:
            break;
    }
    int target = numberinput::Int(ui->Edit_TargetData->text(), 0);
    // A target of zero or less means all results.
    if (target <= 0) target = TStatCalc::TargetAll;
    TStatCalc calc(Data, refMin, refMax, ItemIndex(), Settings);
    if (DBModule) calc.Walk(*DBModule, SourceFile().toStdString(), Condition, target);
    // The charts are redrawn from two results upwards; with fewer they keep their last picture.
    // The row of figures is refreshed in either case.
    if (Data.N > 1) DrawCharts();
    ShowResults();
    // Comes last, so the figures are already on screen when the message about dropped groups
    // appears.
    if (calc.GroupsDropped() && Msge) Msge->ShowWarning(173);
}

void TCStatistics::ShowResults() {
    const std::vector<std::string> cells = TStatCalc::ResultCells(Data, SigmaK());
    // The loop stops at the shorter of the grid and the list, so a short list leaves the remaining
    // cells as they are.
    for (int c = 0; c < 8 && c < int(cells.size()); ++c)
        ui->StringGrid_Result->item(0, c)->setText(QString::fromStdString(cells[size_t(c)]));
}

// Redraws all three charts from Data and the bin width in Settings. It calculates no statistics
// beyond the mean range, so it serves equally after a calculation, a load and a clear.
void TCStatistics::DrawCharts() {
    const FSTATDATA& d = Data;
    const QString title = TStatCalc::ItemText(d.Item);
    for (TChartView* c : charts_) c->chart()->setTitle(title);

    // Histogram.
    TChartView* h = charts_[0];
    h->setAxisTitle(Qt::Horizontal, TStatCalc::UnitText(d.Item));
    // Leaves a tenth of free space above the highest bin: a count of 20 gives an axis up to 22.
    // Without any count the axis ends at 11, so it still has a height.
    const double top = d.LargestBin == 0 ? 11.0 : 1.1 * d.LargestBin;
    h->setAxisRange(Qt::Vertical, 0, top);
    // The bottom axis holds every bin whole: the last one starts at or below RefMax and ends
    // a bin width later. Labels ("%1.2f" of the bin starts) on every k-th bin, as many as
    // the chart's width has room for.
    const int bins = std::clamp(int(d.Bins), 0, FSTATDATA::MaxBins);
    // The bin count is held to the array size because Data can also come from a file. The width is
    // a setting and not part of the calculated bins, so bins and width match when the setting has
    // not changed since the calculation.
    const double width = Settings.Histogram_Width;
    const double right =
        std::max(double(d.RefMax), width > 0 ? d.RefMin + bins * width : double(d.RefMax));
    // Example for the right end: limits 1 and 5.8 with ten bins of 0.5 reach 1 + 10 x 0.5 = 6, so
    // the axis ends at 6. With a width of zero or less it ends at the upper limit.
    h->setLabelFormat(Qt::Horizontal, "%1.2f");
    h->setLabelGrid(Qt::Horizontal, d.RefMin, width > 0 ? width : 0);
    h->setAxisRange(Qt::Horizontal, d.RefMin, right);
    Series("Series1_Min")->replace(TChartView::VerticalLinePoints(d.RefMin, 0, top));
    Series("Series1_Max")->replace(TChartView::VerticalLinePoints(d.RefMax, 0, top));
    QList<QPointF> pts;
    for (const TStatCalc::Point& p : TStatCalc::HistogramPoints(d, width, d.RefMin, right))
        pts.append(QPointF(p.X, p.Y));
    Series("Series1_Histogram")->replace(TChartView::StairPoints(pts));

    // X-bar chart.
    const int groups = std::clamp(int(d.Groups), 0, FSTATDATA::MaxGroups);
    TChartView* x = charts_[1];
    // The left axis holds the reference lines and every X-bar, also those beyond them.
    double xLo = d.RefMin, xHi = d.RefMax;
    QList<QPointF> xbar;
    for (int j = 0; j < groups; ++j) {
        xbar.append(QPointF(j, d.XBar[j]));
        // A value that is not finite stays out of the axis limits, since it would leave the axis
        // without a usable range.
        if (std::isfinite(d.XBar[j])) {
            xLo = std::min(xLo, double(d.XBar[j]));
            xHi = std::max(xHi, double(d.XBar[j]));
        }
    }
    x->setAxisRange(Qt::Vertical, xLo, xHi);
    // Groups are drawn at 0, 1, 2 and so on, so the axis ends at their number. Without data it
    // ends at 10, which gives the limit lines a length.
    const double xRight = d.LargestBin == 0 ? 10.0 : double(groups);
    x->setAxisRange(Qt::Horizontal, 0, xRight);
    Series("Series2_Min")->replace({QPointF(0, d.RefMin), QPointF(xRight, d.RefMin)});
    Series("Series2_Max")->replace({QPointF(0, d.RefMax), QPointF(xRight, d.RefMax)});
    Series("Series2_Mean")->replace({QPointF(0, d.Average), QPointF(xRight, d.Average)});
    // An average of exactly 0 is taken as having nothing to show, and its line is hidden.
    Series("Series2_Mean")->setVisible(d.Average != 0);
    Series("Series2_Value")->replace(xbar);

    // R chart.
    TChartView* r = charts_[2];
    // The old points and mean line are removed before the early return, so a chart without groups
    // does not show the last calculation.
    Series("Series3_Value")->clear();
    Series("Series3_Mean")->setVisible(false);
    if (groups == 0) return;
    double lo = 99999, hi = -99999;
    QList<QPointF> ranges;
    for (int j = 0; j < groups; ++j) {
        lo = std::min(lo, double(d.R[j]));
        hi = std::max(hi, double(d.R[j]));
        ranges.append(QPointF(j, d.R[j]));
    }
    if (!(hi > lo)) {
        // Every group's range the same: a span around it, so the points are drawn.
        const double pad = lo != 0 ? std::fabs(lo) * 0.05 : 1.0;
        // If all ranges are 2.0 the pad is 0.1 and the axis runs from 1.9 to 2.1; if all are 0 it
        // runs from -1 to 1.
        lo -= pad;
        hi += pad;
    }
    r->setAxisRange(Qt::Vertical, lo, hi);
    r->setAxisRange(Qt::Horizontal, 0, groups);
    const double mean = TStatCalc::MeanRange(d);
    Series("Series3_Mean")->replace({QPointF(0, mean), QPointF(groups, mean)});
    Series("Series3_Mean")->setVisible(true);
    Series("Series3_Value")->replace(ranges);
}

// Applies the colours in Settings without redrawing data. The histogram has its own three colours,
// and the X-bar and R charts share the other three. The font colours paint the limit and mean
// lines, while the colour of titles and axis texts follows from the background.
void TCStatistics::ApplyColours() {
    const QColor hLine = TCStatisticsSet::ColourOf(Settings.Histogram_LineColor);
    const QColor hBack = TCStatisticsSet::ColourOf(Settings.Histogram_BackColor);
    const QColor hFont = TCStatisticsSet::ColourOf(Settings.Histogram_FontColor);
    const QColor qLine = TCStatisticsSet::ColourOf(Settings.QC_LineColor);
    const QColor qBack = TCStatisticsSet::ColourOf(Settings.QC_BackColor);
    const QColor qFont = TCStatisticsSet::ColourOf(Settings.QC_FontColor);
    charts_[0]->setBackgroundColour(hBack);
    charts_[0]->setTextColour(textOn(hBack));
    charts_[0]->chart()->setTitleBrush(textOn(hBack));
    setColour(Series("Series1_Histogram"), hLine);
    setColour(Series("Series1_Min"), hFont);
    setColour(Series("Series1_Max"), hFont);
    for (int i = 1; i < 3; ++i) {
        charts_[i]->setBackgroundColour(qBack);
        charts_[i]->setTextColour(textOn(qBack));
        charts_[i]->chart()->setTitleBrush(textOn(qBack));
    }
    setColour(Series("Series2_Value"), qLine);
    setColour(Series("Series3_Value"), qLine);
    for (const char* n : {"Series2_Mean", "Series2_Min", "Series2_Max", "Series3_Mean"})
        setColour(Series(n), qFont);
}

void TCStatistics::chartScroll() {
    TChartView* h = charts_[0];
    const double min = h->axisMin(Qt::Vertical), max = h->axisMax(Qt::Vertical);
    // Counts cannot be negative, so a scroll below zero is moved back up with its height kept: -2
    // to 8 becomes 0 to 10. The new range starts at 0, so the correction does not repeat itself.
    if (min < 0) h->setAxisRange(Qt::Vertical, 0, max - min);
}

// Runs the command of a button by its tag: 1 opens a data file, 2 calculates, 3 edits the filter,
// 4 loads and 5 saves statistics, 6 edits the settings, 7 clears, 8 prints, 9 closes and 10
// imports a CSV file. Other tags do nothing.
void TCStatistics::BitBtnClick(int tag) {
    switch (tag) {
        case 1: {
            const QString file =
                TFileDialog::Open(this, ui->BitBtn1->text(),
                                  DBase ? QString::fromStdString(DBase->DataFolder()) : QString(),
                                  kDataFilter, "mdb");
            if (file.isEmpty()) return;
            ui->Panel_File->setText(file);
            // The path must be in the panel before Calculate, which reads it from there. A
            // cancelled dialog leaves the previous file and results alone.
            enableCalculation(true);
            Calculate();
            return;
        }
        case 2:
            Calculate();
            return;
        case 3: {
            // The dialog gets both the filter and the condition. The results on screen do not
            // change until the next calculation.
            CNumeFilter = new TCNumeFilter(this, &Filter, &Condition);
            CNumeFilter->exec();
            delete CNumeFilter;
            return;
        }
        case 4: {
            const QString file = TFileDialog::Open(this, ui->BitBtn4->text(), statisticsFolder(),
                                                   kStatFilter, "zss");
            if (file.isEmpty()) return;
            std::vector<uint8_t> bytes(FSTATDATA::Size);
            const bool read =
                TFiles::ReadWholeFile(file.toStdString(), bytes.data(), bytes.size()) &&
                FSTATDATA::fromBytes(bytes.data(), Data);
            if (!read) {
                // A failed read may have filled part of the record, so Data is emptied rather than
                // left half loaded.
                Data = FSTATDATA{};
                if (Msge) Msge->ShowWarning(9);
                return;
            }
            // The file's limits go into RefTable first, because SetItemIndex fills the two edits
            // from there. They replace the limits held for that item and are saved on closing.
            RefTable[Data.Item][0] = Data.RefMin;
            RefTable[Data.Item][1] = Data.RefMax;
            SetItemIndex(Data.Item);
            ShowResults();
            DrawCharts();
            // The loaded figures do not come from the data file in the panel, so calculation stays
            // off until button 1 opens one.
            enableCalculation(false);
            return;
        }
        case 5: {
            const QString file = TFileDialog::Save(this, ui->BitBtn5->text(), statisticsFolder(),
                                                   kStatFilter, "zss");
            if (file.isEmpty()) return;
            // The buffer has the full fixed size of the record, the same size that loading asks
            // for.
            std::string bytes(FSTATDATA::Size, '\0');
            Data.toBytes(reinterpret_cast<uint8_t*>(bytes.data()));
            if (!filereplace::ReplaceFile(file.toStdString(), bytes) && Msge) Msge->ShowWarning(9);
            return;
        }
        case 6: {
            CStatisticsSet = new TCStatisticsSet(this, &Settings);
            // The answer is taken before the dialog is freed. New colours show at once; a new bin
            // width counts from the next calculation or redraw.
            const bool ok = CStatisticsSet->exec() == QDialog::Accepted;
            delete CStatisticsSet;
            if (ok) ApplyColours();
            return;
        }
        case 7: {
            // The item and its limits are carried over into the empty record, so the cleared
            // charts keep their title and axes. The item is read before Data is reset.
            const int item = ItemIndex();
            Data = FSTATDATA{};
            Data.Item = item;
            Data.RefMin = RefTable[item][0];
            Data.RefMax = RefTable[item][1];
            ShowResults();
            DrawCharts();
            enableCalculation(false);
            return;
        }
        case 8:
            PrintPage();
            return;
        case 9:
            TFormPosition::Close(this);
            return;
        case 10:
            ImportCsv();
            return;
    }
}

// Prints one page: title and date, filter, source file, limits, results and the three charts. The
// values come from the controls, Filter and the chart objects as they stand, so nothing is
// calculated here. When the document cannot be begun, nothing is printed.
void TCStatistics::PrintPage() {
    TPrint p;
    if (!p.BeginDocument("SPC", 0)) return;
    p.PrintTitle("SPC", 14, FPRNT::Bold, true);
    p.SkipLines(1);
    if (DBase)
        p.PrintLine(QString::fromStdString(
            DBase->FormatDateTime("'The printing date : '" + DBase->DateFormat, datetime::now())));
    auto feed = [&p] { p.PrintColumn(0, "", 3); };
    // Filter.
    p.SetColumns(8);
    feed();
    p.PrintColumn(0, ui->BitBtn3->text(), 0);
    feed();
    p.DrawRule(0, 7, true);
    const char* heads[8] = {"SP No",     "Prg No",   "Judge",         "Model Type",
                            "Serial No", "Utility1", "Work Position", "Time"};
    for (int c = 0; c < 8; ++c) p.PrintColumn(c, heads[c], 1);
    feed();
    const FNUMEFILTER& f = Filter;
    // The 32-byte text fields may be filled to the end without a closing null, so the length is
    // bounded by the field size.
    auto text = [](const char(&field)[32]) {
        return QString::fromLocal8Bit(field, int(strnlen(field, sizeof field)));
    };
    // The values stand in the same order as the headings above. A criterion that is not switched
    // on prints as "--", whatever value its field still holds.
    const QString values[8] = {
        f.ChkSno ? QString::asprintf("%2.2d", f.SpindleNo) : "--",
        f.ChkPno ? QString::asprintf("%2.2d", f.ProgramNo) : "--",
        f.ChkJud ? TNumeCondition::JudgeText(TNumeCondition::JudgeItem(f.Judge)) : "--",
        f.ChkMod ? text(f.ModelType) : "--",
        f.ChkSer ? text(f.SerialNo) : "--",
        f.ChkSti ? text(f.StationNo) : "--",
        f.ChkWor ? text(f.WorkPosName) : "--",
        f.ChkSta
            ? QString::asprintf("%02d:%02d - %02d:%02d", f.StaHou, f.StaMin, f.EndHou, f.EndMin)
            : "--"};
    for (int c = 0; c < 8; ++c) p.PrintColumn(c, values[c], 1);
    // Source file.
    feed();
    p.DrawRule(0, 7, true);
    feed();
    p.PrintColumn(0, ui->Label1->text(), 0);
    feed();
    p.DrawRule(0, 7, true);
    p.PrintColumn(0, SourceFile(), 0);
    feed();
    p.DrawRule(0, 7, true);
    feed();
    // Reference values.
    p.PrintColumn(0, ui->GroupBox1->title(), 0);
    feed();
    p.DrawRule(0, 1, true);
    p.PrintColumn(0, ui->Label3->text(), 1);
    p.PrintColumn(1, ui->Label4->text(), 1);
    feed();
    p.PrintColumn(0, ui->Edit_Min->text(), 1);
    p.PrintColumn(1, ui->Edit_Max->text(), 1);
    feed();
    p.DrawRule(0, 1, true);
    feed();
    // Results.
    p.SetColumns(8);
    p.PrintColumn(0, ui->GroupBox3->title(), 0);
    feed();
    p.DrawRule(0, 7, true);
    for (int c = 0; c < 8; ++c) p.PrintColumn(c, ResultHeader(c), 1);
    feed();
    for (int c = 0; c < 8; ++c) p.PrintColumn(c, ResultCell(c), 1);
    feed();
    p.DrawRule(0, 7, true);
    // The three charts in the lower two thirds of the page.
    if (QPainter* canvas = p.Canvas()) {
        const QRect clip = p.ClipRect();
        // With a clip area from 0 to 3000 the charts start at 1000 and each gets (3000 - 1000) / 3
        // = 666, so the bands begin at 1000, 1666 and 2332.
        const int t = clip.top() + (clip.bottom() - clip.top()) / 3;
        const int h = (clip.bottom() - t) / 3;
        for (int i = 0; i < 3; ++i) {
            const QRectF band(clip.left(), t + i * h, clip.width(), h);
            // Laid out at a screen size of the band's shape, also when its tab was never shown.
            const QSize source(960, std::max(1, int(960.0 * band.height() / band.width())));
            // A band of 2000 by 666 is laid out at 960 by 319, the same shape, so the chart is not
            // distorted. The least height of 1 avoids an empty size.
            QChart* c = charts_[i]->chart();
            const QBrush title = c->titleBrush();
            // The screen title may be white for a dark background and would vanish on paper. It is
            // printed black, and the screen brush is put back afterwards.
            c->setTitleBrush(QColor(Qt::black));
            charts_[i]->renderTo(canvas, band, source);
            c->setTitleBrush(title);
        }
    }
    p.EndDocument();
}

// Lets the user pick a CSV file and passes it to the importer together with the date format of the
// program, or "yyyy/mm/dd" without one. The results on screen are not touched.
void TCStatistics::ImportCsv() {
    const QString file = TFileDialog::Open(this, ui->BitBtn10->text(), statisticsFolder(),
                                           "CSV file (*.csv)|*.csv", "csv");
    if (file.isEmpty() || !DBModule) return;
    int bad = 0;
    const int n = TStatImport::Run(*DBModule, file.toStdString(),
                                   DBase ? DBase->DateFormat : std::string("yyyy/mm/dd"), &bad);
    // A negative return is a failed import and is told first. After that a count in bad gives a
    // warning with its number, and the message of completion appears when that count is zero.
    if (n < 0) {
        if (Msge) Msge->ShowWarning(9);
        return;
    }
    if (bad > 0) {
        if (Msge) Msge->ShowWarningNumber(174, bad);
        return;
    }
    QMessageBox::information(this, QString::fromUtf8("確認"),
                             QString::fromUtf8("mdbファイル作成が完了しました"));
}
