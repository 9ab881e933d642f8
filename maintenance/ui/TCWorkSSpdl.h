// The marker dialog of the layout editor ("Add", form CWorkSSpdl, global CWorkSSpdl): the
// spindle ("---", "01" to "32"), the program ("ALL", "01" to "31") and the work position name
// ("---" and the data store's non-empty names) of a marker. OK needs a spindle for spindle
// markers and a name for work position markers; "DEL" (shown when an existing marker is edited)
// closes with Abort.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCWorkSSpdl;
}
class QComboBox;
class QPushButton;

class TCWorkSSpdl : public QDialog {
    Q_OBJECT
public:
    static constexpr int Abort = 3;  // result of "DEL"

    // spindle, program and name (16 bytes) are read at showing and written back on OK.
    TCWorkSSpdl(QWidget* owner, bool edit, int displayType, int* spindle, int* program, char* name);
    ~TCWorkSSpdl() override;

    // 1 DEL, 2 OK, 3 Cancel.
    void BitBtnClick(int tag);
    QComboBox* SNo() const;
    QComboBox* PNo() const;
    QComboBox* Name() const;
    QPushButton* Del() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCWorkSSpdl> ui;
    int displayType_;
    int* spindle_;
    int* program_;
    char* name_;
};

extern TCWorkSSpdl* CWorkSSpdl;
