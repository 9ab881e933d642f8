/*
 * Adjusts the amplifier calibration of one unit through groups of four labels, each paired by
 * object name with a spin box. The spin box holds an integer position and the label the value made
 * from it; a change of position rewrites the label, and the records written are built from the
 * labels. Loading a unit or preset clears refresh_ so that filling the boxes does not send a write
 * for each. timer_ shows live readings, and timer2_ steps the automatic offset, which moves the
 * Dac spin boxes and so uses the same write path. Ending the dialog goes through done(), which
 * stops both timers and takes the unit out of calibration.
 */
#include "maintenance/ui/TCMainC.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cmath>

#include "link/TWinComms.h"
#include "maintenance/ui/TCMainC2.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "tools/ui/CalibrationKit.h"
#include "ui_TCMainC.h"

TCMainC* CMainC = nullptr;

namespace {

const char* const kKinds[4] = {"Ran", "Dac", "Das", "Gai"};  // by panel Tag

// In the order of kKinds, because PanelClick picks the entry by the panel's Tag.
const FKEYRANGE kRanges[] = {
    TAKeyN::Range(0, 500, 2, "Range"),
    TAKeyN::Range(0, 4095, 0, "Hard offset"),
    TAKeyN::Range(-300, 300, 2, "Soft offset"),
    TAKeyN::Range(0, 255, 0, "Gain"),
};

double Real(const QLabel* panel) {
    return calkit::PlainNumber(panel->text());
}

int Integer(const QLabel* panel) {
    return int(calkit::PlainNumber(panel->text()));
}

// A null colour restores the application's window colour. The mark property keeps the colour's
// name, empty for none, so the state can be read without the palette.
void Colour(QLabel* panel, const QColor* c) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, c ? *c : QApplication::palette().color(QPalette::Window));
    panel->setPalette(p);
    panel->setProperty("mark", c ? c->name() : QString());
}

}  // namespace

TCMainC::TCMainC(QWidget* owner)
    : QDialog(owner),
      ui(new Ui::TCMainC),
      frame_(this, "CMainC"),
      timer_(new QTimer(this)),
      timer2_(new QTimer(this)) {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->SNo);
    ui->SpeedButton2->hide();
    frame_.SetSpindleCombo(ui->SNo, 0, "SpindleNo");
    frame_.SetRestrictedButtons({ui->BitBtn2});
    for (int g = 1; g <= TAmpCalibration::kGroups; ++g) {
        for (int tag = 0; tag < 4; ++tag) {
            // The form must hold a label and a spin box for each kind and group, named like Dac2
            // and Dac2s, since the pointers are used without a test here and in the methods below.
            QSpinBox* s = UpDownOf(kKinds[tag], g);
            // Set before the signal is connected, so a value pulled into the range does not reach
            // UpDownChangingEx.
            s->setRange(TAmpCalibration::MinPosition(tag), TAmpCalibration::MaxPosition(tag));
            connect(s, &QSpinBox::valueChanged, this, [this, s](int v) { UpDownChangingEx(s, v); });
            PanelOf(kKinds[tag], g)->installEventFilter(this);
        }
        // The soft offsets of the current groups are shown only.
        if (g <= 3) UpDownOf("Das", g)->hide();
    }
    TWindowKit::ConnectButtons(this, [this](int tag) { ButtonClick(tag); });
    // The combos can change while the window is still being set up; until started_ is set, such
    // changes load nothing.
    connect(ui->SNo, &QComboBox::currentIndexChanged, this, [this] {
        if (started_) ComboBoxChange(ui->SNo);
    });
    connect(ui->Cur, &QComboBox::currentIndexChanged, this, [this] {
        if (started_) ComboBoxChange(ui->Cur);
    });
    timer_->setInterval(1000);
    timer2_->setInterval(250);
    connect(timer_, &QTimer::timeout, this,
            [this] { TFeatureFrame::Poll(timer_, [this] { TimerTimer(); }); });
    // The automatic offset's tick restarts its timer itself while it runs.
    connect(timer2_, &QTimer::timeout, this, [this] { Timer2Timer(); });
    if (Language) Language->Translate(this);
}

TCMainC::~TCMainC() {
    if (CMainC == this) CMainC = nullptr;
}

QLabel* TCMainC::PanelOf(const char* kind, int group) const {
    return findChild<QLabel*>(QString("%1%2").arg(kind).arg(group));
}

QSpinBox* TCMainC::UpDownOf(const char* kind, int group) const {
    return findChild<QSpinBox*>(QString("%1%2s").arg(kind).arg(group));
}

int TCMainC::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->SNo);
}

void TCMainC::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (started_) return;
    refresh_ = false;
    lastUnit_ = -1;
    // Done before started_ is set, so the slot ignores it and the explicit call below makes the
    // single first load.
    ui->Cur->setCurrentIndex(0);
    started_ = true;
    ComboBoxChange(ui->SNo);
    // ComboBoxChange returns early when a read fails, leaving refresh_ false; this lets edits be
    // sent in that case too.
    refresh_ = true;
    // The button is hidden but its state is still read: up makes ButtonClick(1) send sensor
    // command 3.
    ui->SpeedButton2->setChecked(false);
    ButtonClick(1);
}

bool TCMainC::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto* panel = qobject_cast<QLabel*>(watched)) {
            PanelClick(panel);
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

// Loads the preset chosen in Cur for the chosen unit and returns whether that worked. The unit
// used before is first taken out of calibration, and the range limit is read again only when SNo
// is the sender. If the preset cannot be read, the panels and lastUnit_ keep their values.
bool TCMainC::ComboBoxChange(QComboBox* sender) {
    if (!WinComms) return false;
    const int unit = Unit();
    if (lastUnit_ >= 0) TAmpCalibration::LeaveCalibration(*WinComms, lastUnit_);
    if (sender == ui->SNo) TAmpCalibration::ReadRangeLimit(*WinComms, unit, rangeLimit_);
    AmpCalibrationRecord preset;
    if (!WinComms->TransferAmpProofreading(unit, preset, 3, ui->Cur->currentIndex())) {
        if (Msge) Msge->ShowWarning(6);
        return false;
    }
    refresh_ = false;
    for (int g = 1; g <= TAmpCalibration::kGroups; ++g) {
        int pos[4];
        TAmpCalibration::PresetPositions(preset, g, pos);
        // Whole-number division: positions 5000 and 5099 both give 350, so the warning comes when
        // the limit is 351 or more. Only group 1 is tested, and the loading goes on after the
        // warning.
        if (g == 1 && (pos[0] + 30000) / 100 < rangeLimit_ && Msge) Msge->ShowWarning(27);
        for (int tag = 0; tag < 4; ++tag) {
            QSpinBox* s = UpDownOf(kKinds[tag], g);
            s->setValue(pos[tag]);
            UpDownChangingEx(s, s->value());  // the panel shows it also when unchanged
        }
    }
    refresh_ = true;
    // One write once all groups are filled, in place of one for each spin box.
    WriteSettings(0);
    lastUnit_ = unit;
    return true;
}

void TCMainC::UpDownChangingEx(QSpinBox* upDown, int position) {
    QString name = upDown->objectName();
    // Dropping the final "s" gives the label's name: Dac2s belongs to Dac2.
    name.chop(1);
    auto* panel = findChild<QLabel*>(name);
    if (!panel) return;
    const int tag = panel->property("Tag").toInt();
    panel->setText(
        QString::asprintf(TAmpCalibration::FormatOf(tag), TAmpCalibration::ValueOf(tag, position)));
    // While a preset is being loaded only the label is brought up to date.
    if (!refresh_) return;
    auto* box = qobject_cast<QGroupBox*>(panel->parentWidget());
    // The group to write comes from the Tag of the box around the label; a label outside a group
    // box writes with group 0.
    WriteSettings(box ? box->property("Tag").toInt() : 0);
}

void TCMainC::PanelClick(QLabel* panel) {
    const QVariant t = panel->property("Tag");
    if (!t.isValid() || !panel->isEnabled()) return;
    const int tag = t.toInt();
    QSpinBox* s = findChild<QSpinBox*>(panel->objectName() + "s");
    if (!s || s->isHidden() || tag < 0 || tag > 3) return;
    const QString value = TAKeyN::Ask(this, kRanges[tag], panel->text());
    if (value.isEmpty()) return;
    // If the position changes, the spin box's signal rewrites this text in the panel's format and
    // sends the record. An equal position raises no signal, so the typed text stays and nothing is
    // sent.
    panel->setText(value);
    s->setValue(TAmpCalibration::PositionOf(tag, numberinput::Double(value)));
}

// Reads the labels and not the spin boxes, so for groups 1 to 3 the Das value is the reading
// TimerTimer last put there, once it has run.
AmpCalibrationRecord TCMainC::PanelRecord() const {
    AmpCalibrationRecord r;
    for (int g = 1; g <= TAmpCalibration::kGroups; ++g)
        TAmpCalibration::PutGroup(r, g,
                                  {Real(PanelOf("Ran", g)), Integer(PanelOf("Dac", g)),
                                   Real(PanelOf("Das", g)), Integer(PanelOf("Gai", g))});
    return r;
}

// The number before the last argument selects the transfer: 2 sends the panel values, 3 loads a
// preset, 4 sends the panels for the preset chosen in Cur, and 0 and 6 read measured values. The
// record is a local variable because the reading forms fill it.
bool TCMainC::WriteSettings(int group) {
    AmpCalibrationRecord r = PanelRecord();
    return WinComms && WinComms->TransferAmpProofreading(Unit(), r, 2, group);
}

void TCMainC::ButtonClick(int tag) {
    const int unit = Unit();
    switch (tag) {
        case 0: {
            const bool down = ui->SpeedButton1->isChecked();
            // Unit and preset are locked while live readings run, so the readings stay with the
            // values on screen.
            ui->SNo->setEnabled(!down);
            ui->Cur->setEnabled(!down);
            // Lets the combos show their new state before the transfer below holds up the window.
            QApplication::processEvents();
            WriteSettings(0);
            down ? timer_->start() : timer_->stop();
            break;
        }
        case 1:
            if (WinComms) WinComms->WriteSensorCommand(unit, ui->SpeedButton2->isChecked() ? 1 : 3);
            break;
        case 2:
            if (!TFeatureFrame::Confirm(2)) return;
            {
                AmpCalibrationRecord r = PanelRecord();
                const bool ok = WinComms && WinComms->TransferAmpProofreading(
                                                unit, r, 4, ui->Cur->currentIndex());
                if (Msge) ok ? Msge->ShowInformation(8) : Msge->ShowWarning(24);
                frame_.History(unit);
            }
            break;
        case 3:
            if (ComboBoxChange(ui->SNo) && Msge) Msge->ShowInformation(8);
            break;
        case 4:
            close();
            break;
        case 5: {
            TCMainC2 preset(ui->SNo->currentIndex(), this);
            CMainC2 = &preset;
            // With Cur as sender the preset is loaded again but the range limit is not read.
            if (preset.exec() == QDialog::Accepted) ComboBoxChange(ui->Cur);
            break;
        }
        case 6: {
            const bool down = ui->SpeedButton3->isChecked();
            // Keeps the user from moving values during the automatic run; setValue still works on
            // a disabled spin box, so the run itself can.
            for (QGroupBox* b : {ui->GroupBox1, ui->GroupBox2, ui->GroupBox3, ui->GroupBox4})
                b->setEnabled(!down);
            if (down) {
                auto_.Start();
                // Removes the marks of an earlier run before the first tick sets new ones.
                for (int g = 1; g <= 3; ++g) Colour(PanelOf("Mon", g), nullptr);
                timer2_->start();
            } else {
                timer2_->stop();
                auto_.Stop();
                for (int g = 1; g <= 3; ++g) Colour(PanelOf("Mon", g), nullptr);
            }
            break;
        }
        default:
            break;
    }
}

void TCMainC::TimerTimer() {
    AmpCalibrationRecord r;
    const bool ok = WinComms && WinComms->TransferAmpProofreading(Unit(), r, 0, 0);
    // Values 0 to 3 of the record go to Mon1 to Mon4 and values 4 to 6 to Das1 to Das3, so value 5
    // is shown in Das2. A failed read blanks all seven.
    for (int i = 0; i < 4; ++i)
        PanelOf("Mon", i + 1)->setText(ok ? QString::asprintf("%1.2f", double(r.value(i))) : "");
    for (int i = 0; i < 3; ++i)
        PanelOf("Das", i + 1)
            ->setText(ok ? QString::asprintf("%1.2f", double(r.value(4 + i))) : "");
}

void TCMainC::Timer2Timer() {
    // Stopped first and started again at the end, so a slow transfer cannot let ticks pile up; the
    // branch for a finished run leaves it stopped.
    timer2_->stop();
    if (!auto_.Running()) {
        // Every group has ended: Auto is released as by a click.
        ui->SpeedButton3->setChecked(false);
        ButtonClick(6);
        return;
    }
    const int unit = Unit();
    TAutoOffset::Hooks h;
    h.Read = [unit](float v[4]) {
        AmpCalibrationRecord r;
        if (!WinComms || !WinComms->TransferAmpProofreading(unit, r, 6, 0)) return false;
        for (int i = 0; i < 4; ++i) v[i] = r.value(i);
        return true;
    };
    h.Position = [this](int g) { return UpDownOf("Dac", g)->value(); };
    // A new position passes through UpDownChangingEx, which also updates the label and sends the
    // record, so the unit has been given the offset before the next tick reads it.
    h.SetPosition = [this](int g, int p) { UpDownOf("Dac", g)->setValue(p); };
    auto_.Tick(h);
    static const QColor red(Qt::red), green(Qt::green);
    for (int g = 1; g <= 3; ++g) {
        // A group with neither mark keeps the colour it has.
        if (auto_.MarkOf(g) == TAutoOffset::Mark::Red) Colour(PanelOf("Mon", g), &red);
        if (auto_.MarkOf(g) == TAutoOffset::Mark::Green) Colour(PanelOf("Mon", g), &green);
    }
    timer2_->start();
}

void TCMainC::leaving() {
    // Makes a second call harmless, so the unit is taken out of calibration once.
    if (left_) return;
    left_ = true;
    // Both timers stop before the unit leaves calibration, so no later tick sends to it.
    timer_->stop();
    timer2_->stop();
    if (WinComms) TAmpCalibration::LeaveCalibration(*WinComms, Unit());
    frame_.Settings(1);
}

void TCMainC::done(int result) {
    // Runs before the base class ends the dialog, for accepted and rejected results alike.
    leaving();
    QDialog::done(result);
}
