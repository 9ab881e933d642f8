// The tool bar editor ("Toolbar custumise", global CCust): picks menu commands and separators
// into a copy of the tool bar, orders, renames and deletes them and saves the layout file
// ToolBar.zls; the new layout takes effect at the next start.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/ToolBarTable.h"

namespace Ui {
class TCCust;
}
class QAction;
class QMenu;
class QMenuBar;
class QTreeWidget;
class QTreeWidgetItem;

class TCCust : public QWidget {
    Q_OBJECT
public:
    enum Role { TagRole = Qt::UserRole, ImageRole, StyleRole };

    TCCust(QWidget* owner, QMenuBar* mainMenu, const ToolBarTable& table);
    ~TCCust() override;

    void FormSettings(int mode);
    void ComboBoxChange();
    void ListMenuCommands(QMenu* menu);
    void ListViewSelectItem();
    // Buttons 1 to 9 by number.
    void BitBtnClick(int button);
    // Swaps the rows at the two positions, then selects and shows the row now at to.
    void MoveEntry(QTreeWidget* list, int from, int to);
    // The table OK would save.
    ToolBarTable BuiltTable() const;

    QTreeWidget* MenuList() const;
    QTreeWidget* BarList() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QTreeWidgetItem* addRow(QTreeWidget* list, const QString& caption, int tag, int image,
                            int style);
    QList<QMenu*> visibleMenus() const;

    std::unique_ptr<Ui::TCCust> ui;
    QMenuBar* mainMenu_;
    ToolBarTable table_;
    bool shownOnce_ = false;
};

extern TCCust* CCust;
