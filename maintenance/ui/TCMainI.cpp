/*
 * Moves a unit's maintenance data between the window and the link, one page at a time. For the
 * general page, Fields and ShowFields copy between the widgets and MainInfoFields, and TMainInfo
 * converts that to and from the unit's record; for the memo page, the text travels as lines.
 * BitBtnClick reads the current page and passes it to TransmitInformation or ReceiveInformation,
 * where 1 means the memo and any other value the general page. Those two only return success or
 * failure; the result message of a receive is shown by BitBtnClick.
 */
#include "maintenance/ui/TCMainI.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <cstring>

#include "link/TWinComms.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWaitScope.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCMainI.h"

TCMainI* CMainI = nullptr;

namespace {

// By the edit's Tag; entries 1, 3 and 5 belong to no field. The title is the named label's.
const FKEYRANGE kRanges[] = {
    TAKeyN::Range(0, 99, 0, "HVerL"),      TAKeyN::Range(0, 99, 0, ""),
    TAKeyN::Range(0, 99999, 0, "TuubL"),   TAKeyN::Range(0, 99999, 0, ""),
    TAKeyN::Range(0, 9999999, 0, "RuubL"), TAKeyN::Range(0, 99999, 0, ""),
    TAKeyN::Range(0, 99999, 0, "RfanL"),   TAKeyN::Range(0, 99999, 0, "ClokL"),
};

// QDateEdit ignores an invalid QDate, so for numbers that form no date the edit keeps the date it
// showed before.
void SetDate(QDateEdit* e, const int ymd[3]) {
    e->setDate(QDate(ymd[0], ymd[1], ymd[2]));
}

void GetDate(const QDateEdit* e, int ymd[3]) {
    const QDate d = e->date();
    ymd[0] = d.year();
    ymd[1] = d.month();
    ymd[2] = d.day();
}

}  // namespace

TCMainI::TCMainI(QWidget* owner, bool debug)
    : QWidget(owner), ui(new Ui::TCMainI), frame_(this, "CMainI") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp);
    frame_.SetSpindleCombo(ui->Sp);
    // Without the debug flag these two containers are disabled, and with them all the widgets
    // inside.
    ui->ProhibitionPanel->setEnabled(debug);
    ui->GroupBox2->setEnabled(debug);
    frame_.SetRanges(kRanges, int(std::size(kRanges)));
    for (QLineEdit* e : {ui->HVer1, ui->HVer2, ui->Tuub1, ui->Ruub1, ui->Rfan1, ui->Clok1})
        frame_.AddNumberEdit(e);
    // The range arrives with a label's object name as its title, for example "TuubL", and leaves
    // with that label's current text, so the title follows the language shown. The name is copied
    // into a QString for the lookup before the buffer is cleared. At most 87 bytes of the text are
    // copied.
    frame_.AdjustRange = [this](FKEYRANGE& r, QLineEdit*) {
        auto* l = findChild<QLabel*>(QString::fromLatin1(r.Title));
        const QByteArray title = l ? l->text().toLocal8Bit() : QByteArray();
        std::memset(r.Title, 0, sizeof r.Title);
        std::memcpy(r.Title, title.constData(), std::min<size_t>(size_t(title.size()), 87));
    };
    frame_.SetRestrictedButtons({ui->BitBtn1});
    // The memo wraps at a fixed number of characters and takes at most 288 of them.
    ui->Memo->setLineWrapMode(QTextEdit::FixedColumnWidth);
    // MemoLines cuts at the same constant, so the lines sent match the lines seen. Unbroken text
    // of 288 characters fills 288 / 72 = 4 lines.
    ui->Memo->setLineWrapColumnOrWidth(kMemoColumns);
    ui->Memo->setWordWrapMode(QTextOption::WrapAnywhere);
    // Keeps the first 288 characters, line breaks included, and drops the rest. Signals are
    // blocked because setPlainText would raise textChanged again from inside this handler. The
    // cursor is moved because setPlainText leaves it at the start of the text.
    connect(ui->Memo, &QTextEdit::textChanged, this, [this] {
        const QString text = ui->Memo->toPlainText();
        if (text.size() <= kMemoCharacters) return;
        QSignalBlocker block(ui->Memo);
        ui->Memo->setPlainText(text.left(kMemoCharacters));
        ui->Memo->moveCursor(QTextCursor::End);
    });
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCMainI::~TCMainI() {
    if (CMainI == this) CMainI = nullptr;
}

int TCMainI::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->Sp);
}

void TCMainI::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first showing presets the two dates to today; hiding and showing the window again
    // keeps what was entered or received.
    if (started_) return;
    started_ = true;
    ui->SDat->setDate(QDate::currentDate());
    ui->KDat->setDate(QDate::currentDate());
    ui->BitBtn2->setFocus();
}

MainInfoFields TCMainI::Fields() const {
    MainInfoFields f;
    f.SVer = ui->SVer->text().toStdString();
    f.FVer = ui->FVer->text().toStdString();
    f.HVer1 = ui->HVer1->text().toStdString();
    f.HVer2 = ui->HVer2->text().toStdString();
    f.Seri1 = ui->Seri1->text().toStdString();
    f.Tuub1 = ui->Tuub1->text().toStdString();
    f.Ruub1 = ui->Ruub1->text().toStdString();
    f.Rfan1 = ui->Rfan1->text().toStdString();
    f.Clok1 = ui->Clok1->text().toStdString();
    GetDate(ui->SDat, f.SDat);
    GetDate(ui->KDat, f.KDat);
    GetDate(ui->BDat, f.BDat);
    f.DFmt = TWindowKit::RadioIndex(ui->DFmt);
    return f;
}

void TCMainI::ShowFields(const MainInfoFields& f) {
    ui->SVer->setText(QString::fromStdString(f.SVer));
    ui->FVer->setText(QString::fromStdString(f.FVer));
    ui->HVer1->setText(QString::fromStdString(f.HVer1));
    ui->HVer2->setText(QString::fromStdString(f.HVer2));
    // Going through c_str() ends the serial number at its first zero byte; fromStdString would
    // carry such bytes into the edit.
    ui->Seri1->setText(QString::fromUtf8(f.Seri1.c_str()));
    ui->Tuub1->setText(QString::fromStdString(f.Tuub1));
    ui->Ruub1->setText(QString::fromStdString(f.Ruub1));
    ui->Rfan1->setText(QString::fromStdString(f.Rfan1));
    ui->Clok1->setText(QString::fromStdString(f.Clok1));
    SetDate(ui->SDat, f.SDat);
    SetDate(ui->KDat, f.KDat);
    SetDate(ui->BDat, f.BDat);
    TWindowKit::SetRadioIndex(ui->DFmt, f.DFmt);
}

std::vector<std::string> TCMainI::MemoLines() const {
    std::vector<std::string> lines;
    const QStringList paragraphs = ui->Memo->toPlainText().split('\n');
    for (const QString& p : paragraphs) {
        // An empty paragraph still counts as a line, but the loop below would not run for it. A
        // paragraph of 150 characters gives lines of 72, 72 and 6, one of exactly 72 gives a
        // single line.
        if (p.isEmpty()) lines.push_back("");
        for (int at = 0; at < p.size(); at += kMemoColumns)
            lines.push_back(p.mid(at, kMemoColumns).toStdString());
    }
    return lines;
}

bool TCMainI::ReceiveInformation(int page) {
    if (!WinComms) return false;
    const int unit = Unit();
    if (page == 1) {
        std::string text;
        if (!WinComms->TransferMemo(unit, text, 0)) return false;
        // Bytes that are no UTF-8 show as replacement characters.
        QStringList lines;
        for (const std::string& l : TMainInfo::MemoLines(text))
            lines << QString::fromUtf8(l.data(), qsizetype(l.size()));
        // This raises textChanged, so the character limit set in the constructor applies to
        // received text too.
        ui->Memo->setPlainText(lines.join('\n'));
        return true;
    }
    MaintenanceInfoRecord r;
    if (!WinComms->TransferMaintenanceInfo(unit, r, 0)) return false;
    // An invalid part does not fail the receive: the fields are shown first, then entry k brings
    // warning 33 + k, and the result is still true.
    bool invalid[3] = {};
    ShowFields(TMainInfo::ToFields(r, invalid));
    for (int k = 0; k < 3; ++k)
        if (invalid[k] && Msge) Msge->ShowWarning(33 + k);
    return true;
}

bool TCMainI::TransmitInformation(int page) {
    if (!WinComms) return false;
    const int unit = Unit();
    if (page == 1) {
        // The unit's text is built from the wrapped lines, not from the paragraphs as typed.
        std::string text = TMainInfo::MemoForUnit(MemoLines());
        return WinComms->TransferMemo(unit, text, 1);
    }
    return TMainInfo::Transmit(*WinComms, mcu_, unit, TMainInfo::FromFields(Fields()));
}

void TCMainI::BitBtnClick(int tag) {
    const int page = ui->PageControl->currentIndex();
    switch (tag) {
        case 0:
            // Only the general page must be complete; an empty memo may be sent.
            if (page == 0 && !TMainInfo::FirstEmptyField(Fields()).empty()) {
                if (Msge) Msge->ShowWarning(79);
                return;
            }
            // The page is captured by value, so the transfer uses the page that was open at the
            // click.
            frame_.Transmit(Unit(), [this, page] { return TransmitInformation(page); });
            break;
        case 1: {
            bool ok = false;
            {
                // The inner block ends the wait scope before the result message appears.
                TWaitScope wait(this, 1, 1);
                ok = ReceiveInformation(page);
            }
            if (Msge) ok ? Msge->ShowInformation(8) : Msge->ShowWarning(6);
            break;
        }
        case 3:
            frame_.Close();
            break;
        case 4:
            ui->Memo->clear();
            break;
        default:
            break;
    }
}
