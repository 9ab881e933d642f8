// The print items dialog of the wave window's Print command (form CWaveDc, global CWaveDc):
// the user ticks the result items printed as table columns (at most 13) and may type a
// comment. OK takes both over; Ignore prints with the choice as it was and no comment; Cancel
// prints nothing.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace Ui {
class TCWaveDc;
}
class QPlainTextEdit;
class QTableWidget;

// The print items in order, each with its column alignment (0 left, 1 centred, 2 right).
struct WavePrintItemList {
    QStringList Names;
    QList<int> Alignments;
};

class TCWaveDc : public QDialog {
    Q_OBJECT
public:
    static constexpr int ResultIgnore = 5;

    // comments: receives the memo's lines on OK. flags: the 32 print flags, edited on OK.
    // items: cleared and filled with the 32 items. All owned by the caller.
    TCWaveDc(QStringList* comments, QWidget* owner, int32_t* flags, WavePrintItemList* items);
    ~TCWaveDc() override;

    void BitBtnClick(int tag);
    // Mouse released on a cell of the grid (row 0 the titles, column 1 the print flags).
    void StringGridMouseUp(Qt::MouseButton button, int row, int column);
    // The print column of data row `row` (from 1) as shown.
    int Shown(int row) const;

    QTableWidget* Grid() const;
    QPlainTextEdit* Memo() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showRow(int row);

    std::unique_ptr<Ui::TCWaveDc> ui;
    QStringList* comments_;
    int32_t* flags_;
    int32_t shown_[32] = {};
};

extern TCWaveDc* CWaveDc;
