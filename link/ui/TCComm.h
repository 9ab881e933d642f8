// The communication window (form CComm, global CComm): every unit's channel and network
// adapter, the group number, and the IP address and port dialogs. OK stores the table and
// group while the receive threads stand, saves section Communication with the host routes and
// reopens the sockets.
#pragma once

#include <QWidget>
#include <memory>

#include "link/TRouting.h"

namespace Ui {
class TCComm;
}
class QMenu;

class TCComm : public QWidget {
    Q_OBJECT
public:
    explicit TCComm(QWidget* owner);
    ~TCComm() override;
    void FormSettings(int mode);
    // A left click on a data cell (row 1..32 = unit, column 1 port, 2 adapter): selects it and
    // opens the column's popup (not when popups is false: tests pick the item themselves).
    void StringGridMouseUp(int row, int col, bool popups = true);
    // The port popup item of a channel, the adapter popup item (empty caption: "None").
    void PortItemClick(int channel);
    void InterfaceItemClick(const QString& caption);
    void BatchPortChange(int index);
    // 1 IP Address, 2 OK, 3 Cancel, 4 Port setting.
    void BitBtnClick(int tag);
    // After the port dialog ended with OK: the new ports bound, the texts recaptioned.
    void PortDialogAccepted(const int (&ports)[4]);

    // The channel a row holds (its cell text as a number, 0 when none) and what it shows.
    int RowChannel(int row) const;
    QString CellText(int row, int col) const;
    QMenu* PortPopup() const { return portPopup_; }
    QMenu* InterfacePopup() const { return interfacePopup_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setChannelCell(int row, const QString& channelText);
    void captionPorts();
    std::unique_ptr<Ui::TCComm> ui;
    TRouting routing_;
    QMenu* portPopup_ = nullptr;
    QMenu* interfacePopup_ = nullptr;
    int selRow_ = 1, selCol_ = 1;
};

extern TCComm* CComm;
