// The open and save file dialogs of the windows, in one place so that tests can answer them:
// while Hook is set, it is asked instead of a dialog being shown.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class TFileDialogs {
public:
    enum Kind { Open, OpenMany, Save };
    struct Request {
        Kind kind = Open;
        QString caption;
        QString folder;     // initial folder
        QString filter;     // "Text(*.x)|*.x" form: description and patterns after "|"
        QString preset;     // preset file name (save)
        QString extension;  // default extension without dot
    };
    // Chosen paths (one, or several for OpenMany); empty on Cancel.
    using HookFn = std::function<QStringList(const Request&)>;
    static HookFn Hook;

    static QString OpenFile(QWidget* owner, const Request& r);
    static QStringList OpenFiles(QWidget* owner, const Request& r);
    // Asks before an existing file is chosen.
    static QString SaveFile(QWidget* owner, const Request& r);

private:
    static QStringList run(QWidget* owner, Request r);
};
