/*
 * Polls one unit every half second and copies a single motor monitor record into the labels and
 * the status bar. The timer drives TimerTimer, which takes the unit afresh from the combo box at
 * each poll, so a new choice takes effect at the next tick without a restart.
 */
#include "maintenance/ui/TCADmo.h"

#include <QLabel>

#include "link/TWinComms.h"
#include "maintenance/TStatusMonitor.h"
#include "maintenance/ui/MonitorKit.h"
#include "shell/ui/TLanguage.h"
#include "tools/ui/ToolTexts.h"
#include "ui_TCADmo.h"

TCADmo* CADmo = nullptr;

TCADmo::TCADmo(QWidget* owner) : QWidget(owner), ui(new Ui::TCADmo), frame_(this, "CADmo") {
    ui->setupUi(this);
    setFixedSize(size());  // the form's own size, also inside the main window's frame
    TFeatureFrame::FillSpindles(ui->SNo, TFeatureFrame::FirstItem::None, true);
    frame_.SetSpindleCombo(ui->SNo);
    frame_.SetEscapeCloses(true);
    // The panel must exist before the timer starts, because TimerTimer and StateText use state_
    // without a null check.
    state_ = monitorkit::AddStatusPanel(ui->StatusBar, 70);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(ui->BitBtn9, &QPushButton::clicked, this, [this] { frame_.Close(); });
    monitorkit::KeepPollInterval(frame_, timer_);
    if (Language) Language->Translate(this);
    timer_.start();  // running from creation
}

TCADmo::~TCADmo() {
    // The global is cleared only while it still names this window, so destroying an older one
    // cannot drop a newer one.
    if (CADmo == this) CADmo = nullptr;
}

QString TCADmo::StateText() const {
    return state_->text();
}

void TCADmo::TimerTimer() {
    TFeatureFrame::Poll(&timer_, [this] {
        const int u = TFeatureFrame::SpindleNumber(ui->SNo);
        if (u == 0 || !WinComms) {
            state_->clear();  // nothing chosen: nothing sent
            return;
        }
        MotorMonitorRecord r;
        // State 3 stands unless the read succeeds. After a failed read the status bar shows the
        // text for 3 while the labels keep the last good figures.
        int state = 3;
        if (WinComms->ReadMotorMonitor(u, r, false)) {
            ui->Loa->setText(tooltext::Torque(r.values.torque));
            ui->Spd->setText(tooltext::Speed(r.outputSpeed));
            ui->Str->setText(tooltext::Angle(r.outputAngle));
            ui->Cur->setText(QString::asprintf("%1.2f", double(r.values.current)));
            ui->Vol->setText(QString::asprintf("%1.2f", double(r.voltage372)));
            ui->Ten->setText(QString::asprintf("%1.1f", double(r.values.temperature)));
            ui->The->setText(QString::asprintf("%1.0f", double(r.counter296)));
            state = r.statusKind;
        }
        state_->setText(TStatusMonitor::StateText(state));
    });
}
