// Draws the chosen cells of a table as raised boxes (white top-left edge, dark bottom-right
// edge, filled with the cell's background or the fixed colour) with their text centred: the
// look of fixed and merged header cells. The other cells are drawn as usual.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

class TRaisedCellDelegate : public QStyledItemDelegate {
public:
    // raised(row, column): the cell is drawn as a raised box.
    TRaisedCellDelegate(QObject* parent, std::function<bool(int row, int column)> raised,
                        QColor fixedColour);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    std::function<bool(int, int)> raised_;
    QColor fixed_;
};
