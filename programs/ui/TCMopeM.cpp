/*
 * Runs programs on many spindles in step: the grid cells hold marks and program numbers as text,
 * start() turns them into the table of run_, and two timers then take turns. Timer1Timer starts a
 * phase and arms timer2_; Timer2Timer watches the phase and re-arms itself, starts timer1_ for the
 * next phase or ends the run. Each handler stops its own timer first, so at most one of the two is
 * pending. The frame loads and saves the grid and options through ownSettings.
 */
#include "programs/ui/TCMopeM.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include "platform/CommaText.h"
#include "platform/IniFile.h"
#include "programs/TProgramTransfer.h"
#include "programs/ui/TCMopeMs.h"
#include "programs/ui/TModal.h"
#include "programs/ui/TRunWindowKit.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCMopeM.h"

TCMopeM* CMopeM = nullptr;

namespace {
constexpr const char* kSection = "CMopeM";
// The units that did not answer during a run (their list follows the text).
constexpr int kUnansweredMessage = 230;

// Draws each cell as the window shows it: header in the button colour, a marked spindle in
// the marked colour, text centred.
class CellPainter : public QStyledItemDelegate {
public:
    explicit CellPainter(TCMopeM* w) : QStyledItemDelegate(w), w_(w) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const int row = i.row(), col = i.column();
        QColor fill = o.palette.base().color();
        if (row == 0) fill = o.palette.button().color();
        const int unit = TCMopeM::SpindleAt(row, col);
        // SpindleAt gives 0 for the header, the program cells and the place after the last unit,
        // and 0 must not reach Marked.
        if (unit != 0 && w_->Marked(unit)) {
            const unsigned c = TCMopeM::MarkedColour;
            // Red sits in the low byte, the reverse of Qt's 0xRRGGBB order, so the bytes are taken
            // apart by hand.
            fill = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
        p->fillRect(o.rect, fill);
        p->setPen(o.palette.windowText().color());
        p->drawText(o.rect, Qt::AlignCenter, w_->DisplayText(row, col));
    }

private:
    TCMopeM* w_;
};
}  // namespace

TCMopeM::TCMopeM(QWidget* owner)
    : QWidget(owner),
      ui(new Ui::TCMopeM),
      frame_(new TFeatureFrame(this, kSection)),
      timer1_(new QTimer(this)),
      timer2_(new QTimer(this)) {
    ui->setupUi(this);
    setFixedSize(size());
    QTableWidget* g = ui->StringGrid;
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    for (int c = 0; c < 6; ++c) g->setColumnWidth(c, 64);
    // QHeaderView makes no section smaller than its minimum, so this has to drop to 16 before the
    // row heights are set.
    g->verticalHeader()->setMinimumSectionSize(16);
    for (int r = 0; r < 17; ++r) g->setRowHeight(r, 16);
    g->setItemDelegate(new CellPainter(this));
    const QStringList header = {"SP No.", "Prg No.1", "Prg No.2", "SP No.", "Prg No.1", "Prg No.2"};
    for (int c = 0; c < 6; ++c) SetCellText(0, c, header[c]);
    for (int r = 1; r <= 16; ++r)
        for (int c = 0; c < 6; ++c) SetCellText(r, c, "");
    // Every cell below the header opens its entry (a spindle cell toggles its mark).
    TRunWindowKit::RouteCellEntry(g, -1, [this](int row, int col) { EditCell(row, col); });

    // PhaseStart gets the text of the chosen entry, while the ini file keeps its index. Index 11
    // stands for "12", so an entry inserted in the middle would shift saved settings.
    const QStringList seconds = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                 "12", "14", "16", "18", "20", "25", "30", "40", "50", "100"};
    ui->PiVal->addItems(seconds);
    ui->SiVal->addItems(seconds);

    static const FKEYRANGE ranges[] = {TAKeyN::Range(1, 99999, 0, "Execution frequency")};
    ui->EfCnt->setProperty("Tag", 0);
    TRunWindowKit::CaptionedNumberEdit(frame_, ranges, 1, ui->EfCnt, ui->Label1);
    frame_->OwnSettings = [this](IniFile& ini, int mode) { ownSettings(ini, mode); };

    timer2_->setInterval(WatchMs);
    connect(timer1_, &QTimer::timeout, this, &TCMopeM::Timer1Timer);
    connect(timer2_, &QTimer::timeout, this, &TCMopeM::Timer2Timer);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    connect(ui->SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButtonClick(0); });
    connect(ui->SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButtonClick(1); });
    if (Language) Language->Translate(this);
    run_.StopRequest = false;
}

TCMopeM::~TCMopeM() {
    if (CMopeM == this) CMopeM = nullptr;
}

bool TCMopeM::event(QEvent* e) {
    TRunWindowKit::FixedChildFrame(this, e);
    return QWidget::event(e);
}

// Column 3 continues the count of column 0: row 5 is unit 5 in column 0 and unit 21 in column 3.
// Row 16 of column 3 would be 32, above Units, and gives 0.
int TCMopeM::SpindleAt(int row, int col) {
    if (row < 1 || row > 16 || (col != 0 && col != 3)) return 0;
    const int unit = row + (col == 3 ? 16 : 0);
    return unit <= TMopeMultiRun::Units ? unit : 0;
}

QString TCMopeM::CellText(int row, int col) const {
    const QTableWidgetItem* it = ui->StringGrid->item(row, col);
    return it ? it->text() : QString();
}

void TCMopeM::SetCellText(int row, int col, const QString& text) {
    QTableWidget* g = ui->StringGrid;
    auto* it = g->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        // Without the editable flag Qt opens no in-place editor, so a new program number has to
        // pass through the number pad of EditCell.
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        g->setItem(row, col, it);
    }
    it->setText(text);
}

// The spindle cell stores the mark, not the unit number that DisplayText draws there, so its text
// must not be read as a unit.
bool TCMopeM::Marked(int unit) const {
    return TRunLink::IntegerOf(CellText(RowOf(unit), ColumnOf(unit)).toStdString()) != 0;
}

QString TCMopeM::DisplayText(int row, int col) const {
    if (row == 0) return CellText(row, col);
    if (const int unit = SpindleAt(row, col)) return QString::asprintf("%2.2d", unit);
    const QString t = CellText(row, col);
    // A program cell that holds "0" is drawn blank but keeps its text, and start() still passes
    // that text on.
    return TRunLink::IntegerOf(t.toStdString()) != 0 ? t : QString();
}

// Mode 0 loads, any other mode saves. Each row is one comma text of six items: mark and two
// programs of the left unit, then the same for the right unit.
void TCMopeM::ownSettings(IniFile& ini, int mode) {
    if (mode == 0) {
        for (int r = 1; r <= 16; ++r) {
            const auto items =
                commatext::split(ini.readString(kSection, "GridRows" + std::to_string(r), ""));
            for (int c = 0; c < 6; ++c) {
                // A missing or short row leaves its remaining cells empty: three items fill
                // columns 0 to 2 and blank 3 to 5.
                QString t = c < int(items.size()) ? QString::fromStdString(items[size_t(c)]) : "";
                // A program outside 0..31 would start another program through the mask.
                const int v = TRunLink::IntegerOf(t.toStdString());
                if (c != 0 && c != 3 && (v < 0 || v > 31)) t.clear();
                SetCellText(r, c, t);
            }
        }
        const int f = ini.readInteger(kSection, "ExecutionFrequency", 1);
        ui->EfCnt->setText(QString::number(f >= 0 && f <= 99999 ? f : 1));
        // Falls back to index 1 when the stored one lies outside the list. The count of PiVal
        // serves SiVal too, because both boxes hold the same entries.
        auto index = [&](const char* key) {
            const int i = ini.readInteger(kSection, key, 1);
            return i >= 0 && i < ui->PiVal->count() ? i : 1;
        };
        ui->PiVal->setCurrentIndex(index("ProgramInterval"));
        ui->SiVal->setCurrentIndex(index("SequenceInterval"));
        const int ng = ini.readInteger(kSection, "NGAlarmFlg", 0);
        run_.NGAlarmFlg = ng >= 0 && ng <= 2 ? ng : 0;
        ui->ErCnt->clear();
        return;
    }
    for (int r = 1; r <= 16; ++r) {
        std::vector<std::string> items;
        for (int c = 0; c < 6; ++c) items.push_back(CellText(r, c).toStdString());
        ini.writeString(kSection, "GridRows" + std::to_string(r), commatext::join(items));
    }
    ini.writeInteger(kSection, "ExecutionFrequency",
                     TRunLink::IntegerOf(ui->EfCnt->text().toStdString(), 1));
    ini.writeInteger(kSection, "ProgramInterval", ui->PiVal->currentIndex());
    ini.writeInteger(kSection, "SequenceInterval", ui->SiVal->currentIndex());
    ini.writeInteger(kSection, "NGAlarmFlg", run_.NGAlarmFlg);
}

void TCMopeM::closeEvent(QCloseEvent* e) {
    // The timers end with the window; the units' running programs are not stopped.
    timer1_->stop();
    timer2_->stop();
    QWidget::closeEvent(e);
}

// SpeedButton2 is not in the list: it has to stay usable during a run, since it is what sets
// StopRequest.
void TCMopeM::EnableControls(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui->StringGrid, ui->BitBtn1, ui->BitBtn2,
                                                      ui->BitBtn3, ui->BitBtn4, ui->BitBtn6,
                                                      ui->BitBtn7, ui->EfCnt, ui->PiVal, ui->SiVal})
        w->setEnabled(on);
}

// The run is halted before the report, so both timers are off and the controls are back by the
// time a warning appears.
void TCMopeM::StopRun() {
    haltRun();
    reportUnanswered();
}

void TCMopeM::haltRun() {
    timer1_->stop();
    timer2_->stop();
    EnableControls(true);
    // setChecked raises no clicked signal, so showing Stop as pressed does not set StopRequest.
    ui->SpeedButton2->setChecked(true);
}

void TCMopeM::reportUnanswered() {
    const std::vector<int> silent = run_.TakeUnanswered();
    if (!silent.empty() && Msge)
        Msge->ShowWarningDetail(kUnansweredMessage,
                                QString::fromStdString(programtransfer::SpindleListText(silent)));
}

// Gathers the grid by unit rather than by row: unit 17 takes columns 3, 4 and 5 of row 1 and goes
// to index 16 of the three arrays.
void TCMopeM::start() {
    std::string marks[TMopeMultiRun::Units], first[TMopeMultiRun::Units],
        second[TMopeMultiRun::Units];
    for (int u = 1; u <= TMopeMultiRun::Units; ++u) {
        const int r = RowOf(u), c = ColumnOf(u);
        marks[u - 1] = CellText(r, c).toStdString();
        first[u - 1] = CellText(r, c + 1).toStdString();
        second[u - 1] = CellText(r, c + 2).toStdString();
    }
    // Nothing has been disabled yet, so a refused table needs just the Stop button put back down.
    if (!run_.BuildRunTable(marks, first, second)) {
        if (Msge) Msge->ShowWarning(136);
        ui->SpeedButton2->setChecked(true);
        return;
    }
    ui->ErCnt->clear();
    run_.StopRequest = false;
    // Taking the list and dropping it keeps silent units of an earlier run out of this run's
    // report.
    run_.TakeUnanswered();
    EnableControls(false);
    // The first phase goes out at once, without waiting for a timer; from here on the timers drive
    // the run.
    Timer1Timer();
}

void TCMopeM::SpeedButtonClick(int tag) {
    if (tag == 0) {
        // Both have to be checked, since timer1_ runs between two phases and timer2_ during one.
        if (timer1_->isActive() || timer2_->isActive()) return;  // already running
        start();
    } else if (tag == 1) {
        // Nothing is stopped here: the request stays in run_, and the timers go on until
        // PhaseWatch returns Stop or a phase cannot be sent.
        run_.StopRequest = true;
    }
}

void TCMopeM::Timer1Timer() {
    timer1_->stop();
    // Preset for PhaseStart. The value becomes the interval of timer1_, whose wait begins when
    // Timer2Timer sees NextPhase.
    int ms = 1000;
    const bool sent = run_.PhaseStart(ui->PiVal->currentText().toStdString(),
                                      ui->SiVal->currentText().toStdString(), ms);
    timer1_->setInterval(ms);
    if (!sent) {
        // Halting first keeps the next phase from starting behind the warning.
        StopRun();
        if (Msge) Msge->ShowWarning(6);
        return;
    }
    ui->ErCnt->setText(QString::number(run_.Table.ExecutedCount));
    timer2_->start();
}

void TCMopeM::Timer2Timer() {
    timer2_->stop();
    switch (run_.PhaseWatch(ui->EfCnt->text().toStdString())) {
        case TMopeMultiRun::Watch::Running:
            timer2_->start();
            return;
        case TMopeMultiRun::Watch::Stop:
            StopRun();
            return;
        case TMopeMultiRun::Watch::NextPhase:
            timer1_->start();
            return;
    }
}

void TCMopeM::BitBtnClick(int tag) {
    switch (tag) {
        case 0:
        case 1:
            // The loop goes by unit, so the spindle place after the last unit keeps its text.
            for (int u = 1; u <= TMopeMultiRun::Units; ++u)
                SetCellText(RowOf(u), ColumnOf(u), tag == 0 ? "1" : "0");
            break;
        case 2:
        case 3:
            // The offset counts from the unit's spindle column, 1 for the first program and 2 for
            // the second: for unit 20, tag 3 clears row 4, column 5.
            for (int u = 1; u <= TMopeMultiRun::Units; ++u)
                SetCellText(RowOf(u), ColumnOf(u) + (tag == 2 ? 1 : 2), "");
            break;
        case 4: {
            // The stop goes out before any message of the run is shown.
            haltRun();
            const bool sent = run_.Emergency();
            if (!sent && Msge) Msge->ShowWarning(6);
            reportUnanswered();
            break;
        }
        case 5: {
            // The dialog writes the flag of run_ through the pointer, so nothing has to be copied
            // back after OK.
            TCMopeMs dialog(this, &run_.NGAlarmFlg);
            TModal::Run(&dialog);
            break;
        }
        case 6:
            frame_->Close();
            return;
        default:
            return;
    }
    ui->StringGrid->viewport()->update();
}

void TCMopeM::EditCell(int row, int col) {
    if (row < 1 || row > 16 || col < 0 || col > 5) return;
    if (col == 0 || col == 3) {
        // A marked spindle (any non-zero value) becomes "0", any other "1".
        if (const int unit = SpindleAt(row, col)) SetCellText(row, col, Marked(unit) ? "0" : "1");
    } else {
        // The pad's bounds of 0 to 31 match the check in ownSettings, so a number entered here
        // survives saving and loading. An empty answer leaves the cell as it was.
        const QString value =
            TAKeyN::Ask(this, TAKeyN::Range(0, 31, 0, "Program number"), CellText(row, col));
        if (!value.isEmpty()) SetCellText(row, col, value);
    }
    ui->StringGrid->viewport()->update();
}
