/*
 * Shows the PC's clock, refreshed by a timer each second, beside a unit's clock, which is read
 * only on request. Receive, a new choice in the list and a successful transmit all end in
 * showControllerClock, which fills or empties the unit's panels. The flag started_ holds back
 * reads until the window is first shown.
 */
#include "maintenance/ui/TADate.h"

#include <QLabel>
#include <QTimer>

#include "link/TWinComms.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TADate.h"

TADate* ADate = nullptr;

namespace {

// A null p empties the six labels, which tells an unknown time from a real zero such as minute 0.
void ShowParts(QLabel* const panels[6], const datetime::Parts* p) {
    const int v[6] = {p ? p->year : 0, p ? p->month : 0,  p ? p->day : 0,
                      p ? p->hour : 0, p ? p->minute : 0, p ? p->second : 0};
    for (int i = 0; i < 6; ++i) panels[i]->setText(p ? QString::number(v[i]) : QString());
}

}  // namespace

TADate::TADate(QWidget* owner)
    : QWidget(owner), ui(new Ui::TADate), frame_(this, "ADate"), timer_(new QTimer(this)) {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp, TFeatureFrame::FirstItem::All, true);
    // 255 marks "ALL": showControllerClock tests for it and skips the read, while transmit passes
    // it on to TransferClock.
    ui->Sp->setItemData(0, 255);
    // The last choice is written but never read back: the window starts on "ALL".
    frame_.OwnSettings = [this](IniFile& ini, int mode) {
        if (mode == 1) ini.writeInteger("ADate", "SpindleNo", ui->Sp->currentIndex());
    };
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    connect(ui->Sp, &QComboBox::currentIndexChanged, this, [this] {
        if (started_) receive();
    });
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this,
            [this] { TFeatureFrame::Poll(timer_, [this] { TimerTimer(); }); });
    timer_->start();
    if (Language) Language->Translate(this);
}

TADate::~TADate() {
    // The global is cleared only while it still names this window, so a newer one stays reachable.
    if (ADate == this) ADate = nullptr;
}

int TADate::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->Sp);
}

void TADate::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    ui->Sp->setCurrentIndex(0);
    // Set after the index, so that the change above does not already receive; the call below does
    // it once.
    started_ = true;
    ui->BitBtn2->setFocus();
    receive();
    TimerTimer();
}

void TADate::TimerTimer() {
    const datetime::Parts p = datetime::decode(datetime::now());
    QLabel* const panels[6] = {ui->Pyy, ui->Pmm, ui->Pdd, ui->Phh, ui->Pnn, ui->Pss};
    ShowParts(panels, &p);
}

void TADate::showControllerClock() {
    QLabel* const panels[6] = {ui->Myy, ui->Mmm, ui->Mdd, ui->Mhh, ui->Mnn, ui->Mss};
    double t = 0;
    const int unit = Unit();
    // The last argument 0 fetches the clock into t; transmit passes 1 to set it.
    if (unit != 255 && WinComms && WinComms->TransferClock(unit, t, 0)) {
        const datetime::Parts p = datetime::decode(t);
        ShowParts(panels, &p);
    } else {
        // After a failed read the panels are emptied, so an earlier time is not taken for the
        // present one.
        ShowParts(panels, nullptr);
    }
}

void TADate::receive() {
    if (Unit() == 0) {
        if (Msge) Msge->ShowWarning(25);
        return;
    }
    showControllerClock();
}

void TADate::transmit() {
    const int unit = Unit();
    if (unit == 0) {
        if (Msge) Msge->ShowWarning(25);
        return;
    }
    // Taken afresh at the click, as the time in the panels can be a second old.
    double now = datetime::now();
    const bool ok = WinComms && WinComms->TransferClock(unit, now, 1);
    // Reads the clock back to show what the unit now holds; with "ALL" it just empties the panels.
    if (ok) showControllerClock();
    if (Msge) ok ? Msge->ShowInformation(10) : Msge->ShowWarning(6);
    // Called after a failed transfer too, but not when no unit was chosen.
    frame_.History(unit);
}

void TADate::BitBtnClick(int tag) {
    if (tag == 0) {
        receive();
        // "ALL" sets every unit's clock but reads none: the empty panels are explained.
        if (Unit() == 255 && Msge) Msge->ShowInformation(kAllNotReadMessage);
    }
    if (tag == 1) transmit();
    if (tag == 2) frame_.Close();
}
