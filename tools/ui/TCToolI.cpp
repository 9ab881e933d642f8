/*
 * Moves a tool's proofread settings between the edits, the unit, a file and a backup image, with
 * ToolProofreadRecord as the common form and ExchangeValues as the one place that converts it to
 * and from text. Reading the unit or a file only fills the edits; Transmit alone sends them. A
 * one-second timer polls voltage and torque separately and leaves the edits untouched. The ON
 * buttons also serve as the memory of which outputs must be switched off when the spindle changes
 * or the window shuts down.
 */
#include "tools/ui/TCToolI.h"

#include <QLineEdit>
#include <QTimer>

#include "link/BackupImage.h"
#include "link/TWinComms.h"
#include "link/WordFit.h"
#include "maintenance/BackupFile.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TMsge.h"
#include "tools/ToolCalibrationFiles.h"
#include "tools/ui/CalibrationKit.h"
#include "ui_TCToolI.h"

TCToolI* CToolI = nullptr;
std::function<void(int, QWidget*, int)> TCToolI::OpenEditor;

namespace {

// The entries stand in the same order as the edits passed to SetUp, so the last one, 90 to 110,
// belongs to Ove.
const FKEYRANGE kRanges[] = {
    TAKeyN::Range(0, 999.99, 2, "Label3"), TAKeyN::Range(0, 3.999, 2, "Label4"),
    TAKeyN::Range(0, 3.999, 2, "Label5"),  TAKeyN::Range(0, 100, 0, "Label2"),
    TAKeyN::Range(0, 100, 0, "Label10"),   TAKeyN::Range(90, 110, 1, "GroupBox2"),
};

using calkit::Warn;

}  // namespace

TCToolI::TCToolI(int spindle, QWidget* owner, int tag, const BackupImage* image)
    : CalibrationWindow(owner, "CToolI", tag, image),
      ui(new Ui::TCToolI),
      timer_(new QTimer(this)) {
    ui->setupUi(this);
    // Ove's pad opens on Enter and on a click like the others'.
    SetUp(ui->SNo, spindle, kRanges, int(std::size(kRanges)),
          {ui->Fsc, ui->Fso, ui->Cvo, ui->Zer, ui->Cal, ui->Ove}, {ui->BitBtn3});
    // Ove also takes typed input (checked against 90 to 110 when transmitted).
    ui->Ove->setReadOnly(false);
    // Leaving a spindle with auto zero or CAL ON first switches them off there.
    connect(ui->SNo, &QComboBox::currentIndexChanged, this, [this] {
        // The combo already shows the new spindle when this runs, so the one being left is known
        // only from lastSpindle_.
        if (lastSpindle_ > 0) SwitchOff(lastSpindle_);
        lastSpindle_ = Spindle();
    });
    // SetUp ran before the handler was connected, so the starting spindle is recorded here.
    // Otherwise the first change would find -1 and switch nothing off.
    lastSpindle_ = Spindle();
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
}

TCToolI::~TCToolI() {
    if (CToolI == this) CToolI = nullptr;
}

// Without a spindle nothing happens. A backup view is filled from the image and returns before any
// write or read on the link; otherwise auto zero is sent OFF and the tool's values are read in.
void TCToolI::FormIdle() {
    if (Spindle() < 1) return;
    ui->SpeedButton4->setChecked(true);
    if (BackupView()) {
        FillFromBackup();
        return;
    }
    SpeedButtonClick(3);
    BitBtnClick(3);
}

// The record holds scaled integers: a fullScaleOut of 350 shows as 3.50 and an overrideRate of
// 1050 as 105.0. Direction 1 reverses this, so each factor must stay the same in both halves.
void TCToolI::ExchangeValues(ToolProofreadRecord& r, int dir) {
    if (dir == 0) {
        ui->Fsc->setText(QString::asprintf("%1.2f", double(r.maxTorque)));
        ui->Fso->setText(QString::asprintf("%1.2f", r.fullScaleOut * 0.01));
        ui->Cvo->setText(QString::asprintf("%1.2f", r.calVoltage * 0.01));
        ui->Zer->setText(QString::number(r.zeroAllowance));
        ui->Cal->setText(QString::number(r.calAllowance));
        ui->Ove->setText(QString::asprintf("%1.1f", r.overrideRate * 0.1));
        calkit::SetPair(ui->SpeedButton7, ui->SpeedButton8, r.overrideUse != 0);
        calkit::SetPair(ui->SpeedButton9, ui->SpeedButton10, r.torqueAdjustUse == 1);
        return;
    }
    // Starting from a fresh record keeps old contents out of the members that have no edit here,
    // such as voltage and torque.
    r = ToolProofreadRecord{};
    r.maxTorque = float(calkit::Number(ui->Fsc->text()));
    r.fullScaleOut = int16_t(calkit::ScaledBefore(calkit::Number(ui->Fso->text()), 100));
    r.calVoltage = int16_t(calkit::ScaledBefore(calkit::Number(ui->Cvo->text()), 100));
    r.zeroAllowance = int16_t(calkit::Integer(ui->Zer->text()));
    r.calAllowance = int16_t(calkit::Integer(ui->Cal->text()));
    r.overrideRate = int16_t(calkit::ScaledBefore(calkit::Number(ui->Ove->text()), 10));
    r.overrideUse = ui->SpeedButton7->isChecked() ? 1 : 0;
    r.torqueAdjustUse = ui->SpeedButton9->isChecked() ? 1 : 0;
}

// With Pw checked, the three texts written under that permission must not be empty. Without it,
// both allowances must be above zero, so an allowance of 0 is refused.
bool TCToolI::CheckTransmit() const {
    if (ui->Pw->isChecked())
        return !ui->Fsc->text().isEmpty() && !ui->Fso->text().isEmpty() &&
               !ui->Cvo->text().isEmpty();
    return calkit::Number(ui->Zer->text()) > 0 && calkit::Number(ui->Cal->text()) > 0;
}

void TCToolI::SpeedButtonClick(int tag) {
    const int n = Spindle();
    switch (tag) {
        case 0:
            timer_->start();
            break;
        case 1:
            timer_->stop();
            break;
        case 2:
        case 3:
            if (!calkit::HaveSpindle(n)) return;
            if (WinComms) WinComms->WriteToolSwitch(n, tag == 2 ? 1 : 0, true);
            break;
        case 4:
        case 5:
            if (!calkit::HaveSpindle(n)) return;
            if (WinComms) WinComms->SwitchCalSignal(n, tag == 4 ? 1 : 0, 1);
            break;
        // Tags 6 and 8 keep the override and the torque table from being used together: 6 turns
        // the torque table off and 8 turns the override off.
        case 6:
            if (ui->SpeedButton9->isChecked()) ui->SpeedButton10->setChecked(true);
            break;
        case 8:
            if (ui->SpeedButton7->isChecked()) ui->SpeedButton8->setChecked(true);
            break;
        default:
            break;
    }
}

// The unit is a parameter because the combo may already show another spindle. Only an output whose
// ON button is checked gets a command, and its OFF button is checked to match.
void TCToolI::SwitchOff(int unit) {
    if (!WinComms || unit < 1) return;
    if (ui->SpeedButton3->isChecked()) {
        ui->SpeedButton4->setChecked(true);
        WinComms->WriteToolSwitch(unit, 0, true);
    }
    if (ui->SpeedButton5->isChecked()) {
        ui->SpeedButton6->setChecked(true);
        WinComms->SwitchCalSignal(unit, 0, 1);
    }
}

void TCToolI::BitBtnClick(int tag) {
    const int n = Spindle();
    switch (tag) {
        case 0:
        case 1:
            OpenFile(tag == 1);
            break;
        case 2:
            Transmit();
            break;
        case 3: {
            if (!calkit::HaveSpindle(n)) return;
            ToolProofreadRecord r;
            // A failed read returns before ExchangeValues, so the edits keep what they showed.
            if (!WinComms || !WinComms->TransferToolProofread(n, r, 1, false)) return Warn(6);
            ExchangeValues(r, 0);
            if (Msge) Msge->ShowInformation(8);
            break;
        }
        case 4:
            close();
            break;
        case 5:
            if (!calkit::HaveSpindle(n)) return;
            // The window's own tag is passed on, so an editor opened from a backup view gets the
            // backup tag too. With no OpenEditor installed, the button does nothing.
            if (OpenEditor) OpenEditor(n, this, Tag());
            break;
        default:
            break;
    }
}

void TCToolI::Transmit() {
    const int n = Spindle();
    if (!calkit::HaveSpindle(n)) return;
    if (!CheckTransmit()) return Warn(12);
    // The override typed in must lie in its pad range; nothing else is sent otherwise.
    bool ok = false;
    const double o = calkit::Number(ui->Ove->text(), &ok);
    // Both limits are allowed: 110 passes and 110.1 is refused. The text has to be checked here
    // because typed input does not go through the pad.
    if (!ok || o < 90 || o > 110) return Warn(241);
    ToolProofreadRecord r;
    // The record is taken before the question, so the values checked below are the ones that are
    // sent.
    ExchangeValues(r, 1);
    // A full scale its words cannot hold would reach the unit as 0: refused before the question.
    if (ui->Pw->isChecked() && !wordfit::ScaledFits(r.maxTorque, 100)) {
        if (Msge)
            Msge->ShowWarningDetail(242,
                                    QString::fromStdString("Fsc: " + wordfit::ScaledRange(100)));
        return;
    }
    if (!TFeatureFrame::Confirm(2, true)) return;
    // The last argument is true when Pw is not checked, which tells the link that the permission
    // is missing.
    const bool done = WinComms && WinComms->TransferToolProofread(n, r, 2, !ui->Pw->isChecked());
    if (done) {
        if (Msge) Msge->ShowWarningNumber(138, n);
    } else {
        Warn(6);
    }
    // History runs after a failed transfer as well as a good one, but not when a check or the
    // question ended the method earlier.
    frame_.History(n);
}

void TCToolI::OpenFile(bool save) {
    ToolProofreadRecord r;
    const bool handled = calkit::OpenOrSave(
        this, save, "JEX tool proofread file", "zti", r,
        [this](ToolProofreadRecord& taken) { ExchangeValues(taken, 1); },
        toolfiles::ReadProofreadFile, toolfiles::WriteProofreadFile);
    // An opened file only fills the edits, and the unit keeps its values until Transmit. When
    // OpenOrSave returns false the edits stay as they are.
    if (handled && !save) ExchangeValues(r, 0);
}

void TCToolI::FillFromBackup() {
    const BackupImage* image = ViewedImage();
    if (!image) return;
    const ToolRecord t = BackupFile::ToolSlice(*image);
    ToolProofreadRecord r;
    r.maxTorque = t.Full_scale;
    r.fullScaleOut = int16_t(t.Full_scale_out);
    r.calVoltage = int16_t(t.CAL_voltage);
    r.calAllowance = int16_t(t.CAL_alowance);
    r.zeroAllowance = int16_t(t.ZERO_alowance);
    r.overrideRate = int16_t(t.Override_rate);
    r.overrideUse = int16_t(t.OverrideUuseFlag);
    // This flag is read from the image by its word number, while the other values come from the
    // tool slice.
    r.torqueAdjustUse = calkit::ImageWord(*image, 503000);
    ExchangeValues(r, 0);
}

void TCToolI::TimerTimer() {
    TFeatureFrame::Poll(timer_, [this] {
        ToolProofreadRecord r;
        const int n = Spindle();
        // A failed poll leaves the last voltage and torque on display.
        if (!WinComms || n < 1 || !WinComms->TransferToolProofread(n, r, 0, false)) return;
        // The factor comes from the button and edit as they stand on screen, not from the unit, so
        // an override not yet transmitted can already change the torque shown. A factor of 1.05
        // turns 10.00 into 10.50.
        const double f = calkit::OverrideFactor(ui->SpeedButton7, ui->Ove);
        ui->Vol->setText(QString::asprintf("%1.3f", double(r.voltage)));
        ui->Trq->setText(QString::asprintf("%1.2f", r.torque * f));
    });
}

void TCToolI::Shutdown() {
    // The timer stops before the outputs are switched off, so no further poll is started. Only the
    // spindle shown needs this, because SwitchOff already ran for each one left through SNo.
    if (shutDown_) return;
    shutDown_ = true;
    timer_->stop();
    SwitchOff(Spindle());
}
