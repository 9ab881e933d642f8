// The port dialog (form CPortSet, global CPortSet, modal): the unit's own four ports (unit IP
// item) and the PC's four channel ports. "Update" writes [PortArray] at once and hands the new
// ports to the caller, which binds them when it restarts communication; closing after an
// Update ends the dialog with OK.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCPortSet;
}
class QLineEdit;

class TCPortSet : public QDialog {
    Q_OBJECT
public:
    // newPorts: where Update puts the PC ports (the caller's array of four).
    TCPortSet(QWidget* owner, int (&newPorts)[4]);
    ~TCPortSet() override;
    // 11 Send, 12 Receive, 13 Default (unit), 21 Update, 22 Now, 23 Default (PC).
    void BitBtnClick(int tag);
    bool Updated() const { return updated_; }
    QLineEdit* UnitEdit(int i) const;
    QLineEdit* PcEdit(int i) const;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCPortSet> ui;
    int (&newPorts_)[4];
    bool updated_ = false;
};

extern TCPortSet* CPortSet;
