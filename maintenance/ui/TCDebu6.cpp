/*
 * Samples a unit's voltage while the "Start" button is down and shows the current, lowest and
 * highest value. Each reading goes through sampler_, which averages it and keeps the two extremes;
 * the panels only show its results. The timer runs only between start and stop, and Poll restarts
 * it after a reading.
 */
#include "maintenance/ui/TCDebu6.h"

#include <QLabel>
#include <algorithm>

#include "link/TWinComms.h"
#include "platform/IniFile.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCDebu6.h"

TCDebu6* CDebu6 = nullptr;

TCDebu6::TCDebu6(QWidget* owner) : QWidget(owner), ui(new Ui::TCDebu6), frame_(this, "CDebu6") {
    ui->setupUi(this);
    setFixedSize(size());  // the form's own size, also inside the main window's frame
    TFeatureFrame::FillSpindles(ui->Sp);
    frame_.SetSpindleCombo(ui->Sp);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(220);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButtonClick(); });
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    frame_.OwnSettings = [this](IniFile& ini, int m) {
        if (m == 0) {
            // A stored index outside the list leaves the box without a choice, which TimerTimer
            // treats as index 0.
            const int i = ini.readInteger("CDebu6", "MovingAverageIndex", 0);
            ui->Ave->setCurrentIndex(i >= 0 && i < ui->Ave->count() ? i : -1);
        } else {
            ini.writeInteger("CDebu6", "MovingAverageIndex", ui->Ave->currentIndex());
        }
    };
    if (Language) Language->Translate(this);
    frame_.Settings(0);  // this window loads its settings at once
    // The panels start empty and stay so until the first successful reading.
    ui->Mon->clear();
    ui->Min->clear();
    ui->Max->clear();
}

TCDebu6::~TCDebu6() {
    if (CDebu6 == this) CDebu6 = nullptr;
}

QString TCDebu6::Text(const char* panel) const {
    auto* l = findChild<QLabel*>(panel);
    return l ? l->text() : QString();
}

void TCDebu6::SpeedButtonClick() {
    if (ui->SpeedButton1->isChecked()) {
        sampler_.Start();
        // The unit box is locked while sampling, so the average and the extremes come from one
        // unit.
        ui->Sp->setEnabled(false);
        // The first reading is taken at once, and its Poll sets the timer going for the next ones.
        TimerTimer();
        return;
    }
    timer_.stop();
    ui->Sp->setEnabled(true);
}

void TCDebu6::TimerTimer() {
    TFeatureFrame::Poll(&timer_, [this] {
        const int u = TFeatureFrame::SpindleNumber(ui->Sp);
        double volts = 0;
        // Without a reading only the current value is emptied; the lowest and highest stay, and
        // the sampler gets no value.
        if (u == 0 || !WinComms || !WinComms->ReadVoltage(u, volts)) {
            ui->Mon->clear();
            return;
        }
        const double v = sampler_.Add(volts, std::max(0, ui->Ave->currentIndex()));
        ui->Mon->setText(QString::asprintf("%1.2f", v));
        ui->Min->setText(QString::asprintf("%1.2f", sampler_.Min));
        ui->Max->setText(QString::asprintf("%1.2f", sampler_.Max));
    });
    // Poll starts the timer again; only while "Start" is down.
    if (!ui->SpeedButton1->isChecked()) timer_.stop();
}

void TCDebu6::BitBtnClick(int tag) {
    // The panel shows the reset at the next successful reading, as only TimerTimer writes it.
    if (tag == 0) sampler_.ResetMin();
    if (tag == 1) sampler_.ResetMax();
    if (tag == 2) frame_.Close();
}
