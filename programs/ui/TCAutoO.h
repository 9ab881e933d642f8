// The Easy prog "File list" dialog (form CAutoO, global CAutoO while open): lists the condition
// files of one course (zal leave, zaf free) in the home folder's AutoPrg with their screw, tool
// type, true tightening and target torque. OK reads the chosen file into the caller's record
// and closes with Accepted; a file that can no longer be read makes OK act as Cancel. The list
// offers no way to delete or rename a file.
#pragma once

#include <QDialog>
#include <memory>

#include "programs/AutoCondition.h"

namespace Ui {
class TCAutoO;
}
class QTreeWidget;
class QPushButton;

class TCAutoO : public QDialog {
    Q_OBJECT
public:
    TCAutoO(QWidget* owner, int course, AutoCondition* buffer);
    ~TCAutoO() override;

    QTreeWidget* List() const;
    QPushButton* OkButton() const;
    // Rebuilds the list from the folder (done when shown).
    void Rebuild();
    // OK: the selected row's file into the buffer.
    void BitBtnClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCAutoO> ui;
    int course_;
    AutoCondition* buffer_;
};

extern TCAutoO* CAutoO;
