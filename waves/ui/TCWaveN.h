// The "Numerical data" window of the wave window (form CWaveN, global CWaveN): one row per
// wave slot with the numerical result of the wave on show, the failed judged items red and
// bold. The wave window that made it hands it its slots at every redraw and empties it on
// Clear. Grid row 0 holds the titles; row i + 1 shows slot i.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "link/ZEVNUME.h"
#include "link/ZEVWAVE.h"

namespace Ui {
class TCWaveN;
}
class QMenu;
class QAction;
class QTableWidget;

class TCWaveN : public QWidget {
    Q_OBJECT
public:
    static constexpr int Rows = 30;
    static constexpr int Columns = 31;
    static constexpr int JudgeCodeColumn = 9;

    explicit TCWaveN(QWidget* owner);
    ~TCWaveN() override;

    // waves: the wave window's first 30 slots.
    void ShowRows(const ZEVWAVE* waves);
    void ClearRows();
    void ApplyColumns();
    void FormSettings(int mode);
    void BitBtnClick(int tag);
    void MenuItemClick(int tag);
    // Mouse released on a grid cell (row 0 the titles).
    void StringGridMouseUp(Qt::MouseButton button, int row, int column);
    // The judge details of data row `row` (from 1), when it holds a result.
    void OpenJudgeDetails(int row);

    // The wave window whose slots the rows show: the one that made it or last asked for it.
    QWidget* Owner() const { return owner_; }
    void Follow(QWidget* window) { owner_ = window; }
    QTableWidget* Grid() const;
    QMenu* PopupMenu() const { return popup_; }
    const ZEVNUME& Record(int i) const { return records_[size_t(i)]; }
    // Replaces the judge details dialog (tests).
    static std::function<void(QWidget* owner, const ZEVNUME& result)> JudgeDetailsHook;

    int32_t ColumnBlock[2 * Columns];
    int32_t* ColumnWidths = ColumnBlock;
    int32_t* ColumnShown = ColumnBlock + Columns;
    uint32_t ColumnMasks[Columns][2];

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* frame() const;

    std::unique_ptr<Ui::TCWaveN> ui;
    QPointer<QWidget> owner_;
    std::unique_ptr<ZEVNUME[]> records_;
    QMenu* popup_ = nullptr;
    QAction* menuItem1_ = nullptr;
    bool shownOnce_ = false;
    bool settingsSaved_ = false;
};

extern TCWaveN* CWaveN;
