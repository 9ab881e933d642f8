#include "shell/ui/TFormPosition.h"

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
    } else if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        ini.writeInteger(section, "FormTop", frame->y());
        ini.writeInteger(section, "FormLeft", frame->x());
    }
}

void TFormPosition::Resize(QWidget* window, int width, int height) {
    if (!window) return;
    QWidget* frame = Frame(window);
    const QSize extra = frame->size() - window->size();
    QSize want = QSize(width, height).expandedTo(window->minimumSizeHint() + extra);
    auto* sub = qobject_cast<QMdiSubWindow*>(frame);
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (area) want = want.boundedTo(area->viewport()->size());
    frame->resize(want.expandedTo(frame->minimumSize()).boundedTo(frame->maximumSize()));
    if (area) {
        const QSize room = area->viewport()->size() - frame->size();
        frame->move(qBound(0, frame->x(), qMax(0, room.width())),
                    qBound(0, frame->y(), qMax(0, room.height())));
    }
}

void TFormPosition::Close(QWidget* window) {
    if (window) Frame(window)->close();
}
