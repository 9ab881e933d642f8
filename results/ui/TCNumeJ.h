// Judge details of one result ("Judge details", global CNumeJ): the judgement of every judged
// item, "OK", "+NG", "-NG", "+-NG", or nothing for an item that was not judged.
#pragma once

#include <QDialog>
#include <memory>

#include "link/ZEVNUME.h"

namespace Ui {
class TCNumeJ;
}

class TCNumeJ : public QDialog {
    Q_OBJECT
public:
    TCNumeJ(QWidget* owner, const ZEVNUME& result);
    ~TCNumeJ() override;
    // Makes the dialog into CNumeJ, shows it modally and frees it.
    static void Run(QWidget* owner, const ZEVNUME& result);

    // Code of item k (0-based) of block b (0 final, 1 to 3 judge 1 to 3): 4 not judged, else
    // minus-NG x 2 + plus-NG.
    static int ItemCode(const ZEVNUME& result, int block, int k);
    static QString CodeText(int code);
    // The text of a cell of the right grid (row 0 is the header).
    QString Cell(int row, int col) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::unique_ptr<Ui::TCNumeJ> ui;
};

extern TCNumeJ* CNumeJ;
