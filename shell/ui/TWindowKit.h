// Small pieces the feature windows share: tagged buttons wired to one click handler, and grid
// cells that hold a value and show its text.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class QEvent;
class QGroupBox;
class QPushButton;
class QTableView;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

class TWindowKit {
public:
    // Every push button of the window with a "Tag" property calls handler(tag) when clicked.
    static void ConnectButtons(QWidget* window, const std::function<void(int)>& handler);
    // The window's push button with that "Tag" property, nullptr when there is none.
    static QPushButton* ButtonByTag(const QWidget* window, int tag);
    // The cell (made centred and not editable when missing) takes the value (Qt::UserRole) and
    // shows text.
    static QTableWidgetItem* SetValueCell(QTableWidget* grid, int row, int col,
                                          const QVariant& value, const QString& text);
    // True for the events that open an edit's number pad: a mouse release on it, or Return or
    // Enter pressed in it.
    static bool IsPadRequest(const QEvent* e);
    // A radio group (a group box whose items are the radio buttons "<name>_item<n>"): the
    // checked visible item's index, -1 for none; setting -1 (or an index with no item) clears
    // the choice.
    static int RadioIndex(const QGroupBox* group);
    static void SetRadioIndex(QGroupBox* group, int index);
    // The grid is never narrower than its columns (with its row header, vertical scroll bar and
    // frame), so that a window laid out around it shows every column whole.
    static void FitGridWidth(QTableView* grid);
    // The width a window's frame needs to show its whole title: the text in the title bar's
    // font, with room for the icon and three title bar buttons on a square of the bar's height.
    static int TitleWidth(const QWidget* window);
};
