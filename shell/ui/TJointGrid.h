// Merged cells in owner-drawn grids. The window keeps one TJointGrid and calls it from its
// cell drawing: RestoreDefaultDrawing, the join calls for every merged range, draw the
// (possibly widened) cell, DrawJoinedEdge.
#pragma once

#include <QRect>
#include <vector>

class QPainter;
class QTableWidget;

// What the join operations need of a grid: its column widths and row heights, grid line
// width, fixed columns and rows, top visible row, the default-drawing switch and the merge
// mark. Windows build one from their table (FromTable) or keep their own.
struct TJointGridInfo {
    std::vector<int> ColWidths;
    std::vector<int> RowHeights;
    int GridLineWidth = 1;
    int FixedCols = 0;
    int FixedRows = 0;
    int TopRow = 0;
    bool DefaultDrawing = true;
    bool MergeMark = false;

    // A table's geometry; its horizontal header counts as fixed row 0.
    static TJointGridInfo FromTable(const QTableWidget* table);
};

class TJointGrid {
public:
    // Rectangles use edges (left, top, right, bottom); right/bottom one past the cell.
    struct Edges {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool operator==(const Edges&) const = default;
    };

    void JoinColumns(TJointGridInfo& grid, Edges& rect, int col, int row, int firstCol, int lastCol,
                     int mergedRow) const;
    void JoinRows(TJointGridInfo& grid, Edges& rect, int col, int row, int firstRow, int lastRow,
                  int mergedCol) const;
    bool JoinBlock(TJointGridInfo& grid, Edges& rect, int col, int row, int firstCol, int firstRow,
                   int lastCol, int lastRow, Edges* whole) const;
    void RestoreDefaultDrawing(TJointGridInfo& grid) const { grid.DefaultDrawing = true; }
    // Draws a raised inner edge around a marked cell, then clears the mark.
    void DrawJoinedEdge(TJointGridInfo& grid, QPainter& painter, const Edges& rect) const;

private:
    static int width(const TJointGridInfo& g, int c) {
        return c >= 0 && c < int(g.ColWidths.size()) ? g.ColWidths[c] : 0;
    }
    static int height(const TJointGridInfo& g, int r) {
        return r >= 0 && r < int(g.RowHeights.size()) ? g.RowHeights[r] : 0;
    }
    static void mark(TJointGridInfo& g, int col, int row) {
        if (col < g.FixedCols || row < g.FixedRows) g.MergeMark = true;
    }
};
