/*
 * Wires buttons by their Tag property, fills grid cells, reads and sets radio groups, and works
 * out the widths a grid and a window title need. The functions hold no state; they find what they
 * need through Qt properties, object names and item data, so those strings must match the ones set
 * on the widgets.
 */
#include "shell/ui/TWindowKit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <algorithm>

void TWindowKit::ConnectButtons(QWidget* window, const std::function<void(int)>& handler) {
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        const QVariant tag = b->property("Tag");
        if (!tag.isValid()) continue;
        const int t = tag.toInt();
        // The tag is copied now, so a later change of the property has no effect; a second call
        // for the same window would run the handler twice per click.
        QObject::connect(b, &QPushButton::clicked, window, [handler, t] { handler(t); });
    }
}

QPushButton* TWindowKit::ButtonByTag(const QWidget* window, int tag) {
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        const QVariant t = b->property("Tag");
        if (t.isValid() && t.toInt() == tag) return b;
    }
    return nullptr;
}

QTableWidgetItem* TWindowKit::SetValueCell(QTableWidget* grid, int row, int col,
                                           const QVariant& value, const QString& text) {
    QTableWidgetItem* it = grid->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The grid owns the item from here on.
        grid->setItem(row, col, it);
    }
    it->setData(Qt::UserRole, value);
    it->setText(text);
    return it;
}

bool TWindowKit::IsPadRequest(const QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) return true;
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

namespace {
QRadioButton* RadioItem(const QGroupBox* group, int i) {
    return group->findChild<QRadioButton*>(QString("%1_item%2").arg(group->objectName()).arg(i));
}
}  // namespace

int TWindowKit::RadioIndex(const QGroupBox* group) {
    if (!group) return -1;
    for (int i = 0;; ++i) {
        const QRadioButton* r = RadioItem(group, i);
        // The first missing number ends the search, so items must be numbered from 0 without gaps.
        if (!r) return -1;
        if (r->isChecked() && !r->isHidden()) return i;
    }
}

void TWindowKit::SetRadioIndex(QGroupBox* group, int index) {
    if (!group) return;
    for (int i = 0;; ++i) {
        QRadioButton* r = RadioItem(group, i);
        if (!r) return;
        // A checked button of an exclusive set cannot be unchecked on its own.
        const bool exclusive = r->autoExclusive();
        r->setAutoExclusive(false);
        r->setChecked(i == index);
        r->setAutoExclusive(exclusive);
    }
}

void TWindowKit::FitGridWidth(QTableView* grid) {
    if (!grid || !grid->model()) return;
    int width = 2 * grid->frameWidth();
    if (!grid->verticalHeader()->isHidden()) width += grid->verticalHeader()->sizeHint().width();
    // Room for the scroll bar is counted even while it is hidden under the as-needed policy, so
    // its appearance covers no column. Frame 1, header 30, bar 16 and two columns of 100 give 2 +
    // 30 + 16 + 200 = 248.
    if (grid->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) width += grid->columnWidth(c);
    grid->setMinimumWidth(width);
}

int TWindowKit::TitleWidth(const QWidget* window) {
    if (!window) return 0;
    const QStyle* style = window->style();
    const int bar = std::max(style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 16);
    const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
    // With a title 120 wide, a bar of 20 and an average character of 7 this is 120 + 80 + 14 =
    // 214.
    return fm.horizontalAdvance(window->windowTitle()) + 4 * bar + 2 * fm.averageCharWidth();
}
