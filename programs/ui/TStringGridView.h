// An owner-drawn string grid over the cells of a TProgramGrid: fixed rows and columns that do
// not scroll, scrolling by whole columns and rows (LeftCol, TopRow), one current cell, and the
// events the editor windows act on (cell drawing, key press, mouse release, top-left change,
// cell selection, focus in). Column c is ColWidth(c) pixels wide with a 1-pixel line after it.
#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <vector>

class TProgramGrid;

class TStringGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TStringGridView(QWidget* parent = nullptr);

    // The cells shown (not owned); the grid's size gives the column and row counts.
    void SetGrid(const TProgramGrid* grid);
    const TProgramGrid* Grid() const { return grid_; }
    int ColCount() const;
    int RowCount() const;
    void SetFixed(int cols, int rows);
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    void SetDefaultColWidth(int w);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetColWidth(int col, int w);
    int ColWidth(int col) const;
    void SetRowHeight(int h);
    int RowHeight() const { return rowHeight_; }

    int LeftCol() const { return leftCol_; }
    int TopRow() const { return topRow_; }
    // Clamped to the scrollable range; emits TopLeftChanged when it moves.
    void SetLeftCol(int col);
    void SetTopRow(int row);
    // The largest left column (top row) that still fills the view.
    int MaxLeftCol() const;
    int MaxTopRow() const;

    int Col() const { return col_; }
    int Row() const { return row_; }
    // Makes a non-fixed cell current (scrolling it into view) and emits CellSelected.
    void SetCurrent(int col, int row);

    // The cell's rectangle in the viewport; empty when it is not shown.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; false outside every cell.
    bool CellAt(const QPoint& p, int& col, int& row) const;

    // Draws one cell (the painter is clipped to rect); without it the text is drawn plainly.
    std::function<void(QPainter&, int col, int row, const QRect& rect)> OnDrawCell;
    int Tag = 0;

signals:
    void TopLeftChanged();
    void CellSelected(int col, int row);
    // A released mouse button over a cell (col and row -1 outside every cell).
    void MouseReleased(Qt::MouseButton button, int col, int row);
    // A typed character (Enter included as '\r').
    void KeyTyped(QChar key);
    void Entered();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Calls visit for every shown cell, row by row, until it returns false.
    void forEachShownCell(
        const std::function<bool(int col, int row, const QRect& rect)>& visit) const;
    int fixedWidth() const;
    int fixedHeight() const;
    void updateBars();
    void setTopLeft(int left, int top);

    const TProgramGrid* grid_ = nullptr;
    int fixedCols_ = 1, fixedRows_ = 1;
    int defaultColWidth_ = 48, rowHeight_ = 20;
    std::vector<int> widths_;
    int leftCol_ = 1, topRow_ = 1;
    int col_ = 1, row_ = 1;
    bool syncing_ = false;
};
