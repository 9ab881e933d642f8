/*
 * Polls one unit on a timer and copies the state and error text gathered by monitor_ into two
 * panels.
 */
#include "maintenance/ui/TCSTmo.h"

#include "link/TWinComms.h"
#include "maintenance/ui/MonitorKit.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCSTmo.h"

TCSTmo* CSTmo = nullptr;

TCSTmo::TCSTmo(QWidget* owner) : QWidget(owner), ui(new Ui::TCSTmo), frame_(this, "CSTmo") {
    ui->setupUi(this);
    setFixedSize(size());  // the form's own size, also inside the main window's frame
    TFeatureFrame::FillSpindles(ui->Sp, TFeatureFrame::FirstItem::None, true);
    frame_.SetSpindleCombo(ui->Sp);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(300);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
    monitorkit::KeepPollInterval(frame_, timer_);
    if (Language) Language->Translate(this);
    timer_.start();
}

TCSTmo::~TCSTmo() {
    if (CSTmo == this) CSTmo = nullptr;
}

// The unit is read from the list afresh at each poll, so a new choice takes effect with the next
// tick. Without a link the panels keep their last text.
void TCSTmo::TimerTimer() {
    TFeatureFrame::Poll(&timer_, [this] {
        if (!WinComms) return;
        monitor_.Poll(*WinComms, TFeatureFrame::SpindleNumber(ui->Sp));
        ui->Panel1->setText(QString::fromStdString(monitor_.State));
        ui->Panel2->setText(QString::fromStdString(monitor_.Error));
    });
}
