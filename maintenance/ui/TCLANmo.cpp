/*
 * Starts and stops a unit's traffic recording, fetches the recorded bytes and puts them as text
 * lines on top of the display, newest first. SpeedButton1 records and polls once a second, while
 * SpeedButton2 records without the timer; while one is down the other and Sp are disabled, so
 * start and stop go to the same unit. Timed and single fetches share fetch, which has the bytes
 * cut into lines, and putOnTop, which inserts them. display_ counts what the text edit holds and
 * must be filled and cleared together with it.
 */
#include "maintenance/ui/TCLANmo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>

#include "link/TWinComms.h"
#include "maintenance/ui/MonitorKit.h"
#include "platform/IniFile.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCLANmo.h"

TCLANmo* CLANmo = nullptr;

TCLANmo::TCLANmo(QWidget* owner)
    : QWidget(owner), ui(new Ui::TCLANmo), frame_(this, "CLANmo"), buffer_(16385) {
    ui->setupUi(this);
    setFixedSize(size());  // the form's own size, also inside the main window's frame
    TFeatureFrame::FillSpindles(ui->Sp);
    frame_.SetSpindleCombo(ui->Sp);
    ui->RichEdit->clear();
    count_ = monitorkit::AddStatusPanel(ui->StatusBar, 50);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButtonClick(1); });
    connect(ui->SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButtonClick(2); });
    connect(ui->CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        ui->RichEdit->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    // With m = 0 the two options are loaded, otherwise they are saved. Loading sets CheckBox1,
    // whose toggled signal then also changes the wrap mode.
    frame_.OwnSettings = [this](IniFile& ini, int m) {
        if (m == 0) {
            ui->CheckBox1->setChecked(ini.readBool("CLANmo", "WordWrap", false));
            ui->CheckBox2->setChecked(ini.readBool("CLANmo", "Plastic", false));
        } else {
            ini.writeBool("CLANmo", "WordWrap", ui->CheckBox1->isChecked());
            ini.writeBool("CLANmo", "Plastic", ui->CheckBox2->isChecked());
        }
    };
    if (Language) Language->Translate(this);
    // Cleared after the translation, so the count starts blank whatever text the label had been
    // given.
    count_->clear();
}

TCLANmo::~TCLANmo() {
    if (CLANmo == this) CLANmo = nullptr;
}

QPlainTextEdit* TCLANmo::Edit() const {
    return ui->RichEdit;
}

QString TCLANmo::CountText() const {
    return count_->text();
}

void TCLANmo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    started_ = true;
    const int u = TFeatureFrame::SpindleNumber(ui->Sp);
    // Command 5 asks whether the unit is already recording, and a first byte of 1 means yes.
    // setChecked raises no clicked signal, so showing the button as down does not send another
    // start.
    if (u != 0 && WinComms && WinComms->ReadLanMonitor(u, 5, buffer_.data()) == 0)
        ui->SpeedButton2->setChecked(buffer_[0] == 1);
    ui->SpeedButton1->setEnabled(!ui->SpeedButton2->isChecked());
    ui->Sp->setEnabled(!ui->SpeedButton2->isChecked());
    // Set here as well because toggled stays silent when the loaded option equals the box's
    // present state.
    ui->RichEdit->setLineWrapMode(ui->CheckBox1->isChecked() ? QPlainTextEdit::WidgetWidth
                                                             : QPlainTextEdit::NoWrap);
}

// A button has already changed state when its click arrives, so isChecked tells what is wanted
// now: down sends command 0 (start), up sends command 2 (stop).
void TCLANmo::SpeedButtonClick(int button) {
    const int u = TFeatureFrame::SpindleNumber(ui->Sp);
    const bool comms = u != 0 && WinComms;
    if (button == 2) {
        if (ui->SpeedButton2->isChecked()) {
            ui->Sp->setEnabled(false);
            if (comms) WinComms->ReadLanMonitor(u, 0, buffer_.data());
        } else {
            if (comms) WinComms->ReadLanMonitor(u, 2, buffer_.data());
            ui->Sp->setEnabled(true);
        }
        ui->SpeedButton1->setEnabled(!ui->SpeedButton2->isChecked());
        return;
    }
    if (ui->SpeedButton1->isChecked()) {
        // With no unit or a failed start the button is released again and the timer stays off; the
        // last line of the method then leaves SpeedButton2 enabled.
        if (!comms || WinComms->ReadLanMonitor(u, 0, buffer_.data()) != 0) {
            if (Msge) Msge->ShowWarning(6);
            ui->SpeedButton1->setChecked(false);
        } else {
            ui->Sp->setEnabled(false);
            timer_.start();
        }
    } else {
        if (comms) WinComms->ReadLanMonitor(u, 2, buffer_.data());
        ui->Sp->setEnabled(true);
        timer_.stop();
        count_->clear();
    }
    ui->SpeedButton2->setEnabled(!ui->SpeedButton1->isChecked());
}

void TCLANmo::putOnTop(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // One insertion for the whole fetch: the last line ends up first.
    QString text;
    size_t drop = 0;
    // Walks backwards, so lines A, B, C of one fetch become C, B, A from the top.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (!text.isEmpty()) text += '\n';
        text += QString::fromLatin1(it->data(), int(it->size()));
    }
    // Lines are counted in order of arrival, and each call adds the number of old lines that must
    // go to stay within the bound.
    for (const std::string& l : lines) drop += display_.AddOnTop(l.size());
    QTextDocument* doc = ui->RichEdit->document();
    const bool empty = doc->isEmpty();
    QTextCursor c(doc);
    // Insertion and removal form one edit, so the document is updated once for both.
    c.beginEditBlock();
    c.movePosition(QTextCursor::Start);
    // In an empty document a closing line end would leave a blank extra line at the bottom that
    // display_ does not count.
    c.insertText(empty ? text : text + '\n');
    if (drop > 0) {
        // Keep within the bound: the oldest lines go from the bottom.
        QTextBlock first = doc->lastBlock();
        // Starts at 1 because the last block is already one line: drop = 3 steps back twice, to
        // the third line from the end.
        for (size_t i = 1; i < drop && first.previous().isValid(); ++i) first = first.previous();
        QTextCursor d(first);
        d.movePosition(QTextCursor::PreviousCharacter);  // the line end before the oldest lines
        d.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        d.removeSelectedText();
    }
    c.endEditBlock();
}

void TCLANmo::fetch(int mode) {
    const int u = TFeatureFrame::SpindleNumber(ui->Sp);
    if (u == 0 || !WinComms) return;
    const int n = WinComms->ReadLanMonitor(u, mode, buffer_.data());
    // Without new bytes, or after a failure, both the text and the last count stay as they are.
    if (n <= 0) return;
    const auto lines = TLanMonitor::FetchLines(reinterpret_cast<const uint8_t*>(buffer_.data()),
                                               size_t(n), ui->CheckBox2->isChecked());
    putOnTop(lines);
    // The size of this fetch, not a running total.
    count_->setText(QString::number(n));
}

void TCLANmo::TimerTimer() {
    TFeatureFrame::Poll(&timer_, [this] { fetch(1); });
}

void TCLANmo::BitBtnClick(int tag) {
    switch (tag) {
        case 0:
            fetch(6);
            break;
        case 1:
            ui->RichEdit->clear();
            // The counts go with the text; otherwise later fetches would drop lines for text that
            // is no longer there.
            display_.Clear();
            break;
        case 2:
            frame_.Close();
            break;
        default:
            break;
    }
}
