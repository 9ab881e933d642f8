// The "Receive/Del" dialog (form CProgR, global CProgR while it exists): the programs a
// spindle's unit holds, to receive, check or delete one; or (Tag 1000) the 31 programs of a
// unit's backup image, to pick one for a backup view. The owner runs it modally and then owns
// it: exec() gives 1 (Receive, a double click, OK of the backup list) or 3 (Check) with the
// chosen number written through the pointer; Cancel gives 0 and leaves the number.
#pragma once

#include <QDialog>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/ProgramList.h"

namespace Ui {
class TCProgR;
}
class QTreeWidget;
class QPushButton;

class TCProgR : public QDialog {
    Q_OBJECT
public:
    static constexpr int ResultReceive = 1, ResultCheck = 3;

    // The programs of unit (1 to 32), read when shown.
    TCProgR(int unit, QWidget* owner, int* program);
    // The programs of a backup image of count words (copied here).
    TCProgR(const int16_t* words, size_t count, QWidget* owner, int* program);
    ~TCProgR() override;

    // Buttons by Tag: 0 Receive, 1 Delete, 2 Check (OK in the backup list), 3 Cancel.
    void BitBtnClick(int tag);
    QPushButton* Button(int tag) const;
    QTreeWidget* List() const;
    // Reads the list again (the unit's, or the backup copy's).
    void Reload();
    bool IsBackupList() const { return backup_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void fill(const ProgramList& list);
    int selectedNumber() const;  // 0 when no row is selected

    std::unique_ptr<Ui::TCProgR> ui;
    int unit_ = 0;
    int* program_ = nullptr;
    bool backup_ = false;
    ProgramList backupList_{};
    bool filled_ = false;
};

extern TCProgR* CProgR;
