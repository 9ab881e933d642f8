/*
 * Runs a modal number pad whose screen buttons and keyboard both end in PressKey, as one character
 * code per key. Prepare must come first: it copies the range, builds the number formats and shows
 * the initial value, and Execute then waits for the dialog to end. The entry moves between
 * untouched, edited and rejected, and that state decides whether a key replaces or extends the
 * text and what Escape does. Enter checks the range and writes the answer back into the entry
 * field, where Execute picks it up.
 */
#include "shell/ui/TAKeyN.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "shell/ui/NumberInput.h"
#include "ui_TAKeyN.h"

TAKeyN* AKeyN = nullptr;

namespace {
// A whole number as the pad reads it: optional sign and decimal digits only.
bool wholeNumber(const QString& text, qint64& v) {
    // int64_t and qint64 can be different types of the same size, so a qint64 reference cannot
    // always be passed on directly.
    int64_t n = 0;
    if (!numberinput::ReadInteger(text, n)) return false;
    v = n;
    return true;
}
}  // namespace

TAKeyN::TAKeyN(QWidget* owner) : QDialog(owner), ui(new Ui::TAKeyN) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(184, 243);
    for (QToolButton* b : findChildren<QToolButton*>()) {
        // Buttons never take the focus, so typed keys keep reaching the dialog's keyPressEvent
        // after a click.
        b->setFocusPolicy(Qt::NoFocus);
        // The code is read once and captured; setting the property later does not change what a
        // click sends.
        const int code = b->property("keyCode").toInt();
        connect(b, &QToolButton::clicked, this, [this, code] { PressKey(code); });
    }
    if (owner) setPalette(owner->palette());
    const QString dp = QLocale().decimalPoint();
    separator_ = dp.isEmpty() ? QChar('.') : dp[0];
}

TAKeyN::~TAKeyN() {
    // Clears the global only if it still refers to this pad, so a newer one is not lost.
    if (AKeyN == this) AKeyN = nullptr;
}

// The pad's range and answer in the program's shown form ("." as every other field shows it),
// whatever separator the decimal key carries: the answer goes into fields, grids and files.
QString TAKeyN::fmt(double v) const {
    int d = qBound(0, int(range_.Decimals), 5);
    return QString::asprintf(formats_[d].toLatin1().constData(), v);
}

QString TAKeyN::initialHex() const {
    qint64 v = 0;
    if (!wholeNumber(initial_, v)) v = 0;
    // Negative values appear in 32-bit two's complement: -1 gives FFFFFFFF, 255 gives FF. An
    // initial text that is no whole number gives 0.
    return QString::asprintf("%X", unsigned(v));
}

QString TAKeyN::EntryText() const {
    return ui->Ans->text();
}
QString TAKeyN::RangeText() const {
    return ui->Ran->text();
}
bool TAKeyN::HexMode() const {
    return ui->HexKey->isChecked();
}
bool TAKeyN::MinusEnabled() const {
    return ui->MinusKey->isEnabled();
}
bool TAKeyN::DecimalKeyEnabled() const {
    return ui->SpeedButton11->isEnabled();
}
bool TAKeyN::HexKeyEnabled() const {
    return ui->HexKey->isEnabled();
}

// Text, state and colour change together here. Code that sets the field directly leaves the state
// to the end of PressKey.
void TAKeyN::setEntry(const QString& text, EntryState state) {
    ui->Ans->setText(text);
    state_ = state;
    const char* colour = state == EntryState::Untouched  ? "silver"
                         : state == EntryState::Rejected ? "red"
                                                         : "black";
    ui->Ans->setStyleSheet(QString("color: %1; background: white").arg(colour));
}

void TAKeyN::Prepare(const FKEYRANGE& range, const QString& initial) {
    range_ = range;
    // The texts come from the caller's table; a forced final zero keeps the conversions below
    // inside the arrays.
    range_.Title[sizeof range_.Title - 1] = 0;
    range_.Unit[sizeof range_.Unit - 1] = 0;
    initial_ = initial;
    hex_ = range_.Decimals == 100;
    if (hex_) range_.Decimals = 0;
    range_.Decimals = qBound(0, int(range_.Decimals), 5);
    // -1 means still open, and closeEvent refuses to close until finish sets a result.
    outcome_ = -1;

    // "%1." is printf's minimum width of 1, not a placeholder for arg(): i = 2 gives "%1.2f". The
    // formats must be ready before fmt is called below.
    for (int i = 0; i < 6; ++i) formats_[i] = QString("%1.") + QString::number(i) + "f";
    ui->MinusKey->setEnabled(range_.Min < 0);
    ui->SpeedButton11->setEnabled(range_.Decimals != 0);
    setWindowTitle(QString::fromLocal8Bit(range_.Title));
    const QString unit = QString::fromLocal8Bit(range_.Unit);
    const QString lo = fmt(range_.Min), hi = fmt(range_.Max);
    ui->Ran->setText(lo + " to " + hi + " " + unit);
    setEntry(initial_, EntryState::Untouched);
    // The longer end of the range limits the typing: -10.0 to 100.0 allows 5 characters.
    maxLength_ = qMax(lo.size(), hi.size());
    ui->SpeedButton11->setText(QString(separator_));
    ui->SpeedButton11->setProperty("keyCode", int(separator_.unicode()));
    ui->HexKey->setEnabled(true);
    ui->HexKey->setChecked(false);
    if (hex_) {
        ui->HexKey->setChecked(true);
        PressKey(127);
    } else {
        // Fields with decimals cannot switch to hexadecimal; whole-number fields can.
        if (range_.Decimals != 0) ui->HexKey->setEnabled(false);
        redrawHex();
    }
}

QString TAKeyN::Execute(const FKEYRANGE& range, const QString& initial) {
    Prepare(range, initial);
    // Cancelling gives a null string, so a caller can tell it from an answer of 0.
    return exec() == QDialog::Accepted ? EntryText() : QString();
}

QString TAKeyN::Ask(QWidget* owner, const FKEYRANGE& range, const QString& initial) {
    AKeyN = new TAKeyN(owner);
    const QString answer = AKeyN->Execute(range, initial);
    delete AKeyN;
    return answer;
}

FKEYRANGE TAKeyN::Range(double min, double max, int decimals, const char* title, const char* unit) {
    // The braces zero the whole struct and strncpy stops one byte short, so a title over 87 bytes
    // is cut but still ends in a zero.
    FKEYRANGE r{};
    r.Min = min;
    r.Max = max;
    r.Decimals = decimals;
    std::strncpy(r.Title, title, sizeof r.Title - 1);
    std::strncpy(r.Unit, unit, sizeof r.Unit - 1);
    return r;
}

void TAKeyN::showEvent(QShowEvent* e) {
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect g = main->geometry();
        // Centres the pad on the owner's top-level window: with the owner at left 100 and 1000
        // wide, the 184 wide pad goes to 100 + 816 / 2 = 508.
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    QDialog::showEvent(e);
}

// Only the keys close the pad.
void TAKeyN::closeEvent(QCloseEvent* e) {
    if (outcome_ < 0)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void TAKeyN::finish(int result) {
    // Set before done(), so that a close event from here on is let through.
    outcome_ = result;
    done(result);
}

void TAKeyN::redrawHex() {
    const QString unit = QString::fromLocal8Bit(range_.Unit);
    if (ui->HexKey->isChecked()) {
        // The detour through qint64 makes negative limits wrap to their 32-bit pattern; converting
        // a negative double straight to unsigned is undefined.
        ui->Ran->setText(QString::asprintf("%X to %X ", unsigned(qint64(std::trunc(range_.Min))),
                                           unsigned(qint64(std::trunc(range_.Max)))) +
                         unit);
        // Changing between decimal and hexadecimal puts the initial value back in the new form and
        // drops what was typed.
        ui->Ans->setText(initialHex());
        setFixedHeight(281);
    } else {
        QString lo, hi;
        if (range_.Decimals != 0) {
            lo = fmt(range_.Min);
            hi = fmt(range_.Max);
        } else {
            lo = QString::number(qint64(std::trunc(range_.Min)));
            hi = QString::number(quint32(qint64(std::trunc(range_.Max))));
        }
        ui->Ran->setText(lo + " to " + hi + " " + unit);
        ui->Ans->setText(initial_);
        setFixedHeight(243);
    }
    for (const char* n : {"HexA", "HexB", "HexC", "HexD", "HexE", "HexF"})
        if (auto* b = findChild<QToolButton*>(n)) b->setVisible(ui->HexKey->isChecked());
}

void TAKeyN::enter() {
    QString text = EntryText();
    bool accepted = false;
    if (range_.Decimals != 0) {
        // Typed with the key's separator, or "." or "," from the keyboard: the same number.
        double v = 0;
        // Unreadable or empty text counts as 0, and the range decides: refused for 1 to 100,
        // accepted for -5 to 5.
        if (!numberinput::ReadDouble(text, v)) v = 0;
        if (range_.Min <= v && v <= range_.Max) {
            // The answer is rewritten with the field's decimals: 1.006 becomes 1.01 at two.
            ui->Ans->setText(fmt(v));
            accepted = true;
        }
    } else if (!ui->HexKey->isChecked()) {
        qint64 v = 0;
        if (!wholeNumber(text, v) || v < INT32_MIN || v > INT32_MAX) v = 0;
        if (range_.Min <= double(v) && double(v) <= range_.Max) {
            ui->Ans->setText(QString::number(v));
            accepted = true;
        }
    } else {
        uint64_t u = 0;
        if (!numberinput::ReadHexDigits(text, u) || u > 0xFFFFFFFFull) u = 0;
        const quint32 value = quint32(u);
        if (double(qint32(value)) >= range_.Min && double(value) <= std::trunc(range_.Max)) {
            // The answer is decimal even when typed in hexadecimal: 1F is handed back as 31.
            ui->Ans->setText(QString::number(qint32(value)));
            accepted = true;
        }
    }
    if (accepted) {
        finish(QDialog::Accepted);
    } else {
        // A refused text stays in the field in red, so it can be corrected instead of typed again.
        setEntry(text, EntryState::Rejected);
        QApplication::beep();
    }
}

void TAKeyN::PressKey(int code) {
    const QString entry = EntryText();
    auto append = [&](QChar ch) {
        // The first character typed replaces the initial value instead of extending it.
        if (state_ == EntryState::Untouched) ui->Ans->setText(QString());
        if (EntryText().size() >= maxLength_) return;
        setEntry(EntryText() + ch, EntryState::Edited);
    };
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'F')) {
        append(QChar(code));
    } else if (code == 46 || code == 44 || code == separator_.unicode()) {
        if (!ui->SpeedButton11->isEnabled()) return;
        const bool marked =
            entry.contains(separator_) || entry.contains('.') || entry.contains(',');
        // One decimal mark per entry. An untouched value may already hold one, since append clears
        // it first.
        if (marked && state_ != EntryState::Untouched) return;
        append(separator_);
    } else if (code == 45) {
        if (!ui->MinusKey->isEnabled()) return;
        // Minus does not change the sign of the entry but starts a new one.
        ui->Ans->setText("-");
    } else if (code == 8) {
        // Backspace on an untouched value edits it instead of clearing it: 120 becomes 12.
        setEntry(entry.left(qMax(0, int(entry.size()) - 1)), EntryState::Edited);
    } else if (code == 126) {
        ui->Ans->setText(QString());
    } else if (code == 27) {
        // Escape works in two steps: after a change it brings the initial value back, and on an
        // untouched entry it cancels the pad.
        if (state_ == EntryState::Untouched) {
            finish(QDialog::Rejected);
            return;
        }
        setEntry(ui->HexKey->isChecked() ? initialHex() : initial_, EntryState::Untouched);
    } else if (code == 13) {
        enter();
        if (state_ == EntryState::Rejected || outcome_ >= 0) return;
    } else if (code == 127) {
        redrawHex();
    } else {
        return;
    }
    if (state_ != EntryState::Rejected) {
        // Catches the branches that wrote to the field directly, such as minus and clear: a text
        // that differs from the initial value becomes edited.
        const QString reference = ui->HexKey->isChecked() ? initialHex() : initial_;
        if (EntryText() != reference) setEntry(EntryText(), EntryState::Edited);
    }
}

void TAKeyN::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    int code = 0;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        code = '0' + (k - Qt::Key_0);
    else if (k >= Qt::Key_A && k <= Qt::Key_F)
        code = 'A' + (k - Qt::Key_A);
    else if (k == Qt::Key_Period)
        code = 46;
    else if (k == Qt::Key_Comma)
        code = 44;
    else if (k == Qt::Key_Minus)
        code = 45;
    else if (k == Qt::Key_Backspace)
        code = 8;
    else if (k == Qt::Key_Escape)
        code = 27;
    else if (k == Qt::Key_Return || k == Qt::Key_Enter)
        code = 13;
    // QDialog's own key handling is not called, so Escape and Enter follow PressKey's rules
    // instead of closing the dialog at once.
    if (code) PressKey(code);
    e->accept();
}
