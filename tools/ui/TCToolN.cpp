/*
 * Shows a spindle's torque live and reads or writes its override through a ToolProofreadRecord.
 * The third argument of TransferToolProofread picks the exchange: 3 for the live torque, 1 to
 * receive, 4 to transmit. The speed buttons start and stop the polling timer, which is idle after
 * construction, and each exchange takes the spindle selected at that moment.
 */
#include "tools/ui/TCToolN.h"

#include <QTimer>

#include "link/TWinComms.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "tools/ui/CalibrationKit.h"
#include "ui_TCToolN.h"

TCToolN* CToolN = nullptr;

TCToolN::TCToolN(int spindle, QWidget* owner)
    : QDialog(owner), ui(new Ui::TCToolN), frame_(this, "CToolN"), timer_(new QTimer(this)) {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->SNo);
    // Spindles 1 to 32 map to indexes 0 to 31; any other number leaves nothing selected.
    ui->SNo->setCurrentIndex(spindle >= 1 && spindle <= 32 ? spindle - 1 : -1);
    ui->GroupBox3->setVisible(false);  // auto zero has no function here
    if (Language) Language->Translate(this);
    calkit::ConnectTagged(
        this, [this](int t) { SpeedButtonClick(t); }, [this](int t) { BitBtnClick(t); });
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
}

TCToolN::~TCToolN() {
    if (CToolN == this) CToolN = nullptr;
}

int TCToolN::Spindle() const {
    return TFeatureFrame::SpindleNumber(ui->SNo);
}

void TCToolN::SpeedButtonClick(int tag) {
    if (tag == 0) timer_->start();
    if (tag == 1) timer_->stop();
}

void TCToolN::TimerTimer() {
    TFeatureFrame::Poll(timer_, [this] {
        ToolProofreadRecord r;
        const int n = Spindle();
        // A missing link, no spindle or a failed transfer leaves the last torque on display.
        if (!WinComms || n < 1 || !WinComms->TransferToolProofread(n, r, 3, false)) return;
        const double f = calkit::OverrideFactor(ui->SpeedButton3, ui->Ove);
        ui->Trq->setText(QString::asprintf("%1.2f", r.torque * f));
    });
}

void TCToolN::BitBtnClick(int tag) {
    const int n = Spindle();
    // Closing comes before the spindle check, so it works with nothing selected.
    if (tag == 2) {
        close();
        return;
    }
    if (!calkit::HaveSpindle(n)) return;
    if (tag == 1) {
        ToolProofreadRecord r;
        if (!WinComms || !WinComms->TransferToolProofread(n, r, 1, false)) {
            if (Msge) Msge->ShowWarning(6);
            return;
        }
        // The unit counts in tenths: 1005 shows as "100.5".
        ui->Ove->setText(QString::asprintf("%1.1f", r.overrideRate * 0.1));
        calkit::SetPair(ui->SpeedButton3, ui->SpeedButton4, r.overrideUse != 0);
        if (Msge) Msge->ShowInformation(8);
        return;
    }
    if (tag != 0) return;
    // A typed text that is no number, or a value the unit's word cannot hold, sends nothing.
    bool ok = false;
    const double o = calkit::Number(ui->Ove->text(), &ok);
    // The reverse scaling, 100.5 to 1005. The 16-bit word limits the entry to -3276.8 to 3276.7,
    // and the range check must precede the narrowing below.
    const int32_t rate = calkit::ScaledBefore(o, 10);
    if (!ok || rate < INT16_MIN || rate > INT16_MAX) {
        if (Msge) Msge->ShowWarning(241);
        return;
    }
    if (!TFeatureFrame::Confirm(2, false)) return;
    ToolProofreadRecord r;
    r.overrideRate = int16_t(rate);
    r.overrideUse = ui->SpeedButton3->isChecked() ? 1 : 0;
    frame_.Report(WinComms && WinComms->TransferToolProofread(n, r, 4, false), n);
}
