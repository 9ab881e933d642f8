// The disagreement list (form CCollationList, global CCollationList): the items in which the
// data shown on the PC and a unit's data differ after a check, one row per difference line
// ("name",display value,unit value) in the columns Name, Display and SRAM.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TCCollationList;
}
class QTreeWidget;

class TCCollationList : public QWidget {
    Q_OBJECT
public:
    // Keeps a copy of the lines; the caller may change or free its own afterwards.
    TCCollationList(const std::vector<std::string>& lines, QWidget* owner);
    ~TCCollationList() override;

    QTreeWidget* List() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TCCollationList> ui;
    std::vector<std::string> lines_;
};

extern TCCollationList* CCollationList;
