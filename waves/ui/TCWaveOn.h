// The "Numerical data" window (global CWaveOn): a small stay-on-top tool window listing the 31
// values of one result. At most one exists; the monitor that makes it owns it, and it goes with
// its owner at the latest. A left click on "JudgeCode" or the "JudgeTable" menu opens the judge
// details of the held result.
#pragma once

#include <QWidget>
#include <memory>

#include "link/ZEVNUME.h"

namespace Ui {
class TCWaveOn;
}
class QMenu;
class QAction;
class QTableWidget;

class TCWaveOn : public QWidget {
    Q_OBJECT
public:
    static constexpr int Rows = 31;
    static constexpr int JudgeCodeRow = 9;

    explicit TCWaveOn(QWidget* owner);
    ~TCWaveOn() override;

    void ShowResult(ZEVNUME result);
    void FillRows(const ZEVNUME& result);
    void FormSettings(int direction);

    const ZEVNUME& HeldResult() const { return held_; }
    QTableWidget* Grid() const;
    QMenu* PopupMenu() const { return popup_; }
    QAction* MenuItem1() const { return menuItem1_; }
    // The title and the mask (high word << 32 | low word) of row r.
    static const char* RowTitle(int r);
    static uint64_t RowMask(int r);
    // Opens the judge details dialog of the held result, modally (the tests replace it).
    void OpenJudgeDetails();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void StringGridMouseUp(Qt::MouseButton button, QPoint pos);
    bool eventFilter(QObject* o, QEvent* e) override;

    std::unique_ptr<Ui::TCWaveOn> ui;
    ZEVNUME held_{};
    QMenu* popup_ = nullptr;
    QAction* menuItem1_ = nullptr;
};

extern TCWaveOn* CWaveOn;
