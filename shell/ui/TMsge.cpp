/*
 * Loads a table of numbered captions and texts and shows them as message boxes, either modal with
 * an answer or modeless in a queue. A message number is the zero-based line of the table file. The
 * modal calls gather number, flags, caption and text into one Box and end in showBox, which turns
 * the clicked button into an ID code. Modeless boxes take turns on screen and give no answer. An
 * installed Hook receives the Box on both paths in place of a window, so no widget is made then.
 */
#include "shell/ui/TMsge.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <deque>

#include "platform/CommaText.h"
#include "platform/FileLimits.h"
#include "platform/Home.h"

TMsge* Msge = nullptr;
TMsge::HookFn TMsge::Hook;

TMsge::TMsge() {
    load(home::file("Message.zls"));
}

TMsge::TMsge(const std::filesystem::path& file) {
    load(file);
}

// Appends to both lists in step, so one index serves caption and text; a second call would add
// rows behind the first ones and not replace them. Every early return leaves the table empty, and
// Caption and Text then give empty strings.
void TMsge::load(const std::filesystem::path& file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) return;
    if (uint64_t(f.size()) > filelimits::SettingsFile) return;  // no message table is that large
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 are read again as Latin-1, which accepts any byte, so a file
    // in an older encoding still loads.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text.replace("\r\n", "\n");
    QStringList lines = text.split('\n');
    // A final line end does not start a further message.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.size() < 2) return;
    for (const QString& line : lines) {
        auto items = commatext::split(line.toStdString());
        // A blank or one-column line still adds an entry to both lists; skipping it would shift
        // the number of every later message.
        captions_ << (items.size() > 0 ? QString::fromStdString(items[0]) : QString());
        QString t = items.size() > 1 ? QString::fromStdString(items[1]) : QString();
        // The file holds one message per line, so a line break inside a text is written as
        // backslash and n and becomes real here.
        t.replace("\\n", "\n");
        texts_ << t;
    }
}

// Numbers outside the table fall back to message 0: with 300 rows, 299 stays 299, while 300 and -1
// both give 0.
int TMsge::index(int n) const {
    return (n < 0 || n >= texts_.size()) ? 0 : n;
}

QString TMsge::Caption(int n) const {
    return captions_.isEmpty() ? QString() : captions_.value(index(n));
}

QString TMsge::Text(int n) const {
    return texts_.isEmpty() ? QString() : texts_.value(index(n));
}

// Fills one printf-style integer conversion by hand, so a faulty text from the message file cannot
// make a real printf read arguments that were not passed. An unknown or second conversion, or a
// lone percent sign at the end, gives the raw format with the value behind it: "%d of %d" with 5
// becomes "%d of %d (5)". A text without any conversion comes back without the value.
QString TMsge::FormatNumber(const QString& format, int value) {
    QString out;
    int conversions = 0;
    bool bad = false;
    for (int i = 0; i < format.size(); ++i) {
        QChar ch = format[i];
        if (ch != '%') {
            out += ch;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[flags][width][.precision]conv
        int j = i + 1;
        QString flags;
        while (j < format.size() && QString("-+ 0#").contains(format[j])) flags += format[j++];
        int width = 0;
        // Reading stops once the width reaches 100, which keeps it from overflowing. In "%1000d"
        // it stops at 100, the last 0 is then taken for the conversion letter, and the format
        // counts as bad.
        while (j < format.size() && format[j].isDigit() && width < 100)
            width = width * 10 + format[j++].digitValue();
        int precision = -1;
        if (j < format.size() && format[j] == '.') {
            ++j;
            precision = 0;
            while (j < format.size() && format[j].isDigit() && precision < 100)
                precision = precision * 10 + format[j++].digitValue();
        }
        if (j >= format.size() || !QString("diuxX").contains(format[j]) || conversions > 0) {
            bad = true;
            break;
        }
        QChar conv = format[j];
        QString digits;
        bool negative = false;
        if (conv == 'd' || conv == 'i') {
            negative = value < 0;
            // Widened to 64 bits first, since the magnitude of the smallest int does not fit in an
            // int.
            digits = QString::number(qAbs(qint64(value)));
        } else if (conv == 'u') {
            digits = QString::number(quint32(value));
        } else {
            digits = QString::number(quint32(value), 16);
            if (conv == 'X') digits = digits.toUpper();
        }
        // Precision is a minimum digit count, filled with zeros before the sign is added: "%.3d"
        // with -7 gives "-007".
        if (precision >= 0 && digits.size() < precision)
            digits = QString(precision - digits.size(), '0') + digits;
        QString sign = negative ? "-"
                                : (flags.contains('+') && conv != 'u' && conv != 'x' && conv != 'X'
                                       ? "+"
                                       : (flags.contains(' ') ? " " : ""));
        QString body = sign + digits;
        if (body.size() < width) {
            int pad = width - body.size();
            // Left alignment wins over zero fill, and a given precision switches zero fill off.
            // Zeros go between sign and digits: "%05d" with -42 has a body of 3 characters, so 2
            // zeros are put in and the result is "-0042".
            if (flags.contains('-'))
                body += QString(pad, ' ');
            else if (flags.contains('0') && precision < 0)
                body = sign + QString(pad, '0') + digits;
            else
                body = QString(pad, ' ') + body;
        }
        out += body;
        ++conversions;
        i = j;
    }
    if (bad) return format + QString(" (%1)").arg(value);
    return out;
}

// A null text means the table's own text; otherwise the caller's finished text is copied into the
// Box, with the caption still taken from row n.
int TMsge::show(int n, unsigned flags, const QString* text) {
    return showBox(Box{n, flags, Caption(n), text ? *text : Text(n)});
}

int TMsge::ShowTextBox(const QString& caption, const QString& text, unsigned flags) {
    return showBox(Box{kOwnText, flags, caption, text});
}

int TMsge::showBox(const Box& box) {
    const unsigned flags = box.flags;
    // The hook's return value stands in for the clicked button, so it has to be an ID the caller
    // understands.
    if (Hook) return Hook(box);

    QMessageBox mb(QApplication::activeWindow());
    mb.setWindowTitle(box.caption);
    mb.setText(box.text);
    // Bits 4 to 7 of the flags choose the icon and the low four bits the set of buttons.
    switch (flags & 0xF0) {
        case MB_ICONSTOP:
            mb.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            mb.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            mb.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            mb.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    // Kept in the order added, because the default button is picked by position and the answer is
    // found by comparing pointers.
    QList<QPair<QPushButton*, int>> buttons;
    auto add = [&](QMessageBox::StandardButton b, int id) {
        buttons << qMakePair(mb.addButton(b), id);
    };
    switch (flags & 0xF) {
        case MB_OKCANCEL:
            add(QMessageBox::Ok, IDOK);
            add(QMessageBox::Cancel, IDCANCEL);
            break;
        case MB_YESNOCANCEL:
            add(QMessageBox::Yes, IDYES);
            add(QMessageBox::No, IDNO);
            add(QMessageBox::Cancel, IDCANCEL);
            break;
        case MB_YESNO:
            add(QMessageBox::Yes, IDYES);
            add(QMessageBox::No, IDNO);
            break;
        default:
            add(QMessageBox::Ok, IDOK);
            break;
    }
    int def = (flags & MB_DEFBUTTON2) ? 1 : 0;
    // With a single OK button, position 1 does not exist and the choice of default is left to Qt.
    if (def < buttons.size()) mb.setDefaultButton(buttons[def].first);
    mb.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    mb.raise();
    mb.activateWindow();
    // Blocks the caller in a nested event loop, so timers and queued calls keep running and can
    // change program state before the answer arrives.
    mb.exec();
    for (const auto& b : buttons)
        if (mb.clickedButton() == b.first) return b.second;
    // No listed button was clicked. The answer is then a refusal, so a caller that tests for IDYES
    // or IDOK does not go ahead.
    return (flags & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
}

void TMsge::ShowInformation(int n) {
    show(n, MB_OK | MB_ICONINFORMATION);
}

void TMsge::ShowWarning(int n) {
    show(n, MB_OK | MB_ICONWARNING);
}

void TMsge::ShowWarningNumber(int n, int value) {
    QString text = FormatNumber(Text(n), value);
    show(n, MB_OK | MB_ICONWARNING, &text);
}

// The detail is added after a blank line and is not run through FormatNumber, so percent signs in
// it stay as they are.
void TMsge::ShowWarningDetail(int n, const QString& detail) {
    QString text = Text(n);
    if (!detail.isEmpty()) text += "\n\n" + detail;
    show(n, MB_OK | MB_ICONWARNING, &text);
}

void TMsge::ShowInformationNumber(int n, int value) {
    QString text = FormatNumber(Text(n), value);
    show(n, MB_OK | MB_ICONINFORMATION, &text);
}

int TMsge::AskYesNo(int n, bool secondDefault) {
    return show(n, MB_YESNO | MB_ICONQUESTION | (secondDefault ? unsigned(MB_DEFBUTTON2) : 0u));
}

// No is always the preselected button here, whereas AskYesNo leaves that to its caller.
int TMsge::AskYesNoNumber(int n, int value) {
    QString text = FormatNumber(Text(n), value);
    return show(n, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, &text);
}

int TMsge::ShowMessageBox(int n, unsigned flags) {
    return show(n, flags);
}

namespace {
// The boxes of ShowWarningModeless and ShowInformationModeless waiting for the one on screen.
struct ModelessBox {
    // Turns null when the window is destroyed while its box still waits, which is how
    // showNextModeless knows to drop the entry.
    QPointer<QWidget> parent;
    TMsge::Box box;
};
std::deque<ModelessBox> g_modelessQueue;
// Set while a modeless box is on screen, which holds back the rest of the queue. Neither variable
// is locked, so both belong to the GUI thread.
QPointer<QMessageBox> g_modelessShown;

// Shows at most one box: the loop goes round again only to pass over entries whose parent has
// gone, and ends as soon as g_modelessShown is set.
void showNextModeless() {
    while (!g_modelessShown && !g_modelessQueue.empty()) {
        ModelessBox next = g_modelessQueue.front();
        g_modelessQueue.pop_front();
        if (!next.parent) continue;  // its window has gone
        auto* mb = new QMessageBox(next.parent);
        mb->setAttribute(Qt::WA_DeleteOnClose);
        mb->setWindowModality(Qt::NonModal);
        mb->setWindowTitle(next.box.caption);
        mb->setText(next.box.text);
        mb->setIcon((next.box.flags & 0xF0) == TMsge::MB_ICONINFORMATION ? QMessageBox::Information
                                                                         : QMessageBox::Warning);
        mb->setStandardButtons(QMessageBox::Ok);
        mb->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        QObject::connect(mb, &QDialog::finished, mb, [] {
            // Called while the box closes: the next one appears once this one has gone.
            g_modelessShown = nullptr;
            QMetaObject::invokeMethod(
                qApp, [] { showNextModeless(); }, Qt::QueuedConnection);
        });
        g_modelessShown = mb;
        mb->show();
        mb->raise();
        mb->activateWindow();
    }
}

void showModeless(QWidget* parent, const TMsge::Box& box) {
    if (TMsge::Hook) {
        TMsge::Hook(box);
        return;
    }
    // Goes through the queue even when nothing is on screen, which keeps the order of arrival. Of
    // three warnings in a row the first appears at once, and each OK brings up the next.
    g_modelessQueue.push_back({parent, box});
    showNextModeless();
}
}  // namespace

// Returns without waiting for the user. Caption and text are fixed at the call, and the parent
// must be a live window, as a queued box without one is dropped.
void TMsge::ShowWarningModeless(QWidget* parent, int n, const QString& detail) {
    QString text = Text(n);
    if (!detail.isEmpty()) text += "\n\n" + detail;
    showModeless(parent, Box{n, MB_OK | MB_ICONWARNING, Caption(n), text});
}

void TMsge::ShowInformationModeless(QWidget* parent, int n) {
    showModeless(parent, Box{n, MB_OK | MB_ICONINFORMATION, Caption(n), Text(n)});
}
