/*
 * Drives one spindle motor by hand. SendMotorCommand takes a snapshot of the controls from
 * inputs(), has CommandFits check it, lets TMotoCommand pack it and writes it to the chosen unit.
 * Positioning is a latched button that Timer1Timer releases when the move has ended; a JOG lasts
 * while its button is held and is sent again when a bar or option changes. Both end with ServoOff.
 * The same timer shows the monitor values and keeps the angle origin for later commands.
 * ComboBoxChange has to read the tool first, since tool_ goes into each command.
 */
#include "programs/ui/TCMoto.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <cmath>

#include "link/TWinComms.h"
#include "link/WordFit.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "programs/TRunLink.h"
#include "programs/ui/TCMotoS.h"
#include "programs/ui/TModal.h"
#include "programs/ui/TRunWindowKit.h"
#include "programs/ui/TTrackBar.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCMoto.h"

TCMoto* CMoto = nullptr;

namespace {
constexpr const char* kSection = "CMoto";
// The driver code shown last, one for the program.
int16_t lastDriverCode = 0;

QString text(const char* f, double v) {
    return QString::asprintf(f, v);
}
}  // namespace

TCMoto::TCMoto(QWidget* owner)
    : QWidget(owner),
      ui(new Ui::TCMoto),
      frame_(new TFeatureFrame(this, kSection)),
      timer_(new QTimer(this)) {
    ui->setupUi(this);
    setFixedSize(size());
    const QList<QLabel*> panels = TRunWindowKit::StatusPanels(this, {132, 80, 50, 50, 50});
    for (int i = 0; i < 5; ++i) {
        panels_[i] = panels[i];
        // Panels 0 and 2 are captions and stay flat; 1, 3 and 4 are the ones ClearMonitorTexts
        // empties.
        if (i == 1 || i == 3 || i == 4) {
            panels_[i]->setFrameShape(QFrame::Panel);
            panels_[i]->setFrameShadow(QFrame::Sunken);
        }
        panels_[i]->setAlignment(i == 0   ? Qt::AlignRight | Qt::AlignVCenter
                                 : i == 3 ? Qt::AlignCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter);
    }
    panels_[0]->setText("Resistance temperature");
    panels_[2]->setText("Status");

    for (int u = 1; u <= 32; ++u) ui->SNo->addItem(QString::asprintf("%2.2d", u));
    ui->SNo->setCurrentIndex(-1);
    ui->Acc->addItems({"Yes", "No"});
    for (int t = 0; t < 4; ++t) {
        Bar(t)->setProperty("Tag", t);
        connect(Bar(t), &QSlider::valueChanged, this, [this, t] { TrackBarChange(t); });
    }
    ui->SSpd->setSingleStep(15);
    ui->RSpd->setSingleStep(15);
    ui->SSpd->setTickInterval(1500);
    ui->RSpd->setTickInterval(1500);
    // These fields take no typing; eventFilter turns a pad request on them into EditClick.
    for (QLineEdit* e : {ui->Can, ui->SSpdC, ui->RSpdC, ui->RTrqC, ui->RVolC}) {
        e->setReadOnly(true);
        e->installEventFilter(this);
    }
    // A JOG needs press and release as separate events, which clicked does not give, so these two
    // buttons go through eventFilter.
    for (QPushButton* b : {ui->SpeedButton3, ui->SpeedButton4}) b->installEventFilter(this);
    // activated follows the user's choice but not setCurrentIndex, so code that wants the unit
    // loaded has to call ComboBoxChange itself, as showEvent does.
    connect(ui->SNo, &QComboBox::activated, this, [this] { ComboBoxChange(); });
    // clicked stays silent on setChecked, so the two boxes can uncheck each other without running
    // CheckBoxClick again.
    connect(ui->CheckBox1, &QCheckBox::clicked, this, [this] { CheckBoxClick(ui->CheckBox1); });
    connect(ui->CheckBox2, &QCheckBox::clicked, this, [this] { CheckBoxClick(ui->CheckBox2); });
    for (QPushButton* b : {ui->SpeedButton1, ui->SpeedButton2, ui->SpeedButton5, ui->SpeedButton6,
                           ui->SpeedButton10}) {
        const int tag = b->property("Tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { SpeedButtonClick(tag); });
    }
    for (QPushButton* b : {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3}) {
        const int tag = b->property("Tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    }
    // The timer is not started here: showEvent does that once the settings have given it an
    // interval.
    connect(timer_, &QTimer::timeout, this, &TCMoto::Timer1Timer);
    frame_->OwnSettings = [this](IniFile& ini, int mode) { ownSettings(ini, mode); };
    if (Language) Language->Translate(this);
}

TCMoto::~TCMoto() {
    if (CMoto == this) CMoto = nullptr;
}

bool TCMoto::event(QEvent* e) {
    TRunWindowKit::FixedChildFrame(this, e);
    // A held JOG loses its press when the window is deactivated: the motor stops.
    if (e->type() == QEvent::WindowDeactivate) endJog();
    return QWidget::event(e);
}

// Tags 0 to 3 are speed, speed limit, torque and current. The mask keeps the index inside the
// array, so 5 would give bar 1.
TTrackBar* TCMoto::Bar(int tag) const {
    TTrackBar* const bars[4] = {ui->SSpd, ui->RSpd, ui->RTrq, ui->RVol};
    return bars[tag & 3];
}

QLineEdit* TCMoto::barEdit(int tag) const {
    QLineEdit* const edits[4] = {ui->SSpdC, ui->RSpdC, ui->RTrqC, ui->RVolC};
    return edits[tag & 3];
}

int TCMoto::BarValue(int tag) const {
    return Bar(tag)->BarValue();
}

void TCMoto::SetBarValue(int tag, int value) {
    Bar(tag)->SetBarValue(value);
}

QString TCMoto::StatusPanel(int i) const {
    return panels_[i % 5]->text();
}

int TCMoto::unit() const {
    return TRunLink::IntegerOf(ui->SNo->currentText().toStdString());
}

void TCMoto::ownSettings(IniFile& ini, int mode) {
    if (mode == 0) {
        const int ms = ini.readInteger(kSection, "Timer1Interval", 300);
        timer_->setInterval(ms >= 100 && ms <= 10000 ? ms : 300);
        ui->Can->setText(QString::fromStdString(ini.readString(kSection, "TargetAngle", "0")));
        const char* keys[3] = {"RestrictionSpeed", "RestrictionTorque", "RestrictionCurrent"};
        for (int i = 0; i < 3; ++i) {
            const int v = ini.readInteger(kSection, keys[i], 0);
            // DesignMax is indexed by bar tag, hence i + 1. The value waits in restriction_ until
            // showEvent puts it on the bar, after the unit's limits have been asked for.
            restriction_[i] = v >= 0 && v <= DesignMax[i + 1] ? v : 0;
        }
        ui->CheckBox1->setChecked(ini.readBool(kSection, "TorqueCheck", false));
        ui->CheckBox2->setChecked(ini.readBool(kSection, "CurrentCheck", false));
        const int s = ini.readInteger(kSection, "Standard", 0);
        standard_ = s == 1 ? 1 : 0;
        // This flag comes from the Main section and is not written in the save branch below, so
        // the window leaves it as it is.
        debug_ = ini.readBool("Main", "MainMenu_Debug", false);
        return;
    }
    ini.writeInteger(kSection, "Timer1Interval", timer_->interval());
    ini.writeString(kSection, "TargetAngle", ui->Can->text().toStdString());
    // The bars are saved rather than restriction_, so the next window starts from the limits last
    // set by the user.
    ini.writeInteger(kSection, "RestrictionSpeed", BarValue(1));
    ini.writeInteger(kSection, "RestrictionTorque", BarValue(2));
    ini.writeInteger(kSection, "RestrictionCurrent", BarValue(3));
    ini.writeBool(kSection, "TorqueCheck", ui->CheckBox1->isChecked());
    ini.writeBool(kSection, "CurrentCheck", ui->CheckBox2->isChecked());
    ini.writeInteger(kSection, "Standard", standard_);
    ini.writeInteger(kSection, "SpindleNumber", ui->SNo->currentIndex());
}

void TCMoto::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Later show events leave here, so hiding the window and showing it again does not reset the
    // bars or the motor state.
    if (shown_) return;
    shown_ = true;  // the settings were loaded by the frame just before
    ui->SSpd->setPageStep(15000);
    ui->RSpd->setPageStep(15000);
    ClearMonitorTexts();
    raise();
    // With a unit selected this sets the bar maxima, so it has to come before the stored values
    // are placed on the bars.
    ComboBoxChange();
    // The speed goes to 0 before the limits are set, so it cannot lie above a small one.
    SetBarValue(0, 0);
    for (int i = 0; i < 3; ++i) SetBarValue(i + 1, restriction_[i]);
    // A slider whose value did not change sends no valueChanged, so each handler is called by hand
    // to fill its field.
    for (int t = 0; t < 4; ++t) TrackBarChange(t);
    motorActive_ = false;
    positioning_ = false;
    currentUnit_ = -1;
    timer_->start();
    // Operation stays locked, even if the call above unlocked it, until the user picks a spindle
    // and its tool can be read.
    EnableOperation(false, false);
}

void TCMoto::closeEvent(QCloseEvent* e) {
    endJog();
    // LockForPositioning disables SNo during a move, so a disabled box means the servo may still
    // be on.
    if (!ui->SNo->isEnabled()) SendMotorCommand(TMotoCommand::ServoOff);
    timer_->stop();
    QWidget::closeEvent(e);
}

void TCMoto::ComboBoxChange() {
    const int u = unit();
    // Unit 0 stands for an empty box, so nothing is read until a spindle is chosen.
    if (u == 0) return;
    if (WinComms && WinComms->CheckUnitBusy(u) == 1) {
        // The timer stops before the warning, so no monitor read goes to the busy unit while the
        // message is up.
        timer_->stop();
        if (Msge) Msge->ShowWarning(146);
        frame_->Close();
        return;
    }
    currentUnit_ = u;
    // The tool first: its gear rate serves the speed cap when the speed input limit is 0.
    const int r = WinComms ? WinComms->TransferTool(u, 1, tool_, 0) : 2;
    ApplyToolLimits(u);
    if (r == 0) {
        // A name that fills all 16 bytes may have no terminating zero, so its length is bounded.
        ui->Tty->setText(
            QString::fromLatin1(tool_.Tool_type_name, int(strnlen(tool_.Tool_type_name, 16))));
        ui->Acc->setCurrentIndex(0);
        EnableOperation(false, true);
        return;
    }
    ui->Tty->clear();
    EnableOperation(false, false);
    // Result 1 has its own warning; any other failure, a missing WinComms included, shows 6.
    if (Msge) Msge->ShowWarning(r == 1 ? 7 : 6);
}

void TCMoto::ApplyToolLimits(int u) {
    MotorMonitorRecord rec;
    if (!WinComms || !WinComms->ReadMotorMonitor(u, rec, true)) return;
    const double s = rec.speedInputLimit;
    // The gear is the ratio of the two speed limits: 3000 at the motor and 150 at the input give
    // 20. An input limit of 0 would divide by zero, so the tool's own rate takes its place.
    const double gear = s != 0 ? rec.motorSpeedLimit / s : double(tool_.Gear_rate);
    const double cap = TMotoCommand::SpeedCap(standard_, s, gear, debug_);
    const QString axis = standard_ == 1 ? "deg" : "pls";
    ui->Label7->setText(axis);
    ui->Label9->setText(axis);
    // Casting a double to int is defined just for values that fit, so NaN, infinity, negatives and
    // 1e9 or more become a maximum of 0, which EditClick answers with a warning.
    const int capBar = std::isfinite(cap) && cap >= 0 && cap < 1e9 ? int(cap) : 0;
    ui->SSpd->SetBarMaximum(capBar);
    ui->RSpd->SetBarMaximum(capBar);
    ui->SSpdL->setText(text("%1.0f", cap));
    ui->RSpdL->setText(text("%1.0f", cap));
    // The torque and current bars count hundredths: a limit of 12.5 becomes 1250. The bound of 1e7
    // keeps the product below 1e9 and so inside int.
    auto hundredths = [](double v) {
        return std::isfinite(v) && v >= 0 && v < 1e7 ? int(v * 100) : 0;
    };
    ui->RTrq->SetBarMaximum(hundredths(rec.torqueInputLimit));
    ui->RTrqL->setText(text("%1.2f", rec.torqueInputLimit));
    ui->RVol->SetBarMaximum(hundredths(rec.motorBlockValue));
    ui->RVolL->setText(text("%1.2f", rec.motorBlockValue));
    TrackBarChange(1);
}

void TCMoto::TrackBarChange(int tag) {
    // Keeps the speed from passing its limit. The raw slider position can be copied because
    // ApplyToolLimits gives both bars the same maximum. setValue runs this method again through
    // valueChanged: with a limit of 3000 and the speed dragged to 4500, the inner call stores and
    // shows 3000, and the outer one then finds the cached value equal and returns, so a held JOG
    // is not sent twice.
    if (tag == 0 && BarValue(0) > BarValue(1)) ui->SSpd->setValue(ui->RSpd->value());
    const int v = BarValue(tag);
    if (v == cached_[tag]) return;
    if (tag == 1) {
        const int max = ui->SSpd->maximum();
        // The selection is measured from the maximum end: a maximum of 15000 and a limit of 6000
        // mark 9000 to 15000.
        ui->SSpd->SetSelection(max - v, max);
        // A lowered limit pulls the speed down with it.
        if (BarValue(0) > v) ui->SSpd->setValue(ui->RSpd->value());
    }
    // Current limiting cannot stay on with a limit of 0. It is unchecked before RepeatJog, so a
    // held JOG is sent with the new option.
    if (tag == 3 && v == 0) ui->CheckBox2->setChecked(false);
    cached_[tag] = v;
    barEdit(tag)->setText(tag < 2 ? text("%1.0f", std::abs(v))
                                  : text("%1.2f", std::abs(v) / 100.0));
    RepeatJog();
}

void TCMoto::CheckBoxClick(QObject* sender) {
    // Torque and current limiting exclude each other, though both may be off.
    if (sender == ui->CheckBox1 && ui->CheckBox1->isChecked()) ui->CheckBox2->setChecked(false);
    if (sender == ui->CheckBox2 && ui->CheckBox2->isChecked()) ui->CheckBox1->setChecked(false);
    RepeatJog();
}

// A changed value reaches a turning motor by sending the whole JOG command again. With no JOG
// held, the change waits for the next command.
void TCMoto::RepeatJog() {
    if (jogHeld_ != 3 && jogHeld_ != 4) return;
    // A changed value the words cannot carry stops the held JOG rather than send it.
    if (!SendMotorCommand(jogHeld_ == 3 ? TMotoCommand::Cw : TMotoCommand::Ccw)) endJog();
}

// Field tags run one ahead of the bar tags, because 0 is the target angle, which has no bar: tag 3
// is the torque field and bar 2.
void TCMoto::EditClick(int tag) {
    QLineEdit* edits[5] = {ui->Can, ui->SSpdC, ui->RSpdC, ui->RTrqC, ui->RVolC};
    if (tag < 0 || tag > 4 || !edits[tag]->isEnabled()) return;
    // A range of 0 to 0 would refuse every value without a reason: say why there is none.
    if (tag >= 1 && Msge) {
        if (Bar(tag - 1)->maximum() <= 0) {
            Msge->ShowWarning(231);
            return;
        }
        if (tag == 1 && BarValue(1) <= 0) {
            Msge->ShowWarning(229);
            return;
        }
    }
    FKEYRANGE r;
    switch (tag) {
        case 0:
            r = TAKeyN::Range(-999999, 999999, 0, "");
            std::snprintf(r.Title, sizeof r.Title, "%s", ui->Label8->text().toUtf8().constData());
            break;
        case 1:
            // The speed is bounded by the limit now set, not by the bar's maximum, so for a higher
            // speed the limit has to be raised first.
            r = TAKeyN::Range(0, BarValue(1), 0, "Speed command", "rpm");
            break;
        case 2:
            r = TAKeyN::Range(0, ui->RSpd->maximum(), 0, "Speed limit value", "rpm");
            break;
        case 3:
            // The bar holds hundredths, so a maximum of 1250 lets the pad take 0 to 12.50.
            r = TAKeyN::Range(0, ui->RTrq->maximum() * 0.01, 2, "Torque limit value", "Nm");
            break;
        default:
            r = TAKeyN::Range(0, ui->RVol->maximum() * 0.01, 2, "Current limit value", "A");
            break;
    }
    const QString value = TAKeyN::Ask(this, r, edits[tag]->text());
    if (value.isEmpty()) return;
    edits[tag]->setText(value);
    // The angle's field is itself the stored value, which inputs() reads.
    if (tag == 0) return;
    const double v = numberinput::Double(value) * (tag >= 3 ? 100.0 : 1.0);
    // The small addend makes up for binary rounding before the cut: 0.29 times 100 comes out just
    // below 29 and would otherwise become 28.
    SetBarValue(tag - 1, int(std::trunc(v + (tag >= 3 ? 1e-6 : 0))));
}

TMotoCommand::Inputs TCMoto::inputs() const {
    TMotoCommand::Inputs in;
    in.Standard = standard_;
    in.Speed = BarValue(0);
    in.SpeedLimit = BarValue(1);
    in.Torque = BarValue(2);
    in.Current = BarValue(3);
    in.TorqueOn = ui->CheckBox1->isChecked();
    in.CurrentOn = ui->CheckBox2->isChecked();
    in.Relative = ui->Gsz->isChecked();
    // No selection counts as the first entry, "Yes".
    in.Acceleration = ui->Acc->currentIndex() < 0 ? 0 : ui->Acc->currentIndex();
    in.Target = ui->Can->text().toStdString();
    // The origin is from the timer's last successful monitor read, not from the moment of the
    // command.
    in.AngleOrigin = angleOrigin_;
    return in;
}

// Warns with a list of the values that the command's words cannot carry. Callers that lock
// controls or set state ask here first, so a refused command has nothing to undo.
bool TCMoto::CommandFits(int kind) {
    const auto unfit = TMotoCommand::UnfitValues(kind, inputs(), tool_);
    if (unfit.empty()) return true;
    if (Msge) Msge->ShowWarningDetail(223, QString::fromStdString(wordfit::Describe(unfit)));
    return false;
}

// False means the command was refused or could not be written; the warning has then been requested
// here, so callers show none of their own.
bool TCMoto::SendMotorCommand(int kind) {
    if (!CommandFits(kind)) return false;
    const MotorCommandBlock b = TMotoCommand::Build(kind, inputs(), tool_);
    if (!WinComms || !WinComms->WriteMotorParameters(unit(), b)) {
        if (Msge) Msge->ShowWarning(6);
        return false;
    }
    return true;
}

void TCMoto::ClearMonitorTexts() {
    ui->Err->clear();
    for (int i : {1, 3, 4}) panels_[i]->clear();
}

void TCMoto::Timer1Timer() {
    // Stopped while the unit is read, so ticks cannot pile up; each way out of the method starts
    // it again.
    timer_->stop();
    const int u = unit();
    // While the list is open or no unit is chosen, nothing is read. motorActive_ then drops to
    // false, and with it button 2 of SpeedButtonClick sends no Stop.
    if (ui->SNo->view()->isVisible() || u == 0) {
        motorActive_ = false;
        timer_->start();
        return;
    }
    MonitorValueBlock v;
    if (!WinComms || !WinComms->ReadMonitorValues(u, v)) {
        // A unit that cannot be read counts as not running, and its error, temperature and status
        // are cleared so that old values do not pass for current ones.
        motorActive_ = false;
        ClearMonitorTexts();
        timer_->start();
        return;
    }
    angleOrigin_ = v.angleOrigin;
    motorActive_ = v.words0[3] != 0;
    ui->Ran->setText(QString::fromStdString(TMotoCommand::PositionText(standard_, v, tool_)));
    ui->SSpdM->setText(QString::fromStdString(TMotoCommand::SpeedText(standard_, v, tool_)));
    ui->RTrqM->setText(text("%1.2f", v.torque));
    ui->RVolM->setText(text("%1.2f", v.current));
    panels_[1]->setText(text("%1.1f degrees", v.temperature));
    panels_[3]->setText(QString::number(v.driverStatus));
    if (v.driverStatus == 0) {
        ui->Err->clear();
    } else if (v.driverStatus != lastDriverCode || ui->Err->text().isEmpty()) {
        ui->Err->setText(QString::fromStdString(TDBase::GetErrorText("Driver", v.driverStatus)));
        lastDriverCode = v.driverStatus;
    }
    if (ui->SpeedButton1->isChecked() && positioning_ && TMotoCommand::PositioningEnded(v)) {
        // setChecked raises no clicked signal, so the release branch is called by hand; it sends
        // ServoOff and unlocks the window.
        ui->SpeedButton1->setChecked(false);
        SpeedButtonClick(1);
    }
    timer_->start();
}

void TCMoto::SpeedButtonClick(int tag) {
    const int u = unit();
    switch (tag) {
        case 1:
            // A checkable button has already toggled when clicked arrives, so checked means start
            // and unchecked means end. Each refusal below has to uncheck it again.
            if (ui->SpeedButton1->isChecked()) {
                if (BarValue(0) == 0) {
                    ui->SpeedButton1->setChecked(false);
                    if (Msge) Msge->ShowWarning(40);
                    return;
                }
                if (TRunLink::IntegerOf(ui->Can->text().toStdString()) == 0) {
                    ui->SpeedButton1->setChecked(false);
                    return;
                }
                if (!CommandFits(TMotoCommand::Position)) {
                    ui->SpeedButton1->setChecked(false);
                    return;
                }
                positioning_ = true;
                // The controls are locked before the command goes out, so the values cannot be
                // changed under a running move; SpeedButton1 stays free to end it.
                LockForPositioning(ui->SpeedButton1, false);
                SendMotorCommand(TMotoCommand::Position);
            } else {
                positioning_ = false;
                SendMotorCommand(TMotoCommand::ServoOff);
                LockForPositioning(ui->SpeedButton1, true);
            }
            return;
        case 2:
            if (motorActive_) SendMotorCommand(TMotoCommand::Stop);
            return;
        case 10:
            SendMotorCommand(TMotoCommand::AngleReset);
            return;
        case 12:
        case 13: {
            const bool on = tag == 12;
            // The tool switch is written after the sensor command has succeeded, and a failure of
            // either gives one warning. On sends 1 and 1, off sends 3 and 0.
            const bool sent = WinComms && WinComms->WriteSensorCommand(u, on ? 1 : 3) &&
                              WinComms->WriteToolSwitch(u, on ? 1 : 0, true);
            if (!sent && Msge) Msge->ShowWarning(6);
            return;
        }
        default:
            return;
    }
}

void TCMoto::SpeedButtonMouseDown(int tag) {
    if (tag != 3 && tag != 4) return;
    // Checked before jogHeld_ is set, so a refused JOG leaves endJog nothing to end.
    if (!CommandFits(tag == 3 ? TMotoCommand::Cw : TMotoCommand::Ccw)) return;
    jogHeld_ = tag;
    EnableOperation(true, false);
    SendMotorCommand(tag == 3 ? TMotoCommand::Cw : TMotoCommand::Ccw);
}

void TCMoto::SpeedButtonMouseUp() {
    endJog();
}

// Release, lost focus, hiding, deactivation and closing all lead here, so a call with no JOG held
// must do nothing. jogHeld_ is cleared before ServoOff is sent, because the warning of a failed
// send can take the focus and lead here again; that second call then returns at once.
void TCMoto::endJog() {
    if (jogHeld_ == 0) return;
    jogHeld_ = 0;
    SendMotorCommand(TMotoCommand::ServoOff);
    EnableOperation(true, true);
}

void TCMoto::BitBtnClick(int tag) {
    switch (tag) {
        case 0:
            // Cleared first, so that the timer does not end the same move a second time. With no
            // button to spare, the unlock below reaches the members of each group box.
            positioning_ = false;
            LockForPositioning(nullptr, true);
            ui->SpeedButton1->setChecked(false);
            SendMotorCommand(TMotoCommand::ServoOff);
            return;
        case 1: {
            TCMotoS dialog(this, &standard_);
            // The dialog changes standard_ through the pointer, and the speed cap and the axis
            // labels depend on it, so the limits are read again after OK.
            if (TModal::Run(&dialog) == QDialog::Accepted) ApplyToolLimits(unit());
            return;
        }
        case 2:
            frame_->Close();
            return;
        default:
            return;
    }
}

// A JOG passes jogOnly, which leaves GroupBox2, SpeedButton2 and BitBtn1 as they are; choosing a
// spindle switches both sets.
void TCMoto::EnableOperation(bool jogOnly, bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->Acc, ui->GroupBox1, ui->SpeedButton5, ui->SpeedButton6,
                                         ui->GroupBox4, ui->GroupBox5, ui->BitBtn3})
        w->setEnabled(on);
    if (!jogOnly)
        for (QWidget* w :
             std::initializer_list<QWidget*>{ui->GroupBox2, ui->SpeedButton2, ui->BitBtn1})
            w->setEnabled(on);
}

void TCMoto::LockForPositioning(QWidget* button, bool on) {
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == ui->SpeedButton2 || w == ui->BitBtn1 || w->objectName() == "StatusBar")
            continue;
        // A group box is not disabled itself, since Qt would then disable all it holds, the spared
        // button included. Its members are switched one by one instead.
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            for (QObject* c : g->children())
                if (auto* cw = qobject_cast<QWidget*>(c); cw && cw != button) cw->setEnabled(on);
            continue;
        }
        if (w != button) w->setEnabled(on);
    }
}

bool TCMoto::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->SpeedButton3 || watched == ui->SpeedButton4) {
        const int tag = watched->property("Tag").toInt();
        // An event filter still sees a press on a disabled button, so the enabled state has to be
        // tested here.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->isEnabled()) {
            SpeedButtonMouseDown(tag);
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            SpeedButtonMouseUp();
        } else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
            endJog();  // a message box or another window took the press
        }
        // The event goes on to the button, which still draws itself pressed and released.
        return false;
    }
    if (auto* e = qobject_cast<QLineEdit*>(watched); e && TWindowKit::IsPadRequest(event)) {
        EditClick(e == ui->Can ? 0 : e->property("Tag").toInt());
        // Consumes the request, so the line edit does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
