/*
 * Reads, shows, edits and writes the calibration of a tool's microcontroller together with its
 * override and allowance words, kept in working_. ExchangeValues converts between the scaled
 * integers and the texts, and the receive, transmit, file and backup paths go through it. Choosing
 * a spindle moves the tool-link mode from the previous unit to the new one; linkSpindle_ remembers
 * which unit is in it, and Shutdown takes that unit out again. One timer polls the live torque
 * reading, the other the link's error counters.
 */
#include "tools/ui/TCToolC.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <cstring>

#include "link/BackupImage.h"
#include "link/TWinComms.h"
#include "maintenance/BackupFile.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TMsge.h"
#include "tools/ui/CalibrationKit.h"
#include "ui_TCToolC.h"

TCToolC* CToolC = nullptr;

namespace {

// By the edits' Tags 2 to 9; the title is the caption of the named label.
const FKEYRANGE kRanges[] = {
    TAKeyN::Range(0, 0, 0, ""),
    TAKeyN::Range(0, 0, 0, ""),
    TAKeyN::Range(0, 999.99, 2, "Label3"),
    TAKeyN::Range(0, 2.5, 3, "Label4"),
    TAKeyN::Range(0, 2.5, 3, "Label5"),
    TAKeyN::Range(0, 300, 2, "Label28"),
    TAKeyN::Range(0, 9999999, 0, "Label10"),
    TAKeyN::Range(0, 100, 0, "Label21"),
    TAKeyN::Range(0, 100, 0, "Label23"),
    TAKeyN::Range(90, 110, 1, "GroupBox5"),
};

using calkit::Warn;

void Inform(int n) {
    if (Msge) Msge->ShowInformation(n);
}

// A 12-bit count of 0 to 2.5 V.
int16_t VoltsToCount(double volts) {
    // Rounds to the nearest count: 2.5 V gives 4095, 1.25 V gives 2048 and 2 V gives 3276. One
    // count is about 0.0006 V, so a text with three decimals comes back unchanged when it is shown
    // again.
    return int16_t(int32_t(volts * 0.4 * 4095 + 0.5));
}

QString CopyText(const char* text, size_t size) {
    // strnlen stops at the field's size, so a field filled to its last byte without a terminator
    // is not read past its end.
    return QString::fromLatin1(text, int(strnlen(text, size)));
}

// Clears the field first and copies at most size - 1 bytes, so the text ends in a zero and nothing
// of a longer old text remains. What does not fit is cut off.
void PutText(char* field, size_t size, const QString& text) {
    std::memset(field, 0, size);
    const QByteArray b = text.toLatin1();
    std::memcpy(field, b.constData(), std::min(size - 1, size_t(b.size())));
}

}  // namespace

TCToolC::TCToolC(int spindle, QWidget* owner, int tag, const BackupImage* image)
    : CalibrationWindow(owner, "CToolC", tag, image),
      ui(new Ui::TCToolC),
      timer_(new QTimer(this)),
      errTimer_(new QTimer(this)) {
    ui->setupUi(this);
    SetUp(ui->SNo, spindle, kRanges, int(std::size(kRanges)),
          {ui->Fsc, ui->Adf, ui->Cal, ui->Tco, ui->Ton, ui->Zea, ui->Caa, ui->Ove}, {ui->BitBtn4});
    // registVisible_ comes from the Main section and is only read here; the Debug setting of this
    // window is the one written back.
    frame_.OwnSettings = [this](IniFile& ini, int mode) {
        if (mode == 0) {
            debugGroup_ = ini.readBool("CToolC", "Debug", false);
            registVisible_ = ini.readBool("Main", "MainMenu_Debug", false);
        } else {
            ini.writeBool("CToolC", "Debug", debugGroup_);
        }
    };
    // Connected after SetUp, so filling the combo and choosing the first spindle there do not
    // reach the handler; FormShow calls it instead.
    connect(ui->SNo, &QComboBox::currentIndexChanged, this, [this] { ComboBoxChange(); });
    timer_->setInterval(1000);
    errTimer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(errTimer_, &QTimer::timeout, this, [this] { ErrTimerTimer(); });
}

// Covers a window deleted without being closed. After a normal close Shutdown has already run and
// returns at once.
TCToolC::~TCToolC() {
    Shutdown();
    if (CToolC == this) CToolC = nullptr;
}

void TCToolC::FormShow() {
    ui->ErrGroup->setVisible(debugGroup_);
    ui->BitBtn1->setVisible(registVisible_);
    ui->GroupBox1->setEnabled(registVisible_);
    if (BackupView()) ui->BitBtn4->setEnabled(false);
    ui->Dat->setDate(QDate::currentDate());
    // No unit is in tool-link mode yet, so the call below enters the mode without first taking a
    // unit out of it.
    linkSpindle_ = -1;
    ComboBoxChange();
}

// A live window starts as if tag 4 had been clicked, messages included. A backup view fills from
// the image and receives nothing.
void TCToolC::FormIdle() {
    if (Spindle() < 1) return;
    if (BackupView())
        FillFromBackup();
    else
        BitBtnClick(4);
}

void TCToolC::ComboBoxChange() {
    if (!Shown()) return;
    // The old unit leaves the mode before the new one enters. Going from 3 to 5 takes 3 out,
    // points mcu_ at 5 and then puts 5 in; the stored number lets the next change or Shutdown find
    // the right unit.
    if (linkSpindle_ > 0) calkit::ToolLink(linkSpindle_, false);
    linkSpindle_ = -1;
    const int n = Spindle();
    mcu_.SetSpindle(n);
    if (n < 1) return;  // no spindle: nothing is sent
    calkit::ToolLink(n, true);
    linkSpindle_ = n;
}

void TCToolC::ExchangeValues(ToolMcuFileRecord& w, int dir) {
    ToolMcuRecord& r = w.record;
    if (dir == 0) {
        ui->Tid->setText(CopyText(r.toolId, sizeof r.toolId));
        ui->Tty->setText(CopyText(r.toolType, sizeof r.toolType).trimmed());
        // Full scale is kept in hundredths and the voltages as counts of 2.5 V / 4095: 12345 shows
        // as 123.45, and a count of 3276 as 2.000.
        ui->Fsc->setText(QString::asprintf("%1.2f", r.fullScale * 0.01));
        ui->Adf->setText(QString::asprintf("%1.3f", r.fullScaleOut / 4095.0 * 2.5));
        ui->Cal->setText(QString::asprintf("%1.3f", r.calVoltage / 4095.0 * 2.5));
        const QString d = CopyText(r.date, sizeof r.date);
        // The date is six digits, with years counted from 2000: "240315" is 15 March 2024. One
        // that is not in the calendar, such as "241332", shows today instead.
        const int year = numberinput::Int(d.mid(0, 2), 0);
        const int month = numberinput::Int(d.mid(2, 2), 1);
        const int day = numberinput::Int(d.mid(4, 2), 1);
        const QDate date(year + 2000, month, day);
        ui->Dat->setDate(date.isValid() ? date : QDate::currentDate());
        ui->Tco->setText(QString::asprintf("%1.2f", r.torqueCoefficient * 0.01));
        ui->Ton->setText(QString::number(r.totalOperations));
        ui->Ove->setText(QString::asprintf("%1.1f", w.overrideRate * 0.1));
        ui->Zea->setText(QString::number(w.zeroAllowance));
        ui->Caa->setText(QString::number(w.calAllowance));
        return;
    }
    // Starts from an empty record, so a field without a control is left at its default. r refers
    // into w and stays valid across the assignment.
    w = ToolMcuFileRecord{};
    PutText(r.toolId, sizeof r.toolId, ui->Tid->text());
    PutText(r.toolType, sizeof r.toolType, ui->Tty->text());
    // The nudge in ScaledAfter keeps decimal texts exact: 1.15 x 100 lies slightly below 115 in
    // binary and would otherwise be cut to 114.
    r.fullScale = calkit::ScaledAfter(calkit::Number(ui->Fsc->text()), 100);
    r.fullScaleOut = VoltsToCount(calkit::Number(ui->Adf->text()));
    r.calVoltage = VoltsToCount(calkit::Number(ui->Cal->text()));
    PutText(r.date, sizeof r.date, ui->Dat->date().toString("yyMMdd"));
    r.torqueCoefficient = uint16_t(calkit::ScaledAfter(calkit::Number(ui->Tco->text()), 100));
    r.totalOperations = calkit::Integer(ui->Ton->text());
    // The rate is kept in tenths, so 98.5 is stored as 985.
    w.overrideRate = int16_t(calkit::ScaledBefore(calkit::Number(ui->Ove->text()), 10));
    w.zeroAllowance = int16_t(calkit::Integer(ui->Zea->text()));
    w.calAllowance = int16_t(calkit::Integer(ui->Caa->text()));
}

void TCToolC::SpeedButtonClick(int tag) {
    const int n = Spindle();
    switch (tag) {
        case 3:
            timer_->start();
            break;
        case 4:
            timer_->stop();
            break;
        // Tag 5 sends the count now shown in Mo1 and tag 6 sends 0. An empty Mo1 also reads as 0,
        // so tag 5 depends on the monitor having shown a reading.
        case 5:
        case 6:
            if (!calkit::HaveSpindle(n)) return;
            if (WinComms)
                WinComms->WriteToolSwitch(n, tag == 5 ? calkit::Integer(ui->Mo1->text()) : 0,
                                          false);
            break;
        case 7:
        case 8:
            if (!calkit::HaveSpindle(n)) return;
            if (!mcu_.SetToolCal(tag == 7)) Warn(6);
            break;
        case 1001:
            // Switching the display off also clears the panels, so that no old counts stay on
            // screen.
            if (ui->SpeedButton9->isChecked()) {
                errTimer_->start();
            } else {
                errTimer_->stop();
                for (int i = 0; i < 7; ++i)
                    findChild<QLabel*>(QString("StatusPanel%1").arg(i))->clear();
            }
            break;
        case 1002:
            if (WinComms)
                for (int& c : WinComms->ToolMcuCounter) c = 0;
            break;
        default:
            break;
    }
}

void TCToolC::BitBtnClick(int tag) {
    switch (tag) {
        case 0:
            Regist();
            break;
        case 1:
        case 2:
            OpenFile(tag == 2);
            break;
        case 3: {
            const int n = Spindle();
            if (!calkit::HaveSpindle(n)) return;
            if (!TFeatureFrame::Confirm(2, true)) return;
            const bool ok = TransmitCalibration();
            if (ok) {
                Inform(8);
                if (Msge) Msge->ShowWarningNumber(138, n);
            } else {
                Warn(6);
            }
            frame_.History(n);
            break;
        }
        case 4: {
            if (!calkit::HaveSpindle(Spindle())) return;
            // After result 1 the window has been filled all the same, and warning 78 goes with it;
            // after 2 nothing on screen has changed.
            const int r = ReceiveCalibration();
            if (r == 0)
                Inform(8);
            else
                Warn(r == 1 ? 78 : 6);
            break;
        }
        case 5:
            close();
            break;
        case 6:
            PickToolTable();
            break;
        default:
            break;
    }
}

// The tool record, the A/D reading and the four words must be read before anything is shown. They
// gather in a local record, so a failure leaves working_ and the controls as they were. A result
// of 1 from the record does not stop the other reads and is passed on to the caller.
int TCToolC::ReceiveCalibration() {
    ToolMcuFileRecord w;
    const int r = mcu_.TransferToolRecord(w.record, 0, false);
    if (r == 2) return 2;
    int16_t ad = 0, zero = 0;
    if (!mcu_.ReadToolAd(ad, zero)) return 2;
    short words[4] = {};
    if (!WinComms || !WinComms->TransferToolCalWords(Spindle(), words, 0)) return 2;
    calkit::SetPair(ui->SpeedButton1, ui->SpeedButton2, words[0] != 0);
    w.overrideRate = words[1];
    w.zeroAllowance = words[2];
    w.calAllowance = words[3];
    working_ = w;
    ExchangeValues(working_, 0);
    return r;
}

// The tool's own record is written only with CheckBox1 ticked, and a failure there stops before
// the four words. When the words fail instead, the tool record has already been written.
bool TCToolC::TransmitCalibration() {
    ExchangeValues(working_, 1);
    if (ui->CheckBox1->isChecked() && mcu_.TransferToolRecord(working_.record, 1, true) != 0)
        return false;
    // The order is the one ReceiveCalibration reads: override on or off, override rate, zero
    // allowance, CAL allowance.
    short words[4] = {short(ui->SpeedButton1->isChecked() ? 1 : 0), working_.overrideRate,
                      working_.zeroAllowance, working_.calAllowance};
    return WinComms && WinComms->TransferToolCalWords(Spindle(), words, 1);
}

// Writes the tool record alone, without the four words, and does nothing unless CheckBox1 is
// ticked.
void TCToolC::Regist() {
    if (!ui->CheckBox1->isChecked()) return;
    const int n = Spindle();
    if (!calkit::HaveSpindle(n)) return;
    ExchangeValues(working_, 1);
    if (mcu_.TransferToolRecord(working_.record, 1, true) == 0)
        Inform(8);
    else
        Warn(6);
    frame_.History(n, "WOH_REGIST");
}

void TCToolC::OpenFile(bool save) {
    // The file goes through a local record that working_ takes over only on success, so Cancel or
    // a failed read leaves the window's values alone.
    ToolMcuFileRecord w;
    if (!calkit::OpenOrSave(
            this, save, "Tool MCU proofread file", "ztm", w,
            [this](ToolMcuFileRecord& r) { ExchangeValues(r, 1); }, toolfiles::ReadToolMcuFile,
            toolfiles::WriteToolMcuFile))
        return;
    working_ = w;
    if (!save) ExchangeValues(working_, 0);
}

// Fills texts only; working_ takes them at the next transmit, registration or save. The table's
// voltages and coefficient are in hundredths, so 250 shows as 2.50, while Full_scale goes straight
// into the torque format.
void TCToolC::PickToolTable() {
    ToolRecord t{};
    if (TDBase::SelectToolTableEntry(&t) != 0) return;
    ui->Tty->setText(CopyText(t.Tool_type_name, sizeof t.Tool_type_name));
    const std::string format = DBase ? DBase->TorqueFormat : std::string("%1.2f");
    ui->Fsc->setText(QString::asprintf(format.c_str(), double(t.Full_scale)));
    ui->Adf->setText(QString::asprintf("%1.2f", t.Full_scale_out * 0.01));
    ui->Cal->setText(QString::asprintf("%1.2f", t.CAL_voltage * 0.01));
    ui->Tco->setText(QString::asprintf("%1.2f", t.TrqCoef * 0.01));
}

void TCToolC::FillFromBackup() {
    const BackupImage* image = ViewedImage();
    if (!image) return;
    const ToolRecord t = BackupFile::ToolSlice(*image);
    // The slice supplies the override and allowance words; the rest of the record stays empty, so
    // the tool's texts come up blank.
    working_ = ToolMcuFileRecord{};
    working_.overrideRate = int16_t(t.Override_rate);
    working_.zeroAllowance = int16_t(t.ZERO_alowance);
    working_.calAllowance = int16_t(t.CAL_alowance);
    calkit::SetPair(ui->SpeedButton1, ui->SpeedButton2, t.OverrideUuseFlag != 0);
    ExchangeValues(working_, 0);
}

void TCToolC::TimerTimer() {
    TFeatureFrame::Poll(timer_, [this] {
        int16_t a = 0, zero = 0;
        if (!mcu_.ReadToolAd(a, zero)) {
            // A failed reading clears the fields, so that an old value is not taken for a live
            // one.
            ui->Mo1->clear();
            ui->Mo2->clear();
            ui->Mo3->clear();
            return;
        }
        const double f = calkit::OverrideFactor(ui->SpeedButton1, ui->Ove);
        ui->Mo1->setText(QString::number(a));
        // Count 0 lies at 1.25 V and count 2047 at 2.5 V.
        ui->Mo2->setText(QString::asprintf("%1.3f", a / 2047.0 * 1.25 + 1.25));
        const double fs = calkit::Number(ui->Fsc->text());
        const double v = calkit::Number(ui->Adf->text());
        const double c = calkit::Number(ui->Tco->text());
        // Full scale belongs to the voltage v, of which the part above 1.25 V is the span. With a
        // = 2047, fs = 100, v = 2.25 and f = 1 the torque is 100 x 1.25 / 1.0 = 125.
        double torque = a / 2047.0 * (fs * 1.25 / (v - 1.25)) * f;
        // V = 1.25 V has no full-scale span: nothing to show but zero.
        if (!std::isfinite(torque)) torque = 0;
        // The coefficient is a percentage that divides this rounded text: 100.00 with a
        // coefficient of 80 becomes 125.00. A coefficient of 0 leaves it as it is.
        QString shown = QString::asprintf("%1.2f", torque);
        // The coefficient corrects the torque as shown.
        if (c != 0) shown = QString::asprintf("%1.2f", numberinput::Double(shown) * 100 / c);
        ui->Mo3->setText(shown);
    });
}

void TCToolC::ErrTimerTimer() {
    TFeatureFrame::Poll(errTimer_, [this] {
        static const char* const kFormats[6] = {"WriteCnt:%d", "WriteErr:%d", "ReceiveErr:%d",
                                                "SyncErr:%d",  "SyncRev:%d",  "MCUErr:%d"};
        for (int i = 0; i < 6; ++i)
            findChild<QLabel*>(QString("StatusPanel%1").arg(i))
                ->setText(
                    QString::asprintf(kFormats[i], WinComms ? WinComms->ToolMcuCounter[i] : 0));
    });
}

void TCToolC::Shutdown() {
    // A window that was not shown has put no unit into the mode and has nothing to undo. The flag
    // is set before the work, so repeated calls from closing and destruction do nothing.
    if (shutDown_ || !Shown()) return;
    shutDown_ = true;
    timer_->stop();
    errTimer_->stop();
    // The timers are stopped first so that no poll comes in between, then a switch still on is
    // turned off, and leaving the tool-link mode comes last.
    if (ui->SpeedButton5->isChecked()) {
        ui->SpeedButton6->setChecked(true);
        SpeedButtonClick(6);
    }
    if (ui->SpeedButton7->isChecked()) {
        ui->SpeedButton8->setChecked(true);
        SpeedButtonClick(8);
    }
    if (linkSpindle_ > 0) calkit::ToolLink(linkSpindle_, false);
    linkSpindle_ = -1;
}
