/*
 * Helpers that windows call to set up shared parts: MDI frame flags, status labels, cell entry on
 * a table and a titled number edit. The kit keeps no state itself; what lives on belongs to a Qt
 * parent or to the frame passed in. Cell entry works through an event filter that turns Enter and
 * mouse releases into calls of one callback.
 */
#include "programs/ui/TRunWindowKit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <cstdio>
#include <utility>

#include "shell/ui/TFeatureFrame.h"

namespace {

// The filter of RouteCellEntry, over the grid and its viewport.
class CellEntryFilter : public QObject {
public:
    CellEntryFilter(QTableWidget* grid, int firstCol, std::function<void(int, int)> edit)
        : QObject(grid),
          grid_(grid),
          viewport_(grid->viewport()),
          firstCol_(firstCol),
          edit_(std::move(edit)) {
        // Qt delivers key presses to the grid itself but mouse events to its viewport, so the
        // filter has to sit on both.
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        QTableWidget* g = grid_;
        if (watched == g && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                edit_(g->currentRow(), g->currentColumn());
                return true;
            }
        }
        // The viewport is compared by its address kept from the start: the filter also sees
        // the events of the grid's own destruction, when the grid is no scroll area any more.
        if (watched == viewport_ && event->type() == QEvent::MouseButtonRelease && g->isEnabled()) {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            const int row = g->rowAt(p.y()), col = g->columnAt(p.x());
            // rowAt gives -1 below the last row, which is rejected along with row 0. columnAt
            // gives -1 right of the last column; with firstCol_ at -1 this passes, and edit_ then
            // receives column -1.
            if (row >= 1 && col >= firstCol_) {
                g->setCurrentCell(row, col);
                edit_(row, col);
                return true;
            }
        }
        return false;
    }

private:
    QTableWidget* grid_;
    const QObject* viewport_;
    int firstCol_;
    std::function<void(int, int)> edit_;
};

}  // namespace

void TRunWindowKit::FixedChildFrame(QWidget* window, const QEvent* e) {
    if (e->type() != QEvent::ParentChange) return;
    // QMdiArea wraps a window by reparenting it into a QMdiSubWindow, so the cast finds the frame
    // at that moment and gives null under another kind of parent.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

QList<QLabel*> TRunWindowKit::StatusPanels(QWidget* window, std::initializer_list<int> widths) {
    auto* bar = new QStatusBar(window);
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(false);
    // Placed by hand from the window's present size, so the window needs its final size before the
    // call.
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

void TRunWindowKit::RouteCellEntry(QTableWidget* grid, int firstCol,
                                   std::function<void(int row, int col)> edit) {
    new CellEntryFilter(grid, firstCol, std::move(edit));
}

void TRunWindowKit::CaptionedNumberEdit(TFeatureFrame* frame, const FKEYRANGE* ranges, int count,
                                        QLineEdit* edit, const QLabel* caption) {
    frame->SetRanges(ranges, count);
    // The caption is read when the frame calls this, so a later text change is picked up; the
    // label must live as long as the callback can run.
    frame->AdjustRange = [caption](FKEYRANGE& r, QLineEdit*) {
        std::snprintf(r.Title, sizeof r.Title, "%s", caption->text().toUtf8().constData());
    };
    frame->AddNumberEdit(edit);
}
