/*
 * Shows a file dialog for opening one file, opening several or saving, and returns the chosen
 * paths. The three public calls copy the caller's request, set its kind and go through run, which
 * hands it to Hook or to a QFileDialog. The single-path calls take the first path of the list, or
 * an empty text when there is none.
 */
#include "shell/ui/TFileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

TFileDialogs::HookFn TFileDialogs::Hook;

namespace {
// "Description(*.a;*.b)|*.a;*.b" -> "Description(*.a *.b)".
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    // Text without "|" goes to Qt unchanged. Of several pairs only the first is used.
    if (parts.size() < 2) return filter;
    QString patterns = parts[1];
    patterns.replace(';', ' ');
    QString description = parts[0];
    const int open = description.indexOf('(');
    if (open >= 0) description = description.left(open);
    // The two-argument form of arg fills both places in one pass, so a "%1" or "%2" inside the
    // description is not replaced.
    return QString("%1(%2)").arg(description, patterns);
}
}  // namespace

QStringList TFileDialogs::run(QWidget* owner, Request r) {
    // The kind is already set by the public call, so a hook can tell the three requests apart.
    if (Hook) return Hook(r);
    QFileDialog dialog(owner, r.caption, r.folder, qtFilter(r.filter));
    dialog.setDefaultSuffix(r.extension);
    if (r.kind == Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The preset name is used for saving only; an open request ignores it.
        if (!r.preset.isEmpty()) dialog.selectFile(r.preset);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(r.kind == OpenMany ? QFileDialog::ExistingFiles
                                              : QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString TFileDialogs::OpenFile(QWidget* owner, const Request& r) {
    Request q = r;
    // Overrides a kind the caller may have set, and the copy leaves the caller's request
    // untouched.
    q.kind = Open;
    const QStringList l = run(owner, q);
    return l.isEmpty() ? QString() : l.first();
}

QStringList TFileDialogs::OpenFiles(QWidget* owner, const Request& r) {
    Request q = r;
    q.kind = OpenMany;
    return run(owner, q);
}

QString TFileDialogs::SaveFile(QWidget* owner, const Request& r) {
    Request q = r;
    q.kind = Save;
    const QStringList l = run(owner, q);
    return l.isEmpty() ? QString() : l.first();
}
