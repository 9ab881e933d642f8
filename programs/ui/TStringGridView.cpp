/*
 * Shows the cells of a borrowed TProgramGrid and scrolls by whole cells. Scroll bars, SetLeftCol,
 * SetTopRow and SetCurrent lead to setTopLeft, which clamps the new corner, copies it to the bars
 * and announces the move. Changes of size or layout go through updateBars instead, which also sets
 * the bars' ranges and does not emit TopLeftChanged. CellRect holds the geometry; painting and hit
 * testing both use it through forEachShownCell, so they agree on where a cell lies.
 */
#include "programs/ui/TStringGridView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "programs/TProgramEditor.h"

TStringGridView::TStringGridView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setPageStep(1);
    verticalScrollBar()->setPageStep(1);
}

void TStringGridView::SetGrid(const TProgramGrid* grid) {
    grid_ = grid;
    // Every column falls back to the default width, so widths set with SetColWidth are lost and
    // have to be set again after this call. Before a grid is set the list is empty and SetColWidth
    // does nothing.
    widths_.assign(size_t(ColCount()), defaultColWidth_);
    leftCol_ = fixedCols_;
    topRow_ = fixedRows_;
    col_ = std::min(fixedCols_, std::max(0, ColCount() - 1));
    row_ = std::min(fixedRows_, std::max(0, RowCount() - 1));
    updateBars();
    viewport()->update();
}

int TStringGridView::ColCount() const {
    return grid_ ? grid_->ColCount() : 0;
}

int TStringGridView::RowCount() const {
    return grid_ ? grid_->RowCount() : 0;
}

void TStringGridView::SetFixed(int cols, int rows) {
    fixedCols_ = std::max(0, cols);
    fixedRows_ = std::max(0, rows);
    leftCol_ = fixedCols_;
    topRow_ = fixedRows_;
    col_ = std::max(col_, fixedCols_);
    row_ = std::max(row_, fixedRows_);
    updateBars();
    viewport()->update();
}

void TStringGridView::SetDefaultColWidth(int w) {
    defaultColWidth_ = w;
    widths_.assign(size_t(ColCount()), w);
    updateBars();
    viewport()->update();
}

void TStringGridView::SetColWidth(int col, int w) {
    if (col < 0 || col >= int(widths_.size())) return;
    widths_[size_t(col)] = w;
    updateBars();
    viewport()->update();
}

int TStringGridView::ColWidth(int col) const {
    // A column without an entry counts as 0 wide, which makes its CellRect empty, so it is neither
    // painted nor hit.
    return col >= 0 && col < int(widths_.size()) ? widths_[size_t(col)] : 0;
}

void TStringGridView::SetRowHeight(int h) {
    rowHeight_ = std::max(1, h);
    updateBars();
    viewport()->update();
}

int TStringGridView::fixedWidth() const {
    int w = 0;
    for (int c = 0; c < fixedCols_ && c < ColCount(); ++c) w += ColWidth(c) + 1;
    return w;
}

int TStringGridView::fixedHeight() const {
    return std::min(fixedRows_, RowCount()) * (rowHeight_ + 1);
}

int TStringGridView::MaxLeftCol() const {
    const int room = viewport()->width() - fixedWidth();
    int used = 0, left = ColCount();
    // Counts columns back from the last while they still fit. The extra pixel of room lets the
    // last column's line fall outside the view. With a 300-pixel view, one fixed column and widths
    // of 48, room is 251 and five columns (245) fit, so 20 columns give 15.
    while (left - 1 >= fixedCols_ && used + ColWidth(left - 1) + 1 <= room + 1) {
        used += ColWidth(left - 1) + 1;
        --left;
    }
    return std::max(fixedCols_, std::min(left, ColCount() - 1));
}

int TStringGridView::MaxTopRow() const {
    const int room = viewport()->height() - fixedHeight();
    // At least one row counts as fitting, even in a view too low for it. With a height of 200,
    // rows of 20 and one fixed row, room is 179 and fit is 180 / 21 = 8, so 50 rows give 42.
    const int fit = std::max(1, (room + 1) / (rowHeight_ + 1));
    return std::max(fixedRows_, RowCount() - fit);
}

void TStringGridView::updateBars() {
    // Setting a range can change a bar's value at once, and Qt then calls scrollContentsBy. The
    // flag keeps that call from moving the corner while one bar is new and the other still old.
    syncing_ = true;
    horizontalScrollBar()->setRange(fixedCols_, MaxLeftCol());
    verticalScrollBar()->setRange(fixedRows_, MaxTopRow());
    // Both maximum functions return at least the fixed count, so the bounds given to clamp are
    // never reversed, even without a grid.
    leftCol_ = std::clamp(leftCol_, fixedCols_, MaxLeftCol());
    topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
    horizontalScrollBar()->setValue(leftCol_);
    verticalScrollBar()->setValue(topRow_);
    syncing_ = false;
}

void TStringGridView::setTopLeft(int left, int top) {
    left = std::clamp(left, fixedCols_, MaxLeftCol());
    top = std::clamp(top, fixedRows_, MaxTopRow());
    // An unchanged corner ends here, so listeners hear of real moves only and may set the same
    // position again without a loop.
    if (left == leftCol_ && top == topRow_) return;
    leftCol_ = left;
    topRow_ = top;
    syncing_ = true;
    horizontalScrollBar()->setValue(leftCol_);
    verticalScrollBar()->setValue(topRow_);
    syncing_ = false;
    viewport()->update();
    emit TopLeftChanged();
}

void TStringGridView::SetLeftCol(int col) {
    setTopLeft(col, topRow_);
}

void TStringGridView::SetTopRow(int row) {
    setTopLeft(leftCol_, row);
}

void TStringGridView::scrollContentsBy(int, int) {
    // The bars count cells, not pixels, so the deltas are ignored and both bar values are read
    // afresh.
    if (syncing_) return;
    setTopLeft(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TStringGridView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateBars();
}

QRect TStringGridView::CellRect(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
    int x = 0;
    if (col < fixedCols_) {
        for (int c = 0; c < col; ++c) x += ColWidth(c) + 1;
    } else {
        // Columns between the fixed ones and leftCol_ are scrolled away. With one fixed column,
        // widths of 48 and leftCol_ 3, column 4 starts at 49 + 49 = 98.
        if (col < leftCol_) return {};
        x = fixedWidth();
        for (int c = leftCol_; c < col; ++c) x += ColWidth(c) + 1;
    }
    int y = 0;
    if (row < fixedRows_) {
        y = row * (rowHeight_ + 1);
    } else {
        if (row < topRow_) return {};
        y = fixedHeight() + (row - topRow_) * (rowHeight_ + 1);
    }
    if (x >= viewport()->width() || y >= viewport()->height()) return {};
    return QRect(x, y, ColWidth(col), rowHeight_);
}

void TStringGridView::forEachShownCell(
    const std::function<bool(int col, int row, const QRect& rect)>& visit) const {
    for (int r = 0; r < RowCount(); ++r) {
        if (r >= fixedRows_ && r < topRow_) continue;
        for (int c = 0; c < ColCount(); ++c) {
            if (c >= fixedCols_ && c < leftCol_) continue;
            const QRect rect = CellRect(c, r);
            if (!rect.isEmpty() && !visit(c, r, rect)) return;
        }
    }
}

bool TStringGridView::CellAt(const QPoint& p, int& col, int& row) const {
    col = row = -1;
    forEachShownCell([&](int c, int r, const QRect& rect) {
        // The rectangle grows by one pixel to the right and below, so a point on a cell's grid
        // line belongs to that cell.
        if (!rect.adjusted(0, 0, 1, 1).contains(p)) return true;
        col = c;
        row = r;
        return false;
    });
    return col >= 0;
}

void TStringGridView::SetCurrent(int col, int row) {
    // With fixed cells only there is nothing to select, and the clamps below would get reversed
    // bounds.
    if (ColCount() <= fixedCols_ || RowCount() <= fixedRows_) return;
    col = std::clamp(col, fixedCols_, ColCount() - 1);
    row = std::clamp(row, fixedRows_, RowCount() - 1);
    col_ = col;
    row_ = row;
    int left = leftCol_, top = topRow_;
    // Right end of the current column, its line included, if l were the left column. The view
    // scrolls right one column at a time until this end fits or the column itself is leftmost, so
    // a column wider than the view shows its start.
    auto rightEdge = [this, col](int l) {
        int x = fixedWidth();
        for (int c = l; c <= col; ++c) x += ColWidth(c) + 1;
        return x;
    };
    if (col < left) left = col;
    while (left < col && left < MaxLeftCol() && rightEdge(left) > viewport()->width() + 1) ++left;
    const int fit = std::max(1, (viewport()->height() - fixedHeight() + 1) / (rowHeight_ + 1));
    if (row < top) top = row;
    // Scrolls just far enough to make the row the last whole one: with top 1, fit 8 and row 12,
    // top becomes 5 and rows 5 to 12 show.
    if (row >= top + fit) top = row - fit + 1;
    setTopLeft(left, top);
    // setTopLeft repaints only when the corner moves, but the focus frame has to move in any case.
    viewport()->update();
    emit CellSelected(col, row);
}

void TStringGridView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    if (!grid_) return;
    const QColor line(0xa0, 0xa0, 0xa0);
    forEachShownCell([&](int c, int r, const QRect& rect) {
        p.save();
        p.setClipRect(rect);
        if (OnDrawCell) {
            OnDrawCell(p, c, r, rect);
        } else {
            const bool fixed = c < fixedCols_ || r < fixedRows_;
            p.fillRect(rect, fixed ? QColor(0xf0, 0xf0, 0xf0) : palette().color(QPalette::Base));
            p.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::fromStdString(grid_->Cell(c, r)));
        }
        // Ends the clipping to the cell, since the grid lines lie one pixel outside its rectangle.
        // It also undoes whatever pen or brush OnDrawCell has set.
        p.restore();
        p.setPen(line);
        p.drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom() + 1);
        p.drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
        if (hasFocus() && c == col_ && r == row_) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            p.drawRect(rect.adjusted(1, 1, -2, -2));
        }
        return true;
    });
}

void TStringGridView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    int c = -1, r = -1;
    if (e->button() == Qt::LeftButton && CellAt(e->position().toPoint(), c, r) && c >= fixedCols_ &&
        r >= fixedRows_)
        SetCurrent(c, r);
}

void TStringGridView::mouseReleaseEvent(QMouseEvent* e) {
    int c = -1, r = -1;
    CellAt(e->position().toPoint(), c, r);
    emit MouseReleased(e->button(), c, r);
}

void TStringGridView::keyPressEvent(QKeyEvent* e) {
    const int page = std::max(1, (viewport()->height() - fixedHeight()) / (rowHeight_ + 1));
    switch (e->key()) {
        case Qt::Key_Left:
            // The arrow, page, Home and End keys may name a cell outside the grid or among the
            // fixed ones; SetCurrent clamps it, so the selection stops at the edge.
            SetCurrent(col_ - 1, row_);
            return;
        case Qt::Key_Right:
            SetCurrent(col_ + 1, row_);
            return;
        case Qt::Key_Up:
            SetCurrent(col_, row_ - 1);
            return;
        case Qt::Key_Down:
            SetCurrent(col_, row_ + 1);
            return;
        case Qt::Key_PageUp:
            SetCurrent(col_, row_ - page);
            return;
        case Qt::Key_PageDown:
            SetCurrent(col_, row_ + page);
            return;
        case Qt::Key_Home:
            SetCurrent(fixedCols_, row_);
            return;
        case Qt::Key_End:
            SetCurrent(ColCount() - 1, row_);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit KeyTyped(QChar('\r'));
            return;
        default:
            break;
    }
    const QString t = e->text();
    // Only printable text becomes KeyTyped, and only its first character; Escape, Tab and the like
    // go on to the base class.
    if (!t.isEmpty() && t[0].isPrint()) {
        emit KeyTyped(t[0]);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void TStringGridView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
    emit Entered();
}
