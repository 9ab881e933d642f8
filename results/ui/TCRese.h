// The receive filter window (form CRese, global CRese): for each unit, which collected results
// are kept: numerical on/off and its judge filter, waves off/two/four channels with their
// judge filter, all programs or a selection. Works on a copy of the receive setting block; OK
// stores it (while the receive threads stand), saves ReceiveSetting.zdt and, while collecting,
// synchronises the ring indices before the threads go on.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/SpindleReceiveSetting.h"

namespace Ui {
class TCRese;
}

class TCRese : public QWidget {
    Q_OBJECT
public:
    explicit TCRese(QWidget* owner);
    ~TCRese() override;

    // 0: the window's block into the grid; 1: the grid into the block (element 70 = element 0
    // + element 35).
    void ExchangeValues(int direction);
    // A left click on a data cell (row 1..32 = unit, column 1..5).
    void StringGridMouseUp(int row, int col);
    // 0 OK, 1 Cancel.
    void BitBtnClick(int tag);
    void FormSettings(int mode);

    // The value a cell holds and the text it shows.
    int CellValue(int row, int col) const;
    QString CellText(int row, int col) const;
    // The text of a value in a column (1..5); "?" for a value this window never produces.
    static QString ValueText(int col, int value);

    SpindleReceiveSetting Block[32];

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setCell(int row, int col, int value);

    std::unique_ptr<Ui::TCRese> ui;
};

extern TCRese* CRese;
