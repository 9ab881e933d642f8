// The position of a window in Forms.zin (keys FormTop and FormLeft of the window's section),
// shared by the feature windows: loaded when shown, saved when closed in the normal state.
#pragma once

#include <QSize>
#include <string>

class QWidget;

class TFormPosition {
public:
    // The MDI frame of a window shown as a child, else the window itself.
    static QWidget* Frame(QWidget* window);
    // mode 0 loads (default 0, 0), 1 saves unless the frame is minimised or maximised.
    static void Exchange(QWidget* window, const std::string& section, int mode);
    // What the window's frame adds to the window (caption and edges), none for a window of its
    // own.
    static QSize FrameExtra(QWidget* window);
    // Gives the window's frame that size (frame included), at least the window's minimum and at
    // most the main window's client area; a window shown as a child is moved back inside it.
    static void Resize(QWidget* window, int width, int height);
    // Moves a window of its own (a dialog) over its main window's client area, clear of the
    // main window's menus and tool bars.
    static void KeepOverWorkArea(QWidget* frame);
    // Closes the window through its frame (so the child's close handling runs once).
    static void Close(QWidget* window);
};
