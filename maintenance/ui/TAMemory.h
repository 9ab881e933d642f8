// "Memory control" (global AMemory): a block of up to 2000 rows x 100 words of one unit read
// from any address into a grid that draws straight from the window's fixed buffer; one word
// edited and read back, the block filled with one value, a value highlighted, an automatic
// receive, a CSV export. Every outcome shows in the status bar (no message box). Units 00 to
// 99 are offered; the link refuses the ones outside its unit table ("Error").
#pragma once

#include <QWidget>
#include <memory>

#include "maintenance/TMemoryControl.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TAMemory;
}
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class MemoryModel;

class TAMemory : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 8010;
    explicit TAMemory(QWidget* owner);
    ~TAMemory() override;

    const TMemoryControl& Core() const { return core_; }
    bool Busy() const { return busy_; }
    // Receive (or, while busy, the cancel request).
    void BitBtnClick();
    // Edits the word at grid row (from 1) and column (from 1).
    void EditWord(int row, int column);
    // Popup menu by Tag: 0 opening, 1 fill, 2 search, 4 save, 31-36 auto receive.
    void MenuItemClick(int tag);
    // Tag 1 a named item, 3 the display.
    void ComboBoxChange(int tag);
    // Tag 0 Col, 1 Row.
    void EditExit(int tag);
    QString StatusText(int panel) const;
    // The text a data cell draws (empty when outside the received block).
    QString CellText(int row, int column) const;
    QString HeadText(int row) const;
    bool CellHighlighted(int row, int column) const;
    QAction* MenuAction(int tag) const;
    QTimer* Timer() const { return timer_; }
    QProgressBar* Progress() const { return progress_; }
    // Redraws the whole grid now (for measuring).
    void Repaint();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hex() const;
    // The value dialog over value; true for OK.
    bool askValue(const QString& caption, int16_t& value);
    bool step();
    void setGridShape(int columns, int rows);
    void loadItemNames();
    void saveHistory();

    std::unique_ptr<Ui::TAMemory> ui;
    TFeatureFrame frame_;
    TMemoryControl core_;
    MemoryModel* model_;
    QMenu* menu_;
    QTimer* timer_;
    QProgressBar* progress_;
    QLabel* panel0_;
    QLabel* panel2_;
    QLabel* corner_ = nullptr;
    int historyCount_ = 10;
    bool busy_ = false;
    bool cancel_ = false;
    bool started_ = false;
};

extern TAMemory* AMemory;
