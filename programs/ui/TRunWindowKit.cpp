#include "programs/ui/TRunWindowKit.h"

#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>

void TRunWindowKit::FixedChildFrame(QWidget* window, const QEvent* e) {
    if (e->type() != QEvent::ParentChange) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

QList<QLabel*> TRunWindowKit::StatusPanels(QWidget* window, std::initializer_list<int> widths) {
    auto* bar = new QStatusBar(window);
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(false);
    bar->setGeometry(0, window->height() - 22, window->width(), 22);
    QList<QLabel*> panels;
    for (int w : widths) {
        auto* l = new QLabel(bar);
        l->setObjectName(QString("StatusBar_%1").arg(panels.size()));
        l->setFixedWidth(w);
        bar->addWidget(l);
        panels << l;
    }
    return panels;
}
