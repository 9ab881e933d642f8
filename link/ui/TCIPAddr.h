// The IP address dialog (form CIPAddr, global CIPAddr, modal): the first three parts of the
// units' network address (LAN_IPAddress, stored as the base third octet) and a unit's own
// address parts and master number (unit IP item).
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCIPAddr;
}
class QLineEdit;

class TCIPAddr : public QDialog {
    Q_OBJECT
public:
    TCIPAddr(QWidget* owner, int defaultThirdOctet, int groupIndex);
    ~TCIPAddr() override;
    // 1 Default, 2 Present, 3 Update, 4 Receive, 5 Transmit, 6 Close.
    void BitBtnClick(int tag);
    // The number pad on one of the six edits.
    void EditClick(QLineEdit* edit);
    // The unit of the Sp list's item ("01".."32" units 1..32, "71".."99" units 1..29).
    static int UnitOfItem(int index);
    bool UpdateEnabled() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::TCIPAddr> ui;
    int defaultThirdOctet_;
    int groupIndex_;
};

extern TCIPAddr* CIPAddr;
