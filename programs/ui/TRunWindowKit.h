// What the test-run, motor and trace windows share: the frame of a fixed-size MDI child, the
// label panels of a status bar along the window's bottom edge, cell entry in a plain grid and
// a number edit titled by its caption.
#pragma once

#include <QList>
#include <functional>
#include <initializer_list>

#include "shell/ui/FKeyRange.h"

class QEvent;
class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;
class TFeatureFrame;

class TRunWindowKit {
public:
    // On the window's parent change: its MDI frame gets the system menu and minimise only.
    static void FixedChildFrame(QWidget* window, const QEvent* e);
    // A status bar named "StatusBar" across the bottom of the window with one label per width
    // ("StatusBar_0", ...).
    static QList<QLabel*> StatusPanels(QWidget* window, std::initializer_list<int> widths);
    // Cell entry of a grid: Enter on it edits its current cell; a mouse release on its cells
    // from row 1 and column firstCol on (-1: anywhere along a row) while the grid is enabled
    // makes that cell current and edits it. Both events go no further. The event filter doing
    // it is the grid's child.
    static void RouteCellEntry(QTableWidget* grid, int firstCol,
                               std::function<void(int row, int col)> edit);
    // The frame's one number edit: the pad of the table's entry at the edit's Tag, titled with
    // the caption's text.
    static void CaptionedNumberEdit(TFeatureFrame* frame, const FKEYRANGE* ranges, int count,
                                    QLineEdit* edit, const QLabel* caption);
};
