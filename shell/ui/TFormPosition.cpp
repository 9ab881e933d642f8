/*
 * Places, sizes and closes windows that may be MDI children or windows of their own. The methods
 * first go through Frame, so that moves and sizes act on the outer widget rather than on the
 * content inside it. Exchange carries the position to and from the ini file, and the other steps
 * keep a window within the main window's work area.
 */
#include "shell/ui/TFormPosition.h"

#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include "platform/Home.h"
#include "platform/IniFile.h"

QWidget* TFormPosition::Frame(QWidget* window) {
    QWidget* parent = window ? window->parentWidget() : nullptr;
    return qobject_cast<QMdiSubWindow*>(parent) ? parent : window;
}

void TFormPosition::Exchange(QWidget* window, const std::string& section, int mode) {
    if (!window) return;
    IniFile ini(home::file("Forms.zin"));
    QWidget* frame = Frame(window);
    if (mode == 0) {
        frame->move(ini.readInteger(section, "FormLeft", 0),
                    ini.readInteger(section, "FormTop", 0));
        // Done after the move, because the stored position may lie outside the current work area.
        if (frame->isWindow()) KeepOverWorkArea(frame);
    } else if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        ini.writeInteger(section, "FormTop", frame->y());
        ini.writeInteger(section, "FormLeft", frame->x());
    }
}

// A window of its own (a dialog) over the main window's client area as far as it fits, never
// over the main window's menus and tool bars.
void TFormPosition::KeepOverWorkArea(QWidget* frame) {
    QWidget* owner = frame->parentWidget() ? frame->parentWidget()->window() : nullptr;
    auto* main = qobject_cast<QMainWindow*>(owner);
    if (!main || !main->centralWidget()) return;
    QWidget* central = main->centralWidget();
    const QRect area(central->mapToGlobal(QPoint(0, 0)), central->size());
    // Before a window is shown its decoration is not yet known, so the plain size is used.
    const QSize size = frame->isVisible() ? frame->frameGeometry().size() : frame->size();
    // The inner qMax keeps the upper bound from falling below the lower one. With an area from 100
    // to 899 and a width of 900 the upper bound would be 0; it becomes 100, so the window starts
    // at the area's left edge.
    const int left =
        qBound(area.left(), frame->x(), qMax(area.left(), area.right() + 1 - size.width()));
    const int top =
        qBound(area.top(), frame->y(), qMax(area.top(), area.bottom() + 1 - size.height()));
    frame->move(left, top);
}

QSize TFormPosition::FrameExtra(QWidget* window) {
    QWidget* frame = Frame(window);
    if (frame == window) return QSize(0, 0);
    // Applies a pending layout first, so that the two sizes compared below belong together.
    if (QLayout* l = frame->layout()) l->activate();
    return frame->size() - window->size();
}

void TFormPosition::Resize(QWidget* window, int width, int height) {
    if (!window) return;
    QWidget* frame = Frame(window);
    const QSize extra = FrameExtra(window);
    // The limits are applied in order: content minimum plus frame, then the MDI area, then the
    // frame's own minimum and maximum. A later limit wins over an earlier one.
    QSize want = QSize(width, height).expandedTo(window->minimumSizeHint() + extra);
    auto* sub = qobject_cast<QMdiSubWindow*>(frame);
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (area) want = want.boundedTo(area->viewport()->size());
    frame->resize(want.expandedTo(frame->minimumSize()).boundedTo(frame->maximumSize()));
    if (area) {
        // Measured after the resize. A frame larger than the area leaves negative room, which
        // counts as 0 and puts the frame at the area's top or left.
        const QSize room = area->viewport()->size() - frame->size();
        frame->move(qBound(0, frame->x(), qMax(0, room.width())),
                    qBound(0, frame->y(), qMax(0, room.height())));
    }
}

void TFormPosition::Close(QWidget* window) {
    if (window) Frame(window)->close();
}
