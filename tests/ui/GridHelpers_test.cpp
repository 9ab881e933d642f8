// Cell text placement, the raised box and merged grid cells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableWidget>

#include "shell/ui/TJointGrid.h"
#include "shell/ui/TRaisedCellDelegate.h"
#include "shell/ui/TUtilsWindow.h"

TEST(TUtilsWindow, TextPositionFlagsInOrder) {
    QImage img(200, 100, QImage::Format_RGB32);
    QPainter p(&img);
    const QString text = "12.5";
    const QFontMetrics fm(p.font());
    const int w = fm.horizontalAdvance(text), h = fm.height();
    const QRect r(10, 20, 100, 40);  // edges 10, 20, 110, 60
    EXPECT_EQ(TUtilsWindow::TextPosition(p, text, 0, r), QPoint(12, 22));
    EXPECT_EQ(TUtilsWindow::TextPosition(p, text, 4 | 8, r),
              QPoint(10 + (100 - w) / 2, 20 + (40 - h) / 2));
    // 0x20 comes after 4: right-aligned.
    EXPECT_EQ(TUtilsWindow::TextPosition(p, text, 4 | 0x20, r).x(), 110 - w - 4);
    EXPECT_EQ(TUtilsWindow::TextPosition(p, text, 0x40, r).y(), 20);
    EXPECT_EQ(TUtilsWindow::TextPosition(p, text, 8 | 0x80, r).y(), 60 - h - 1);
}

TEST(TUtilsWindow, Draw3DBoxEdgesAndFill) {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    {
        QPainter p(&img);
        TUtilsWindow::Draw3DBox(p, Qt::green, QRect(2, 2, 10, 10));  // edges 2, 2, 12, 12
    }
    EXPECT_EQ(img.pixelColor(2, 5), QColor(Qt::white));   // left edge
    EXPECT_EQ(img.pixelColor(5, 2), QColor(Qt::white));   // top edge
    EXPECT_EQ(img.pixelColor(12, 5), QColor(Qt::black));  // right edge
    EXPECT_EQ(img.pixelColor(5, 12), QColor(Qt::black));  // bottom edge
    EXPECT_EQ(img.pixelColor(5, 11), QColor(128, 128, 128));
    EXPECT_EQ(img.pixelColor(6, 6), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(15, 15), QColor(Qt::blue));
}

namespace {
TJointGridInfo grid() {
    TJointGridInfo g;
    g.ColWidths = {50, 60, 70, 80, 90, 100};
    g.RowHeights = {20, 16, 16, 16, 16, 16};
    g.FixedRows = 1;
    g.GridLineWidth = 1;
    return g;
}
// The rectangle of cell (c, r) with one-pixel grid lines.
TJointGrid::Edges cellRect(const TJointGridInfo& g, int c, int r) {
    TJointGrid::Edges e;
    for (int i = 0; i < c; ++i) e.Left += g.ColWidths[size_t(i)] + 1;
    for (int i = 0; i < r; ++i) e.Top += g.RowHeights[size_t(i)] + 1;
    e.Right = e.Left + g.ColWidths[size_t(c)];
    e.Bottom = e.Top + g.RowHeights[size_t(r)];
    return e;
}
}  // namespace

TEST(TJointGrid, JoinColumnsOfTheHeaderRow) {
    TJointGrid j;
    TJointGridInfo g = grid();
    // Row 0 merges columns 3 and 4.
    TJointGrid::Edges first = cellRect(g, 3, 0);
    j.JoinColumns(g, first, 3, 0, 3, 4, 0);
    EXPECT_EQ(first.Right, cellRect(g, 3, 0).Right + 90);
    EXPECT_FALSE(g.DefaultDrawing);
    EXPECT_TRUE(g.MergeMark);
    TJointGrid::Edges last = cellRect(g, 4, 0);
    j.JoinColumns(g, last, 4, 0, 3, 4, 0);
    EXPECT_EQ(last.Left, cellRect(g, 3, 0).Left);
    // Another row: nothing happens.
    j.RestoreDefaultDrawing(g);
    TJointGrid::Edges other = cellRect(g, 3, 2);
    j.JoinColumns(g, other, 3, 2, 3, 4, 0);
    EXPECT_EQ(other, cellRect(g, 3, 2));
    EXPECT_TRUE(g.DefaultDrawing);
}

TEST(TJointGrid, JoinRowsAndBlock) {
    TJointGrid j;
    TJointGridInfo g = grid();
    TJointGrid::Edges e = cellRect(g, 1, 3);
    j.JoinRows(g, e, 1, 3, 1, 3, 1);
    EXPECT_EQ(e.Top, cellRect(g, 1, 1).Top);
    EXPECT_FALSE(g.MergeMark);  // a data cell

    TJointGrid::Edges whole, inner = cellRect(g, 2, 2);
    const TJointGrid::Edges before = inner;
    EXPECT_FALSE(j.JoinBlock(g, inner, 0, 2, 1, 1, 2, 3, &whole));  // outside the block
    EXPECT_EQ(inner, before);
    EXPECT_TRUE(j.JoinBlock(g, inner, 2, 2, 1, 1, 2, 3, &whole));
    EXPECT_EQ(whole.Left, cellRect(g, 1, 1).Left);
    EXPECT_EQ(whole.Top, cellRect(g, 1, 1).Top);
    EXPECT_EQ(whole.Right, cellRect(g, 2, 3).Right);
    // Extending down adds the row heights only (the grid line between them is not counted).
    EXPECT_EQ(whole.Bottom, cellRect(g, 2, 3).Bottom - 1);
    EXPECT_EQ(inner, whole);

    // Scrolled: the block starts above the top visible row; the text stays in view.
    g.TopRow = 2;
    TJointGrid::Edges cell = cellRect(g, 1, 3);
    EXPECT_TRUE(j.JoinBlock(g, cell, 1, 3, 1, 1, 2, 3, &whole));
    EXPECT_EQ(cell.Top, cellRect(g, 1, 2).Top);
    EXPECT_EQ(whole.Top, cellRect(g, 1, 1).Top);
}

TEST(TRaisedCellDelegate, ChosenCellsAreRaisedBoxesTheOthersPlain) {
    QTableWidget t(2, 2);
    t.horizontalHeader()->hide();
    t.verticalHeader()->hide();
    t.setShowGrid(false);
    t.setSpan(0, 0, 1, 2);  // a merged header cell
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) t.setItem(r, c, new QTableWidgetItem);
    t.setItemDelegate(new TRaisedCellDelegate(
        &t, [](int row, int) { return row == 0; }, QColor(Qt::green)));
    t.resize(200, 100);
    t.show();
    QApplication::processEvents();
    const QImage shot = t.viewport()->grab().toImage();
    const QRect merged = t.visualRect(t.model()->index(0, 0));
    ASSERT_GT(merged.width(), t.columnWidth(0));  // the span's rectangle, drawn once
    // White top-left edge, green inside, dark bottom-right edge over the whole span.
    EXPECT_EQ(shot.pixelColor(merged.left() + 3, merged.top()), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(merged.center()), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(merged.right() - 3, merged.bottom()), QColor(Qt::black));
    // A cell that is not chosen keeps the table's base colour.
    const QRect plain = t.visualRect(t.model()->index(1, 1));
    EXPECT_EQ(shot.pixelColor(plain.center()), t.palette().color(QPalette::Base));
}
