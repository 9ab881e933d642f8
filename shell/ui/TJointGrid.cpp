/*
 * Works out the rectangles for drawing merged cells by moving the edges of one cell over its
 * neighbours. The class keeps no state: the join calls change the caller's rectangle and set flags
 * in the caller's grid info. A join touching a fixed row or column leaves a merge mark there,
 * which DrawJoinedEdge uses and clears.
 */
#include "shell/ui/TJointGrid.h"

#include <qdrawutil.h>

#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

TJointGridInfo TJointGridInfo::FromTable(const QTableWidget* t) {
    TJointGridInfo g;
    g.FixedRows = 1;
    g.ColWidths.reserve(t->columnCount());
    for (int c = 0; c < t->columnCount(); ++c) g.ColWidths.push_back(t->columnWidth(c));
    // The header takes index 0, so table row r is row r + 1 here.
    g.RowHeights.push_back(t->horizontalHeader()->height());
    for (int r = 0; r < t->rowCount(); ++r) g.RowHeights.push_back(t->rowHeight(r));
    g.GridLineWidth = t->showGrid() ? 1 : 0;
    // rowAt gives -1 when there is no row at the top, which leaves TopRow at 1.
    g.TopRow = 1 + qMax(0, t->rowAt(0));
    return g;
}

void TJointGrid::JoinColumns(TJointGridInfo& g, Edges& r, int col, int row, int firstCol,
                             int lastCol, int mergedRow) const {
    if (row != mergedRow) return;
    g.DefaultDrawing = false;
    if (col == firstCol) {
        // The first column reaches right over the others and the last one reaches left. A column
        // between them keeps its rectangle, but default drawing is off for it too.
        for (int c = col + 1; c <= lastCol; ++c) r.Right += width(g, c);
    } else if (col == lastCol) {
        for (int c = firstCol; c < lastCol; ++c) r.Left -= width(g, c);
        // Adds the grid lines crossed. For columns 1 to 3, each 50 wide with a line of 1, column 3
        // moves its left edge by 100 + 2 = 102.
        r.Left -= (lastCol - firstCol) * g.GridLineWidth;
    }
    mark(g, col, row);
}

void TJointGrid::JoinRows(TJointGridInfo& g, Edges& r, int col, int row, int firstRow, int lastRow,
                          int mergedCol) const {
    if (col != mergedCol) return;
    g.DefaultDrawing = false;
    if (row == firstRow) {
        for (int k = row + 1; k <= lastRow; ++k) r.Bottom += height(g, k);
    } else if (row == lastRow) {
        for (int k = firstRow; k < lastRow; ++k) r.Top -= height(g, k);
        r.Top -= (lastRow - firstRow) * g.GridLineWidth;
    }
    mark(g, col, row);
}

bool TJointGrid::JoinBlock(TJointGridInfo& g, Edges& r, int col, int row, int firstCol,
                           int firstRow, int lastCol, int lastRow, Edges* whole) const {
    // Unlike the other two joins, this one leaves the default drawing switch and the merge mark
    // alone and tells the caller by its result.
    if (col < firstCol || col > lastCol || row < firstRow || row > lastRow) return false;
    if (lastCol > firstCol) {
        for (int c = col + 1; c <= lastCol; ++c) r.Right += width(g, c);
        for (int c = firstCol; c < col; ++c) r.Left -= width(g, c);
        r.Left -= (col - firstCol) * g.GridLineWidth;
    }
    // A block of one row ends here, and whole is not written.
    if (lastRow == firstRow) return true;
    Edges block = r;
    for (int k = row + 1; k <= lastRow; ++k) block.Bottom += height(g, k);
    for (int k = firstRow; k < row; ++k) block.Top -= height(g, k);
    block.Top -= (row - firstRow) * g.GridLineWidth;
    if (g.TopRow > firstRow) {
        Edges cell = r;
        cell.Bottom = block.Bottom;
        // When the block starts above the visible rows, the cell's top goes up no further than
        // TopRow. With rows 2 to 5 of height 20, a line of 1, TopRow 4 and row 5, the top moves by
        // 20 + 1 = 21, while the whole block's moves by 60 + 3 = 63.
        const int from = qMin(g.TopRow, row);
        for (int k = from; k < row; ++k) cell.Top -= height(g, k);
        cell.Top -= (row - from) * g.GridLineWidth;
        r = cell;
    } else {
        r = block;
    }
    if (whole) *whole = block;
    return true;
}

void TJointGrid::DrawJoinedEdge(TJointGridInfo& g, QPainter& p, const Edges& r) const {
    if (g.MergeMark) {
        // Edges lie one past the cell but QRect corners are inclusive, hence the - 1: edges 10 and
        // 60 cover 10 to 59.
        const QRect rect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
        qDrawShadeRect(&p, rect, QPalette(), false, 1);
    }
    // Cleared in either case, so the mark does not carry over to the next cell drawn.
    g.MergeMark = false;
}
