#include "shell/ui/TFormPosition.h"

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

void TFormPosition::Close(QWidget* window) {
    if (window) Frame(window)->close();
}
