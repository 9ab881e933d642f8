/*
 * Polls the chosen unit by timer and shows its switches: two numbers in the panels Sw1 and Sw2,
 * and eight bits as ON or OFF in a one-row grid. The timer starts in the constructor, so polling
 * does not wait for the window to be shown.
 */
#include "maintenance/ui/TCDebu4.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "link/TWinComms.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCDebu4.h"

TCDebu4* CDebu4 = nullptr;

TCDebu4::TCDebu4(QWidget* owner)
    : QWidget(owner), ui(new Ui::TCDebu4), frame_(this, "CDebu4"), timer_(new QTimer(this)) {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->SNo);
    frame_.SetSpindleCombo(ui->SNo);
    ui->StringGrid->setHorizontalHeaderLabels({"00", "01", "02", "03", "04", "05", "06", "07"});
    // All eight cells get their items here because SwitchText and TimerTimer use them without a
    // null check.
    for (int c = 0; c < 8; ++c) {
        auto* item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        ui->StringGrid->setItem(0, c, item);
    }
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { frame_.Close(); });
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this,
            [this] { TFeatureFrame::Poll(timer_, [this] { TimerTimer(); }); });
    timer_->start();
    if (Language) Language->Translate(this);
}

TCDebu4::~TCDebu4() {
    if (CDebu4 == this) CDebu4 = nullptr;
}

int TCDebu4::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->SNo);
}

QString TCDebu4::SwitchText(int column) const {
    return ui->StringGrid->item(0, column)->text();
}

void TCDebu4::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only an empty first cell is filled, so a state already read stays.
    if (SwitchText(0).isEmpty()) ui->StringGrid->item(0, 0)->setText("OFF");
}

void TCDebu4::TimerTimer() {
    const int unit = Unit();
    // The texts of the last reading remain in this case.
    if (unit < 1) return;  // no unit chosen: nothing is read
    int sw[3] = {};
    const bool ok = WinComms && WinComms->ReadRotarySwitch(unit, sw);
    ui->Sw1->setText(ok ? QString::number(sw[0]) : QString());
    ui->Sw2->setText(ok ? QString::number(sw[1]) : QString());
    // Bit c of the third value belongs to column c: a value of 5 shows ON under 00 and 02 and OFF
    // under the rest.
    for (int c = 0; c < 8; ++c)
        ui->StringGrid->item(0, c)->setText(ok ? ((sw[2] >> c) & 1 ? "ON" : "OFF") : QString());
}
