#include "maintenance/ui/TCADmo.h"

#include <QLabel>
#include <QStatusBar>
#include <algorithm>

#include "link/TWinComms.h"
#include "maintenance/TStatusMonitor.h"
#include "platform/IniFile.h"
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
    state_ = new QLabel(ui->StatusBar);
    state_->setObjectName("StatusPanel0");
    state_->setProperty("panelIndex", 0);
    state_->setFixedWidth(70);
    state_->setAlignment(Qt::AlignCenter);
    ui->StatusBar->addWidget(state_);
    ui->StatusBar->addWidget(new QLabel(ui->StatusBar), 1);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(ui->BitBtn9, &QPushButton::clicked, this, [this] { frame_.Close(); });
    frame_.OwnSettings = [this](IniFile& ini, int m) {
        if (m == 0)
            timer_.setInterval(std::max(1, ini.readInteger("CADmo", "TimerInterval", 300)));
        else
            ini.writeInteger("CADmo", "TimerInterval", timer_.interval());
    };
    if (Language) Language->Translate(this);
    timer_.start();  // running from creation
}

TCADmo::~TCADmo() {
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
