// The marker image of the work monitor and of its layout editor: a transparent child of the
// picture panel that draws a spindle marker (a 41 x 41 ellipse with "%2.2d" over "%2.2d" or
// "ALL") or a work position marker (an 85 x 21 rounded box with the name) in the colour of its
// state: 0 no result, 1 OK, 2 NG, 3 error, stop or alarm. Only the shape, its outline and its
// text cover the picture. What the marker stands for and the last result it took are its
// Marker (shell/WorkMarker).
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>

#include "shell/WorkMarker.h"

class QMouseEvent;

class TSpdl : public QWidget {
    Q_OBJECT
public:
    static constexpr int SpindleSize = 41;
    static constexpr int BoxWidth = 85, BoxHeight = 21;
    static QColor StateColour(int state);
    // Outline and text: nearly black, so they never read as the transparent colour.
    static QColor InkColour() { return QColor(1, 1, 1); }

    // Where a spindle marker writes its two texts: the spindle number over the program number
    // (or "ALL"), each centred and sized from its font's metrics so that the two lines never
    // meet and both stay inside the marker. Wide fonts are made smaller until they fit.
    struct SpindleTexts {
        QFont SpindleFont, ProgramFont;
        QRect SpindleRect, ProgramRect;
    };
    static SpindleTexts LayOutSpindleTexts(const QString& spindle, const QString& program);

    // Hidden at creation; movable markers (layout editor) show the hand cursor.
    TSpdl(QWidget* owner, bool movable);
    ~TSpdl() override;

    WorkMarker Marker;

    // Hidden, at 0, 0, spindle and program 0 (name, display type and last result stay).
    void Reset();
    void SetTarget(int spindle, int program, const std::string& name);
    // Moves the marker's top-left corner; the size stays.
    void MoveTo(int left, int top);
    // Stores the display type, draws state 0 and shows the marker.
    void SetDisplayType(int displayType);
    // Sizes the marker for its display type and draws it in the state's colour.
    void DrawState(int state);
    int State() const { return state_; }
    bool Movable() const { return movable_; }

    // The owner window's handlers of the mouse on the marker (position inside the marker).
    std::function<void(TSpdl*, QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool movable_;
    int state_ = 0;
};
