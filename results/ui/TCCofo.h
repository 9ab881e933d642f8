// The collection forgetting window (form CCofo, global CCofo): the two collection flags of
// every collected unit (word "R000190": bit 0 numerical, bit 1 wave).
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TCCofo;
}

class TCCofo : public QWidget {
    Q_OBJECT
public:
    explicit TCCofo(QWidget* owner);
    ~TCCofo() override;
    void FormSettings(int mode);
    // A click on a data cell (row 1..32 = unit, column 1 numerical, 2 wave) switches it.
    void StringGridClick(int row, int col);
    // 0 Transmit, 1 Receive, 2 Close.
    void BitBtnClick(int tag);
    // The cell's value ("0", "1" or "" at first) and the text it shows.
    QString CellValue(int row, int col) const;
    QString CellText(int row, int col) const;
    // Shows every cell's text again (after the collected units or values changed).
    void Redraw();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setValue(int row, int col, const QString& value);
    std::unique_ptr<Ui::TCCofo> ui;
};

extern TCCofo* CCofo;
