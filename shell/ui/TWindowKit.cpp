#include "shell/ui/TWindowKit.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

void TWindowKit::ConnectButtons(QWidget* window, const std::function<void(int)>& handler) {
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        const QVariant tag = b->property("Tag");
        if (!tag.isValid()) continue;
        const int t = tag.toInt();
        QObject::connect(b, &QPushButton::clicked, window, [handler, t] { handler(t); });
    }
}

QTableWidgetItem* TWindowKit::SetValueCell(QTableWidget* grid, int row, int col,
                                           const QVariant& value, const QString& text) {
    QTableWidgetItem* it = grid->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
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
