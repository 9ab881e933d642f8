// The start display window (form CStartDisp, global CStartDisp): what the program opens at
// start (Forms.zin [StartDisplay]) and the caption suffix of the main window.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TCStartDisp;
}

class TCStartDisp : public QWidget {
    Q_OBJECT
public:
    explicit TCStartDisp(QWidget* owner);
    ~TCStartDisp() override;
    void FormSettings(int mode);
    // 0 loads the section into the controls, 1 writes it.
    void StartDisplaySettings(int mode);
    // 1 OK, 2 Cancel.
    void BitBtnClick(int tag);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TCStartDisp> ui;
};

extern TCStartDisp* CStartDisp;
