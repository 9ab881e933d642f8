// The open and save file dialogs of the windows. Tests set Hook so that no dialog blocks: it
// gets the request and returns the chosen path, or an empty text for Cancel.
#pragma once

#include <QString>
#include <functional>

class QWidget;

class TFileDialog {
public:
    struct Request {
        bool Save = false;
        QString Title;
        QString Folder;         // initial folder
        QString Filter;         // "ZEV Data file(*.mdb)|*.mdb" form: description|pattern pairs
        QString DefaultSuffix;  // added to a name typed without extension
    };
    using HookFn = std::function<QString(const Request&)>;
    static HookFn Hook;
    // The filter (from 1) chosen in the last dialog; a hook may set it, else it is 1.
    static int FilterIndex;

    // The chosen path ("" on Cancel). An open dialog takes only an existing file; a save dialog
    // asks before overwriting and needs an existing folder.
    static QString Run(QWidget* owner, const Request& request);
    // Run with a request made of its parts.
    static QString Open(QWidget* owner, const QString& title, const QString& folder,
                        const QString& filter, const QString& defaultSuffix);
    static QString Save(QWidget* owner, const QString& title, const QString& folder,
                        const QString& filter, const QString& defaultSuffix);
    // "desc|pattern|desc|pattern" as the dialog's name filters.
    static QString QtFilter(const QString& filter);
};
