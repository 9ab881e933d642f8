// Numbered message boxes from the message table Message.zls (global Msge). Line n of the
// table is message n: comma text of the box caption and the text ("\n" = line break).
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>

class QWidget;

class TMsge {
public:
    // Message-box flags and answers in the classic numbering the callers use.
    enum : unsigned {
        MB_OK = 0x0,
        MB_OKCANCEL = 0x1,
        MB_YESNOCANCEL = 0x3,
        MB_YESNO = 0x4,
        MB_ICONSTOP = 0x10,
        MB_ICONQUESTION = 0x20,
        MB_ICONWARNING = 0x30,
        MB_ICONINFORMATION = 0x40,
        MB_DEFBUTTON2 = 0x100,
    };
    enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

    // Loads home::file("Message.zls").
    TMsge();
    explicit TMsge(const std::filesystem::path& file);

    void ShowInformation(int n);
    void ShowWarning(int n);
    // The text is a format with one whole-number conversion, filled with value.
    void ShowWarningNumber(int n, int value);
    // The text of message n followed by a blank line and detail (what the message is about:
    // a file and key, a folder, table lines).
    void ShowWarningDetail(int n, const QString& detail);
    void ShowInformationNumber(int n, int value);
    // 6 Yes, 7 No.
    int AskYesNo(int n, bool secondDefault = false);
    int AskYesNoNumber(int n, int value);
    int ShowMessageBox(int n, unsigned flags);
    // A box with its own caption and text (not from the table), shown through Hook like the
    // numbered ones; its Box number is kOwnText.
    static constexpr int kOwnText = -1;
    int ShowTextBox(const QString& caption, const QString& text, unsigned flags);
    // An OK box that does not wait for its answer: the caller goes on at once (the start-up
    // warnings, which must never hold collection). Such boxes follow one another: the next
    // appears when the one before is closed. Each belongs to parent and goes with it. Hook sees
    // them like any other box.
    void ShowWarningModeless(QWidget* parent, int n, const QString& detail = QString());
    void ShowInformationModeless(QWidget* parent, int n);

    int Count() const { return int(texts_.size()); }
    // Caption and text of message n (message 0 when n is outside the table).
    QString Caption(int n) const;
    QString Text(int n) const;

    // Fills the one whole-number conversion of a table text. Only "%%" and a single integer
    // conversion (%d %i %u %x %X with flags, width and precision) are accepted; any other
    // text is shown as it stands with the number after it.
    static QString FormatNumber(const QString& format, int value);

    // One box as shown. Tests set Hook so that no box blocks: the hook records the box and
    // returns the answer (IDOK, IDYES, IDNO...).
    struct Box {
        int number = 0;
        unsigned flags = 0;
        QString caption;
        QString text;
    };
    using HookFn = std::function<int(const Box&)>;
    static HookFn Hook;

private:
    void load(const std::filesystem::path& file);
    int show(int n, unsigned flags, const QString* text = nullptr);
    static int showBox(const Box& box);
    int index(int n) const;

    QStringList texts_;
    QStringList captions_;
};

extern TMsge* Msge;
