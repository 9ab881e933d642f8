/*
 * Polls one unit's input and output words on a timer, shows them on 64 checkable buttons and, in a
 * non-zero mode, lets the user take over the unit's I/O. A tick reads the unit's mode into Cm,
 * enables the group boxes to match, passes the two words to panel_ and repaints from it, so panel_
 * holds the state and the buttons mirror it. A click runs the other way: panel_ decides, the
 * buttons are repainted, and then the word is written. The mode is set back to 0 before another
 * unit is polled as well as at the end.
 */
#include "maintenance/ui/TCIOmo.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>
#include <algorithm>

#include "link/TWinComms.h"
#include "maintenance/ui/MonitorKit.h"
#include "platform/Home.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "ui_TCIOmo.h"

TCIOmo* CIOmo = nullptr;

TCIOmo::TCIOmo(QWidget* owner, int mode)
    : QWidget(owner), ui(new Ui::TCIOmo), frame_(this, "CIOmo"), mode_(mode) {
    ui->setupUi(this);
    setFixedSize(size());  // the form's own size, also inside the main window's frame
    setProperty("Tag", mode);
    ui->Cm->setVisible(mode != 0);
    ui->Label2->setVisible(mode != 0);
    TFeatureFrame::FillSpindles(ui->Sp, TFeatureFrame::FirstItem::None, true);
    frame_.SetSpindleCombo(ui->Sp);
    // The four boxes: inputs 0-15, outputs 0-15, inputs 16-31, outputs 16-31.
    QGroupBox* boxes[2][2] = {{ui->GroupBox1, ui->GroupBox3}, {ui->GroupBox2, ui->GroupBox4}};
    for (int kind = 0; kind < 2; ++kind) {
        for (int half = 0; half < 2; ++half) {
            auto* grid = new QGridLayout(boxes[kind][half]);
            grid->setSpacing(3);
            for (int k = 0; k < 16; ++k) {
                // The grid fills downwards: k = 9 of the second half is index 25, named Inp26 or
                // Out26, at row 1, column 1 of its box.
                const int index = half * 16 + k;
                auto* b = new QToolButton(boxes[kind][half]);
                b->setObjectName(QString("%1%2").arg(kind == 0 ? "Inp" : "Out").arg(index + 1));
                b->setCheckable(true);
                b->setProperty("Tag", TIoPanel::Tag(index));
                b->setMinimumSize(112, 26);
                b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                grid->addWidget(b, k % 8, k / 8);
                connect(b, &QToolButton::clicked, this,
                        [this, kind, index] { BitClick(kind, index); });
                buttons_[kind][index] = b;
            }
        }
    }
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(300);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
    // activated comes from a user's choice only, so the setCurrentIndex calls in TimerTimer do not
    // write the mode back to the unit.
    connect(ui->Sp, &QComboBox::activated, this, [this] { SpChange(); });
    connect(ui->Cm, &QComboBox::activated, this, [this] { CmChange(); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { frame_.Close(); });
    monitorkit::KeepPollInterval(frame_, timer_);
    if (Language) Language->Translate(this);
    const QString key = mode != 0 ? "OperationCaption" : "MonitorCaption";
    const QString def = mode != 0 ? "I/O operation" : "I/O monitor";
    setWindowTitle(Language ? Language->ReadString("CIOmo", key, def) : def);
}

TCIOmo::~TCIOmo() {
    timer_.stop();
    // Deleted without a close (the main window going, or a test): the unit gets its I/O back.
    if (!released_) releaseIo(unit());
    if (CIOmo == this) CIOmo = nullptr;
}

int TCIOmo::unit() const {
    return TFeatureFrame::SpindleNumber(ui->Sp);
}

void TCIOmo::releaseIo(int u) {
    // The mode is passed in a variable because the same call, with 0 as its last argument, reads
    // the mode into it.
    int zero = 0;
    if (WinComms && u >= 1 && u <= TWinComms::kUnits) WinComms->TransferPcIoMode(u, zero, 1);
}

void TCIOmo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    started_ = true;
    refresh_ = true;
    // When SpChange runs, Sp already holds the new unit, so the one to release has to be
    // remembered here.
    previousUnit_ = unit();
    panel_.LoadNames(home::file("IOlist.zls"));
    paint(0);
    paint(1);
    timer_.start();
}

void TCIOmo::closeEvent(QCloseEvent* e) {
    releaseIo(unit());
    released_ = true;
    QWidget::closeEvent(e);
}

void TCIOmo::paint(int kind) {
    for (int i = 0; i < 32; ++i) {
        const TIoPanel::Button& b = panel_.bits[kind][i];
        QToolButton* w = buttons_[kind][i];
        w->setVisible(b.visible);
        const QString caption = QString::fromStdString(b.caption);
        if (w->text() != caption) w->setText(caption);
        if (w->isChecked() != b.down) {
            const QSignalBlocker block(w);
            w->setChecked(b.down);
        }
        // An unset property also reads as false; without the isValid test a button that starts up
        // would never get its black style.
        if (w->property("shownDown").toBool() != b.down || !w->property("shownDown").isValid()) {
            w->setProperty("shownDown", b.down);
            w->setStyleSheet(b.down ? "color: red; font-weight: bold;" : "color: black;");
        }
    }
}

void TCIOmo::enableBoxes() {
    const int index = ui->Cm->currentIndex();
    // Mode 1 opens the input boxes and mode 2 the output boxes; 0, -1 (no mode known) and the
    // monitor window leave all four disabled.
    const bool inputs = mode_ != 0 && index == 1, outputs = mode_ != 0 && index == 2;
    ui->GroupBox1->setEnabled(inputs);
    ui->GroupBox3->setEnabled(inputs);
    ui->GroupBox2->setEnabled(outputs);
    ui->GroupBox4->setEnabled(outputs);
}

void TCIOmo::TimerTimer() {
    TFeatureFrame::Poll(&timer_, [this] {
        const int u = unit();
        // No unit chosen: nothing is sent; no mode and every bit up.
        if (u == 0 || !WinComms) {
            ui->Cm->setCurrentIndex(-1);
        } else if (!ui->Cm->view()->isVisible()) {
            // Reached only while the list of Cm is closed, so a poll cannot move the choice under
            // the user. A failed read or a mode outside 0 to 2 becomes -1, which also disables Cm
            // below.
            int m = -1;
            if (!WinComms->TransferPcIoMode(u, m, 0) || m < 0 || m > 2) m = -1;
            if (ui->Cm->currentIndex() != m) ui->Cm->setCurrentIndex(m);
        }
        enableBoxes();
        const int index = ui->Cm->currentIndex();
        ui->Cm->setEnabled(index >= 0);
        int bits[2] = {};
        if (index >= 0 && u != 0 && WinComms && WinComms->TransferIoBits(u, bits, 0, 0)) {
            // A word the PC is driving is taken from the unit only on the first good read after
            // refresh_ was set; after that the panel keeps the bits the user has clicked. The
            // other word follows the unit on each tick.
            if (!(index == 1 && !refresh_)) panel_.ShowWord(0, uint32_t(bits[0]));
            if (!(index == 2 && !refresh_)) panel_.ShowWord(1, uint32_t(bits[1]));
            // Cleared only after a good read, so a failed poll leaves the request standing for the
            // next one.
            refresh_ = false;
        } else {
            panel_.AllUp();
        }
        paint(0);
        paint(1);
    });
}

void TCIOmo::SpChange() {
    // The old unit is released before the new one is polled, and previousUnit_ moves on last.
    releaseIo(previousUnit_);
    TimerTimer();
    previousUnit_ = unit();
}

void TCIOmo::CmChange() {
    const int u = unit();
    int index = ui->Cm->currentIndex();
    if (u != 0 && WinComms && index >= 0) WinComms->TransferPcIoMode(u, index, 1);
    // Mode 0 needs no refresh, since both words are then shown on every poll.
    if (index != 0) refresh_ = true;
    enableBoxes();
}

void TCIOmo::BitClick(int kind, int index) {
    uint32_t word = 0;
    const auto r = panel_.Clicked(kind, index, std::max(0, ui->Cm->currentIndex()), word);
    if (r == TIoPanel::Click::Refused && Msge) Msge->ShowWarning(82);
    // The click has already toggled the button, so it is repainted even when nothing is written,
    // to bring it back to what panel_ holds.
    paint(kind);
    const int u = unit();
    if (r != TIoPanel::Click::Write || u == 0 || !WinComms) return;
    // A write carries its word in bits[0] for either kind, and the last argument (1 inputs, 2
    // outputs) tells them apart; a read fills bits[0] with inputs and bits[1] with outputs.
    int bits[2] = {int(word), 0};
    WinComms->TransferIoBits(u, bits, 1, kind == 0 ? 1 : 2);
}
