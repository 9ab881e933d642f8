// Drawing and folder helpers of the windows: text placement in a cell, a raised 3D box and
// the folder browse dialog.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

class QEvent;
class QPainter;
class QWidget;

class TUtilsWindow {
public:
    // Text placement flags (applied in this order, each overriding its axis).
    enum : int { CenterX = 4, CenterY = 8, Right = 0x20, Top = 0x40, Bottom = 0x80 };

    // Where to draw text in the rectangle (left, top, right, bottom as the rectangle's edges,
    // right and bottom exclusive) with the painter's current font.
    static QPoint TextPosition(const QPainter& painter, const QString& text, int flags,
                               const QRect& rect);
    // A raised box: white top-left, black bottom-right, gray inner shadow, filled inside.
    static void Draw3DBox(QPainter& painter, const QColor& colour, const QRect& rect);
    // The chosen folder ending with "/", or "" when cancelled.
    static QString SelectFolder(QWidget* owner, const QString& title, const QString& start);
    // Closes a window of the MDI area through its frame (a window without one itself).
    static void CloseChild(QWidget* window);
    // True for the events that open the number pad of a read-only number field: a mouse click
    // released on it, or Enter in it.
    static bool OpensNumberPad(const QEvent* e);
};
