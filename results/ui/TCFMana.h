// The file manager (form CFMana, global CFMana): lists the program's files of one kind with
// size, date and memo; renames, hides ("_" after the extension), shows and deletes them and
// edits their memos, kept in one table per kind in the folder FileManage.
#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>

#include "results/TFileMemoTable.h"

namespace Ui {
class TCFMana;
}
class QComboBox;
class QStatusBar;
class QTreeWidget;

class TCFMana : public QWidget {
    Q_OBJECT
public:
    explicit TCFMana(QWidget* owner);
    ~TCFMana() override;

    void FillList();
    // 0 load all tables, 1 save all and release them, 2 memo of path, 3 set it, 4 rename the
    // line of path to text, 5 delete the line of path. Modes 2 to 5 work on the chosen kind.
    QString MemoTable(int mode, const QString& path, const QString& text = QString());
    static bool IsHidden(const QString& name);
    // mode 1 show, 2 hide: the new path, the same path when already so, "" after a failure.
    QString ToggleHidden(const QString& path, int mode);
    bool RenameFile(const QString& oldPath, const QString& newPath);
    bool DeleteFile(const QString& path);
    void FillSubFolders();
    void FormSettings(int mode);
    void ComboBoxChange(QObject* sender);
    void ListViewColumnClick(int column);
    void BitBtnClick(int tag);
    // True for today's result file while collecting and for the file a window is reading.
    bool InUse(const QString& path) const;

    // The kind chosen in Syu (0 none) and its folder and extension.
    int Kind() const;
    QString KindFolder() const;
    QString KindExtension() const;

    QComboBox* Kinds() const;
    QComboBox* SubFolders() const;
    QTreeWidget* List() const;
    QStatusBar* Status() const;
    // Every kind's text and bit, in combo order.
    static const std::array<std::pair<const char*, int>, 6>& KindItems();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    int kindIndex() const;
    QStringList selectedPaths() const;

    std::unique_ptr<Ui::TCFMana> ui;
    std::array<TFileMemoTable, 6> memos_;
    int sortState_[4] = {100, 100, 100, 100};
    bool shownOnce_ = false;
};

extern TCFMana* CFMana;
