/*
 * Asks the user for an existing tool table file with a modal Qt dialog. Install hands Choose to
 * TDBase as its chooser, which lets TDBase request a file through that hook instead of creating
 * the window itself.
 */
#include "shell/ui/TToolTableDialog.h"

#include <QApplication>
#include <QFileDialog>

#include "shell/TDBase.h"
#include "shell/ui/TLanguage.h"

bool TToolTableDialog::Choose(const std::filesystem::path& folder, std::filesystem::path& chosen) {
    const QString caption = Language ? Language->ReadString("DBase", "ToolTableCaption", "Open")
                                     : QStringLiteral("Open");
    QFileDialog dialog(QApplication::activeWindow(), caption,
                       QString::fromStdString(folder.string()), "Tool table file (*.tlst)");
    dialog.setObjectName("ToolTableDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);  // an existing file in an existing folder
    dialog.setDefaultSuffix("tlst");
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;
    // Written only on acceptance, so a cancelled dialog leaves the caller's path as it was.
    chosen = std::filesystem::path(files.first().toStdString());
    return true;
}

void TToolTableDialog::Install() {
    if (!TDBase::ToolTableChooser) TDBase::ToolTableChooser = &TToolTableDialog::Choose;
}
