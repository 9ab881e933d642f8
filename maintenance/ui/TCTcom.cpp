/*
 * Drives a unit's communication test through one link call, TransferCommTest, whose last argument
 * selects the action: 0 start, 1 stop, 2 read the counts, 3 reset them. The start button's checked
 * state is the record of whether a test runs; the timer only refreshes the display. Closing relies
 * on that state to decide whether a stop must still be sent.
 */
#include "maintenance/ui/TCTcom.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include "link/TWinComms.h"
#include "maintenance/ui/TCOFmt.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowLife.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCTcom.h"

TCTcom* CTcom = nullptr;

TCTcom::TCTcom(QWidget* owner)
    : QWidget(owner), ui(new Ui::TCTcom), frame_(this, "CTcom"), timer_(new QTimer(this)) {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp);
    frame_.SetSpindleCombo(ui->Sp);
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this,
            [this] { TFeatureFrame::Poll(timer_, [this] { TimerTimer(); }); });
    connect(ui->SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButtonClick(true); });
    connect(ui->SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButtonClick(false); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { Reset(); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { OpenSetting(); });
    connect(ui->BitBtn3, &QPushButton::clicked, this, [this] {
        // Polls already waiting are handled before the window closes. The start button stays
        // checked, so closeEvent still sends the stop code.
        timer_->stop();
        QCoreApplication::processEvents();
        frame_.Close();
    });
    if (Language) Language->Translate(this);
}

TCTcom::~TCTcom() {
    if (CTcom == this) CTcom = nullptr;
}

int TCTcom::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->Sp);
}

bool TCTcom::Running() const {
    return ui->SpeedButton1->isChecked();
}

void TCTcom::SpeedButtonClick(bool start) {
    (start ? ui->SpeedButton1 : ui->SpeedButton2)->setChecked(true);
    if (start)
        timer_->start();
    else
        timer_->stop();
    // The port settings cannot be opened from here while the test runs.
    ui->BitBtn2->setEnabled(!start);
    const int unit = Unit();
    if (unit < 1 || !WinComms) return;
    short words[2] = {short(TWindowKit::RadioIndex(ui->Rg1)), 0};
    WinComms->TransferCommTest(unit, words, start ? 0 : 1);
}

void TCTcom::TimerTimer() {
    const int unit = Unit();
    if (unit < 1) return;
    short counts[2] = {};
    if (WinComms && WinComms->TransferCommTest(unit, counts, 2)) {
        // The counts arrive as signed words and are shown unsigned: 40000 arrives as -25536 and is
        // shown as 40000 again.
        ui->LCnt->setText(QString::number(uint16_t(counts[0])));
        ui->ECnt->setText(QString::number(uint16_t(counts[1])));
    } else {
        // A failed read empties the fields, so old counts are not taken for current ones.
        ui->LCnt->clear();
        ui->ECnt->clear();
    }
}

void TCTcom::Reset() {
    const int unit = Unit();
    short zero[2] = {0, 0};
    if (unit >= 1 && WinComms) WinComms->TransferCommTest(unit, zero, 3);
    ui->LCnt->setText("0");
    ui->ECnt->setText("0");
}

void TCTcom::OpenSetting() {
    // Only a settings window created here is remembered in setting_. One that already existed is
    // just shown, and closing this window leaves it open.
    if (!COFmt) {
        COFmt = new TCOFmt(this);
        setting_ = COFmt;
        TWindowLife::Own(this, COFmt);
    }
    TFeatureFrame::ShowChild(COFmt);
}

void TCTcom::closeEvent(QCloseEvent* e) {
    if (Running()) SpeedButtonClick(false);
    // The port settings window this one opened goes with it.
    // (Shown as a child of the main window, its parent is its frame, not this window.)
    if (setting_) TFormPosition::Close(setting_);
    QWidget::closeEvent(e);
}
