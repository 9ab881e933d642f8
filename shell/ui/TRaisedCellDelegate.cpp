#include "shell/ui/TRaisedCellDelegate.h"

#include <QPainter>

#include "shell/ui/TUtilsWindow.h"

TRaisedCellDelegate::TRaisedCellDelegate(QObject* parent,
                                         std::function<bool(int row, int column)> raised,
                                         QColor fixedColour)
    : QStyledItemDelegate(parent), raised_(std::move(raised)), fixed_(fixedColour) {}

void TRaisedCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (!raised_ || !raised_(index.row(), index.column())) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    // The cell's own background when it has one, else the fixed colour.
    const QVariant background = index.data(Qt::BackgroundRole);
    const QColor fill =
        background.canConvert<QBrush>() && background.value<QBrush>().style() != Qt::NoBrush
            ? background.value<QBrush>().color()
            : fixed_;
    // The rectangle spans a merged cell whole (the view hands the span's rectangle).
    TUtilsWindow::Draw3DBox(*p, fill, option.rect.adjusted(0, 0, -1, -1));
    p->save();
    p->setPen(option.palette.color(QPalette::Text));
    p->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    p->restore();
}
