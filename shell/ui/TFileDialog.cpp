/*
 * Shows one open or save dialog per call and returns the chosen path. Open and Save only pack
 * their arguments into a request for Run, which either passes it to Hook or builds a QFileDialog
 * from it. The number of the chosen filter is left in the static FilterIndex, which the next call
 * overwrites, so read it straight after the dialog.
 */
#include "shell/ui/TFileDialog.h"

#include <QFileDialog>
#include <QStringList>

TFileDialog::HookFn TFileDialog::Hook;
int TFileDialog::FilterIndex = 1;

QString TFileDialog::QtFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    // Steps over pairs, so a last part without a partner is dropped. "Text(*.a;*.b)|*.a;*.b"
    // becomes "Text (*.a *.b)", as Qt separates patterns with spaces.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(';', ' ');
        // A description that shows its own pattern keeps it; Qt reads the last parentheses.
        out << (desc.contains('(') ? desc.left(desc.indexOf('(')).trimmed() : desc) + " (" +
                   pattern + ")";
    }
    return out.join(";;");
}

QString TFileDialog::Run(QWidget* owner, const Request& r) {
    // Reset before the hook and the dialog, so a Cancel or a hook that leaves it alone gives 1.
    FilterIndex = 1;
    if (Hook) return Hook(r);
    QFileDialog dialog(owner, r.Title, r.Folder, QtFilter(r.Filter));
    dialog.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.DefaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.DefaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // Position in the converted list plus one: the second filter is at 1 and gives 2. A filter not
    // found is at -1, gives 0 and is raised to 1 below.
    FilterIndex = int(QtFilter(r.Filter).split(";;").indexOf(dialog.selectedNameFilter())) + 1;
    if (FilterIndex < 1) FilterIndex = 1;
    return dialog.selectedFiles().first();
}

QString TFileDialog::Open(QWidget* owner, const QString& title, const QString& folder,
                          const QString& filter, const QString& defaultSuffix) {
    return Run(owner, Request{false, title, folder, filter, defaultSuffix});
}

QString TFileDialog::Save(QWidget* owner, const QString& title, const QString& folder,
                          const QString& filter, const QString& defaultSuffix) {
    return Run(owner, Request{true, title, folder, filter, defaultSuffix});
}
