// What the test-run, motor and trace windows share: the frame of a fixed-size MDI child and
// the label panels of a status bar along the window's bottom edge.
#pragma once

#include <QList>
#include <initializer_list>

class QEvent;
class QLabel;
class QWidget;

class TRunWindowKit {
public:
    // On the window's parent change: its MDI frame gets the system menu and minimise only.
    static void FixedChildFrame(QWidget* window, const QEvent* e);
    // A status bar named "StatusBar" across the bottom of the window with one label per width
    // ("StatusBar_0", ...).
    static QList<QLabel*> StatusPanels(QWidget* window, std::initializer_list<int> widths);
};
