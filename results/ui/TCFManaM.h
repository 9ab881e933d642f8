// The file manager's "Auto delete" dialog (global CFManaM): the maintenance settings of the
// data folder (at start, regular time, age limit in days, total size limit in MB).
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCFManaM;
}

class TCFManaM : public QDialog {
    Q_OBJECT
public:
    explicit TCFManaM(QWidget* owner);
    ~TCFManaM() override;
    // 0 OK: stores the settings; 1 Cancel.
    void BitBtnClick(int tag);
    // Opens the number pad for field 1 (days) or 2 (MB).
    void EditClick(int field);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::unique_ptr<Ui::TCFManaM> ui;
};

extern TCFManaM* CFManaM;
