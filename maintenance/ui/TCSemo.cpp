/*
 * Records and displays the serial traffic of one unit. Pressing the monitor button starts the
 * recording in the unit and then the timer; each tick fetches from the ticked rings, cuts a
 * message, stores it in monitor_ and appends it to the text box. The text box holds one paragraph
 * per stored message in the same order, so both are cleared and trimmed together. The unit and
 * channel choices stay locked from start to stop, because fetching and stopping read the unit from
 * the list again.
 */
#include "maintenance/ui/TCSemo.h"

#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>

#include "link/TWinComms.h"
#include "maintenance/ui/TCSemoS.h"
#include "platform/IniFile.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCSemo.h"

TCSemo* CSemo = nullptr;

namespace {
// Finds the buttons by name, such as Df_item0, Df_item1, and stops at the first missing number, so
// the numbering must have no gaps. Returns -1 when no button is checked.
int checkedItem(QWidget* group) {
    for (int i = 0;; ++i) {
        auto* r =
            group->findChild<QRadioButton*>(QString("%1_item%2").arg(group->objectName()).arg(i));
        if (!r) return -1;
        if (r->isChecked()) return i;
    }
}
void checkItem(QWidget* group, int index) {
    auto* r =
        group->findChild<QRadioButton*>(QString("%1_item%2").arg(group->objectName()).arg(index));
    if (r) r->setChecked(true);
}
}  // namespace

TCSemo::TCSemo(QWidget* owner) : QWidget(owner), ui(new Ui::TCSemo), frame_(this, "CSemo") {
    ui->setupUi(this);
    setFixedSize(size());  // the form's own size, also inside the main window's frame
    TFeatureFrame::FillSpindles(ui->Sp);
    frame_.SetSpindleCombo(ui->Sp);
    ui->RichEdit->clear();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButtonClick(); });
    // The clicked signal comes from the user only, so restoring the saved form with setChecked
    // does not redraw the text.
    for (int i = 0; i < 2; ++i)
        if (auto* r = ui->Df->findChild<QRadioButton*>(QString("Df_item%1").arg(i)))
            connect(r, &QRadioButton::clicked, this, [this] { RadioGroupClick(); });
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    frame_.OwnSettings = [this](IniFile& ini, int m) {
        const std::string s = "CSemo";
        if (m == 0) {
            checkItem(ui->Ch, ini.readInteger(s, "ObjectChannel", 0));
            ui->RbI->setChecked(ini.readBool(s, "ReferenceINBuffer", false));
            ui->RbO->setChecked(ini.readBool(s, "ReferenceOUTBuffer", false));
            checkItem(ui->Df, ini.readInteger(s, "DisplayForm", 0));
            TSerialMonitor::LoadCodes(ini, s, codes_);
            BitBtnClick(0);  // an opening starts with an empty history
        } else {
            ini.writeInteger(s, "ObjectChannel", checkedItem(ui->Ch));
            ini.writeBool(s, "ReferenceINBuffer", ui->RbI->isChecked());
            ini.writeBool(s, "ReferenceOUTBuffer", ui->RbO->isChecked());
            ini.writeInteger(s, "DisplayForm", checkedItem(ui->Df));
            TSerialMonitor::SaveCodes(ini, s, codes_);
        }
    };
    if (Language) Language->Translate(this);
}

TCSemo::~TCSemo() {
    if (CSemo == this) CSemo = nullptr;
}

QTextEdit* TCSemo::Edit() const {
    return ui->RichEdit;
}

bool TCSemo::hex() const {
    return checkedItem(ui->Df) == 1;
}

void TCSemo::SpeedButtonClick() {
    const int u = TFeatureFrame::SpindleNumber(ui->Sp);
    if (ui->SpeedButton1->isChecked()) {
        unsigned out = 0;
        // Items count from 0 and ports from 1: item 1 gives port 2, and no checked item (-1) is
        // raised to 0 and gives port 1.
        const int port = std::max(0, checkedItem(ui->Ch)) + 1;
        if (u == 0 || !WinComms || WinComms->ReadSerialMonitor(u, 0, nullptr, out, port) != 1) {
            if (Msge) Msge->ShowWarning(6);
            // setChecked emits no clicked signal, so releasing the button here does not run the
            // stop branch.
            ui->SpeedButton1->setChecked(false);
            return;
        }
        position_[0] = position_[1] = 0;
        ui->Sp->setEnabled(false);
        ui->Ch->setEnabled(false);
        timer_.start();
        return;
    }
    timer_.stop();
    unsigned out = 0;
    if (u != 0 && WinComms) WinComms->ReadSerialMonitor(u, 3, nullptr, out, 0);
    ui->Sp->setEnabled(true);
    ui->Ch->setEnabled(true);
}

void TCSemo::fetch(int ring) {
    const int u = TFeatureFrame::SpindleNumber(ui->Sp);
    if (u == 0 || !WinComms) return;
    char bytes[257];
    unsigned write = 0;
    // The second argument selects the action: 0 starts, 1 and 2 fetch the IN and OUT ring, 3
    // stops. Ring 0 therefore asks with 1 and passes its own read position.
    const int n = WinComms->ReadSerialMonitor(u, ring + 1, bytes, write, position_[ring]);
    if (n <= 0) return;  // nothing new, or a failed fetch that keeps the read position
    position_[ring] = int(write);
    const auto message =
        TSerialMonitor::CutMessage(reinterpret_cast<const uint8_t*>(bytes), size_t(n), codes_);
    if (monitor_.Store(message, ring)) {
        // Store returned true, so the oldest line has to go as well. Selecting up to the start of
        // the next block takes the paragraph break along and leaves no empty line at the top.
        QTextCursor c(ui->RichEdit->document()->firstBlock());
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    show(monitor_.Entries().back());
}

void TCSemo::show(const SerialEntry& e) {
    const QString prefix = (e.direction == 0 ? ui->RbI : ui->RbO)->text();
    const QString line =
        QString::fromStdString(TSerialMonitor::Line(e, prefix.toStdString(), hex()));
    QTextCursor c(ui->RichEdit->document());
    c.movePosition(QTextCursor::End);
    if (!ui->RichEdit->document()->isEmpty()) c.insertBlock();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(e.direction == 0 ? Qt::blue : Qt::darkGreen);
    c.insertText(prefix + ":", bold);
    // The formatted line begins with the prefix and one separator, which are already written in
    // bold; only the rest is added in the plain format.
    c.insertText(line.mid(prefix.size() + 1), QTextCharFormat());
}

void TCSemo::TimerTimer() {
    TFeatureFrame::Poll(&timer_, [this] {
        if (ui->RbI->isChecked()) fetch(0);
        if (ui->RbO->isChecked()) fetch(1);
    });
}

void TCSemo::RadioGroupClick() {
    ui->RichEdit->clear();
    for (const SerialEntry& e : monitor_.Entries()) show(e);
}

void TCSemo::BitBtnClick(int tag) {
    switch (tag) {
        case 0:
            monitor_.Clear();
            ui->RichEdit->clear();
            break;
        case 1: {
            TCSemoS dialog(&codes_, this);
            dialog.exec();
            break;
        }
        case 2:
            frame_.Close();
            break;
        default:
            break;
    }
}
