/*
 * Runs a sequence of up to eight programs on one unit, repeated by a cycle count, and shows its
 * progress. Start collects the grid texts, lets run_ build the sequence and makes the first tick;
 * each tick then decides whether the timer is started for another. After a tick or a command
 * showState copies the state of run_ to the controls, so run_ holds the truth and the window only
 * mirrors it. The grid, the cycle count and the run settings are loaded and saved through frame_.
 */
#include "programs/ui/TCMope.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

#include "platform/IniFile.h"
#include "programs/ui/TCMopeA.h"
#include "programs/ui/TCMopeS.h"
#include "programs/ui/TModal.h"
#include "programs/ui/TRunWindowKit.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCMope.h"

TCMope* CMope = nullptr;

namespace {
constexpr const char* kSection = "CMope";
// The order matches the values of StatusText. The fourth entry is a number format for the alarm
// code, and the eighth is empty.
const char* const kTexts[8] = {"Start", "Execution", "Execution waiting", "Alarm (%4.4X)",
                               "Error", "Pause",     "NG stop",           ""};

// Grid cell text (empty for a missing cell).
QString cellText(const QTableWidget* g, int row, int col) {
    const QTableWidgetItem* it = g->item(row, col);
    return it ? it->text() : QString();
}

// The first call for a cell creates its item, and later calls only change the text. The flags
// leave out editing, so the text changes through EditCell and the settings, not by typing in the
// cell.
void setCell(QTableWidget* g, int row, int col, const QString& text, bool fixed) {
    auto* it = g->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        g->setItem(row, col, it);
    }
    if (fixed) it->setBackground(g->palette().button());
    it->setText(text);
}

// Whole-number settings outside their range take the default.
int ranged(IniFile& ini, const char* key, int def, int lo, int hi) {
    const int v = ini.readInteger(kSection, key, def);
    return v >= lo && v <= hi ? v : def;
}

// True for a text with exactly one whole-number conversion and no other conversion.
bool oneNumberFormat(const QString& f) {
    QString rest = f;
    rest.replace("%%", "");
    static const QRegularExpression conv("%[-+ 0#]*[0-9]*(\\.[0-9]*)?[diuxX]");
    const int n = int(rest.count(conv));
    rest.remove(conv);
    return n == 1 && !rest.contains('%');
}
}  // namespace

TCMope::TCMope(QWidget* owner)
    : QWidget(owner),
      ui(new Ui::TCMope),
      frame_(new TFeatureFrame(this, kSection)),
      timer_(new QTimer(this)) {
    ui->setupUi(this);
    setFixedSize(size());
    const QList<QLabel*> panels = TRunWindowKit::StatusPanels(this, {120, 50});
    panels_[0] = panels[0];
    panels_[1] = panels[1];
    panels_[0]->setAlignment(Qt::AlignCenter);
    for (int u = 1; u <= 32; ++u) ui->SNo->addItem(QString::asprintf("%2.2d", u));
    // No unit is chosen at first, so Start asks for one with a warning instead of running on unit
    // 01.
    ui->SNo->setCurrentIndex(-1);

    QTableWidget* g = ui->StringGrid;
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    // No highlight of the selected cell: every cell keeps its fill.
    g->setStyleSheet(
        "QTableWidget { selection-background-color: transparent; "
        "selection-color: palette(text); }");
    g->setColumnWidth(0, 164);
    for (int c = 1; c < 9; ++c) g->setColumnWidth(c, 40);
    for (int r = 0; r < 3; ++r) g->setRowHeight(r, 22);
    const QStringList header = {"Sequencial step", "01", "02", "03", "04", "05", "06", "07", "08"};
    for (int c = 0; c < 9; ++c) setCell(g, 0, c, header[c], true);
    setCell(g, 1, 0, "Program number", true);
    setCell(g, 2, 0, "Interval(sec)", true);
    for (int c = 1; c < 9; ++c) {
        setCell(g, 1, c, "", false);
        setCell(g, 2, c, "0", false);
    }
    // The program and interval cells open their entry (not the step header or the titles).
    TRunWindowKit::RouteCellEntry(g, 1, [this](int row, int col) { EditCell(row, col); });
    // The filter lets eventFilter see when the cycle count loses focus.
    ui->Acn->installEventFilter(this);

    static const FKEYRANGE ranges[] = {TAKeyN::Range(0, 0, 0, ""),
                                       TAKeyN::Range(1, 99999, 0, "Cycle count")};
    TRunWindowKit::CaptionedNumberEdit(frame_, ranges, 2, ui->Acn, ui->Panel5);
    frame_->OwnSettings = [this](IniFile& ini, int mode) { ownSettings(ini, mode); };

    timer_->setInterval(TickMs);
    connect(timer_, &QTimer::timeout, this, &TCMope::Timer1Timer);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TCMope::SpeedButtonClick);
    // The run logic has no window of its own, so it reaches the sound dialog through this
    // callback.
    run_.PlayAlarmSound = [this] { playAlarmSound(); };

    if (Language) Language->Translate(this);
    // The first seven texts can be replaced under the keys StatusMessage1 to StatusMessage7, with
    // the built-in text as default. The eighth stays empty.
    for (int i = 0; i < 8; ++i) {
        texts_[i] = kTexts[i];
        if (i < 7 && Language)
            texts_[i] =
                Language->ReadString(kSection, QString("StatusMessage%1").arg(i + 1), texts_[i]);
    }
}

TCMope::~TCMope() {
    if (CMope == this) CMope = nullptr;
}

bool TCMope::event(QEvent* e) {
    TRunWindowKit::FixedChildFrame(this, e);
    return QWidget::event(e);
}

QTableWidget* TCMope::Grid() const {
    return ui->StringGrid;
}

void TCMope::ownSettings(IniFile& ini, int mode) {
    QTableWidget* g = ui->StringGrid;
    if (mode == 0) {
        for (int c = 1; c <= 8; ++c) {
            // A program number of 0 means an unused step and is shown as an empty cell, while an
            // interval of 0 is a real value and is shown as 0.
            const int p = ranged(ini, ("StringGridProg" + std::to_string(c)).c_str(), 0, 0, 31);
            setCell(g, 1, c, p ? QString::number(p) : QString(), false);
            const int v = ranged(ini, ("StringGridVal" + std::to_string(c)).c_str(), 0, 0, 999);
            setCell(g, 2, c, QString::number(v), false);
        }
        ui->Acn->setText(QString::fromStdString(ini.readString(kSection, "ActionCount", "10")));
        run_.Setting.NGProcessing = ranged(ini, "NGProcessing", 0, 0, 2);
        run_.Setting.SoundFile = ini.readString(kSection, "SoundFile", "");
        run_.Setting.WaitAfterStart = ranged(ini, "WaitAfterStart", 0, 0, 10000);
        run_.Setting.ComErrorRetryCount = ranged(ini, "ComErrorRetryCount", 3, 0, 100);
        panels_[0]->clear();
        return;
    }
    for (int c = 1; c <= 8; ++c) {
        // The reverse of loading: a program cell that reads as 0 is saved as empty text.
        const int p = TRunLink::IntegerOf(cellText(g, 1, c).toStdString());
        ini.writeString(kSection, "StringGridProg" + std::to_string(c),
                        p != 0 ? cellText(g, 1, c).toStdString() : "");
        ini.writeString(kSection, "StringGridVal" + std::to_string(c),
                        cellText(g, 2, c).toStdString());
    }
    ini.writeString(kSection, "ActionCount", ui->Acn->text().toStdString());
    ini.writeInteger(kSection, "NGProcessing", run_.Setting.NGProcessing);
    ini.writeString(kSection, "SoundFile", run_.Setting.SoundFile);
    ini.writeInteger(kSection, "WaitAfterStart", run_.Setting.WaitAfterStart);
    ini.writeInteger(kSection, "ComErrorRetryCount", run_.Setting.ComErrorRetryCount);
    ini.writeInteger(kSection, "SpindleNo", ui->SNo->currentIndex());
}

void TCMope::closeEvent(QCloseEvent* e) {
    // Closing leaves a running unit program alone; the run's timer ends with the window.
    timer_->stop();
    QWidget::closeEvent(e);
}

// Gives the unit number from the list text, so the entry 07 gives 7; 0 means that none is chosen.
int TCMope::unit() const {
    return TRunLink::IntegerOf(ui->SNo->currentText().toStdString());
}

// A translated text that fails the format check is replaced by the built-in one. Alarm code 31
// then reads "Alarm (001F)".
QString TCMope::AlarmText(int code) const {
    const QString f = oneNumberFormat(texts_[3]) ? texts_[3] : QString(kTexts[3]);
    return TMsge::FormatNumber(f, code);
}

QString TCMope::StatusText() const {
    return panels_[0]->text();
}

void TCMope::showState() {
    // The mask keeps the index within the eight texts whatever value StatusText has.
    const int i = run_.StatusText & 7;
    panels_[0]->setText(i == TMopeRun::TextAlarm ? AlarmText(run_.AlarmCode) : texts_[i]);
    ui->PNo->setText(QString::fromStdString(run_.PNo));
    ui->Stp->setText(QString::fromStdString(run_.Stp));
    ui->Cnt->setText(QString::fromStdString(run_.Cnt));
    // setChecked emits no clicked signal, so following the run's pause state here does not call
    // SpeedButtonClick and cause another tick.
    if (ui->SpeedButton1->isChecked() != run_.Pause) ui->SpeedButton1->setChecked(run_.Pause);
}

// The timer is stopped while the tick runs. A tick can open the modal sound dialog, whose event
// loop would otherwise deliver the next timeout in the middle of this one. The interval thus
// counts from the end of one tick to the start of the next.
void TCMope::Timer1Timer() {
    timer_->stop();
    const bool again = run_.Tick(unit());
    showState();
    if (again) timer_->start();
}

void TCMope::playAlarmSound() {
    TCMopeA dialog(this, QString::fromStdString(run_.Setting.SoundFile));
    TModal::Run(&dialog);
}

// Grid columns 1 to 8 become steps 0 to 7. When Build finds nothing to run, neither Begin nor a
// tick follows, so the timer stays off. Otherwise the first tick comes at once and not after one
// timer interval.
void TCMope::start() {
    std::string programs[8], intervals[8];
    for (int c = 0; c < 8; ++c) {
        programs[c] = cellText(ui->StringGrid, 1, c + 1).toStdString();
        intervals[c] = cellText(ui->StringGrid, 2, c + 1).toStdString();
    }
    if (!run_.Build(programs, intervals, ui->Acn->text().toStdString())) {
        if (Msge) Msge->ShowWarning(90);  // no program to start
        return;
    }
    run_.Begin();
    showState();
    Timer1Timer();
}

void TCMope::BitBtnClick(int tag) {
    switch (tag) {
        case 0: {
            const int u = unit();
            if (u == 0) {
                if (Msge) Msge->ShowWarning(25);
                return;
            }
            // An active timer means that a run is in progress, and Start then only moves the
            // focus.
            if (!timer_->isActive()) {
                // Start with Pause down resumes the paused run; with nothing paused it starts
                // a new one.
                const bool paused = run_.Pause && run_.StatusText == TMopeRun::TextPause;
                run_.Pause = false;
                ui->SpeedButton1->setChecked(false);
                if (paused) {
                    Timer1Timer();
                } else {
                    // A stop request left from an earlier run would otherwise carry over into the
                    // new one.
                    run_.StopRequest = false;
                    start();
                }
            }
            ui->BitBtn3->setFocus();
            return;
        }
        case 1:
            // A paused run is ended here directly. Otherwise only a request is set and the timer
            // is left alone, so the run itself decides when to stop.
            if (run_.Pause) {
                timer_->stop();
                run_.StopSequence();
                showState();
            } else {
                run_.StopRequest = true;
            }
            return;
        case 2: {
            // The sequence is ended before the unit is told to stop, so no further tick can go on
            // to the next step. This happens even with no unit chosen; only the command to the
            // unit is then left out.
            timer_->stop();
            run_.StopSequence();
            showState();
            const int u = unit();
            if (u != 0 && run_.Link.EmergencyStop(u) != 0 && Msge) Msge->ShowWarning(6);
            return;
        }
        case 3: {
            // The dialog works on copies, and the settings take them over only when it is
            // accepted.
            int ng = run_.Setting.NGProcessing;
            QString sound = QString::fromStdString(run_.Setting.SoundFile);
            TCMopeS dialog(this, &ng, &sound);
            if (TModal::Run(&dialog) == QDialog::Accepted) {
                run_.Setting.NGProcessing = ng;
                run_.Setting.SoundFile = sound.toStdString();
            }
            return;
        }
        case 4:
            frame_->Close();
            return;
        default:
            return;
    }
}

void TCMope::SpeedButtonClick() {
    run_.Pause = ui->SpeedButton1->isChecked();
    if (run_.Pause) return;  // pressing acts at the next idle tick
    // Released: one tick at once when a run is paused or running.
    if (run_.StatusText == TMopeRun::TextPause || timer_->isActive()) Timer1Timer();
}

// Only the program and interval rows of the eight step columns can be edited. An empty answer
// leaves the cell as it was.
void TCMope::EditCell(int row, int col) {
    if (row < 1 || row > 2 || col < 1 || col > 8) return;
    const FKEYRANGE range =
        row == 1 ? TAKeyN::Range(0, 31, 0, "Program number") : TAKeyN::Range(0, 999, 0, "Interval");
    const QString value = TAKeyN::Ask(this, range, cellText(ui->StringGrid, row, col));
    if (!value.isEmpty()) setCell(ui->StringGrid, row, col, value, false);
}

// Brings the cycle count into 1 to 99999: 0 becomes 1 and 150000 becomes 99999. Writing the number
// back also normalises the text, so 007 becomes 7.
void TCMope::EditExit() {
    int v = TRunLink::IntegerOf(ui->Acn->text().toStdString());
    v = v < 1 ? 1 : v > 99999 ? 99999 : v;
    ui->Acn->setText(QString::number(v));
}

bool TCMope::eventFilter(QObject* watched, QEvent* event) {
    // The event is still passed on afterwards, so the field handles its loss of focus as usual.
    if (watched == ui->Acn && event->type() == QEvent::FocusOut) EditExit();
    return QWidget::eventFilter(watched, event);
}
