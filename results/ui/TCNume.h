// The numerical monitor (form CNume, global CNume): the latest collected results, one per row,
// arranged by work position, by spindle or newest first; NG values in red bold.
#pragma once

#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/ZEVNUME.h"

namespace Ui {
class TCNume;
}
class QTableView;

class TCNume : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 31;
    static constexpr int Rows = 100;
    static const char* const Header;
    // The design widths suit the design font; with the font a grid of the 31 result columns has
    // after translation, a column is widened where its header or its longest usual value would
    // be cut off. widths receives the widths.
    static void FitColumnWidths(QTableView* grid, int32_t* widths);
    // The column mask pair of each of the 31 result columns (also the viewer's).
    static const uint32_t (&ColumnMaskTable)[Columns][2];
    // Shows the result columns switched on at their widths and hides the others (the monitor,
    // the viewer and the wave numerical list alike).
    static void ApplyColumns(QTableView* grid, const int32_t* widths, const int32_t* shown);
    // True when a result with these judge code flags is NG in a column of that mask pair.
    static bool ColumnMarked(const uint32_t (&masks)[2], uint64_t flags) {
        return (uint32_t(flags) & masks[0]) || (uint32_t(flags >> 32) & masks[1]);
    }

    // The numerical file viewer for the Receive button: closes a viewer that is open (and lets
    // it go), then opens one owned by the monitor on count results read from unit. Set by the
    // program that has the viewer; without it the Receive button stays disabled.
    static std::function<void(TCNume* owner, int unit, int count)> ReceiveViewer;

    explicit TCNume(QWidget* owner);
    ~TCNume() override;

    void RefreshRows();
    // block: ColumnWidths followed by ColumnShown.
    void ApplyColumns();
    void FormSettings(int mode);
    void BitBtnClick(int tag);
    // A click on a grid cell: the judge code column opens the judge details of its result. The
    // result is the one the row held when the mouse button went down (StringGridPress), even
    // when a newer result has replaced the row before the button came up.
    void StringGridPress(int row, int col);
    void StringGridClick(int row, int col);
    // Tests set it to see the judge details' result instead of the modal dialog.
    static std::function<void(const ZEVNUME&)> JudgeDetailsHook;
    // Closes the monitor (its frame in the MDI area); Esc does it whichever child has focus.
    void CloseMonitor();

    // The cell text and whether it is drawn as NG, as the grid shows them (data row r from 0).
    QString CellText(int row, int col) const;
    bool CellMarked(int row, int col) const;
    int DataRowCount() const;
    int DisplayTypeIndex() const;
    void SetDisplayType(int index);

    ZEVNUME RowBuffer[Rows];
    // Widths then switches: one block of 62 integers, as the column dialog takes it.
    int32_t ColumnBlock[2 * Columns];
    int32_t* ColumnWidths = ColumnBlock;
    int32_t* ColumnShown = ColumnBlock + Columns;
    // [0..31] units, [32..62] programs, [63] judge filter 0 ALL, 1 OK, 2 NG.
    int32_t DisplayFilter[64];
    uint32_t ColumnMasks[Columns][2];

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Shows RowBuffer in rowCount grid rows.
    void drawRows(int rowCount);
    std::string drawKey() const;
    void escShortcut();
    bool marked(const ZEVNUME& rec, int col) const;

    std::unique_ptr<Ui::TCNume> ui;
    bool shownOnce_ = false;
    ZEVNUME pressed_{};
    int pressedRow_ = -1;
    QPointer<QShortcut> esc_;
    // What the grid shows: the results of its rows and the key they were drawn with.
    std::vector<ZEVNUME> drawn_;
    int drawnCount_ = -1;
    std::string drawnKey_;
};

extern TCNume* CNume;
