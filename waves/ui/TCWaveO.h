// The multi-spindle wave monitor (Monitor > Wave(Multi), Tag 2090, global CWaveO): two pages of
// 32 slots, each showing the newest wave that matches its filter (a unit and a program, or a work
// position name). Page "4 spindles" shows four slots per view, "8 spindles" eight. The result pump
// feeds it through AddWave; it draws only the slots in view.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "waves/MultiWaveSlots.h"
#include "waves/WaveMultiSettings.h"
#include "waves/ui/TCWave.h"

namespace Ui {
class TCWaveO;
}
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QTabBar;
class QTableWidget;
class TChartView;

class TCWaveO : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 2090;
    static constexpr int Pages = 2;
    static constexpr int Positions[Pages] = {4, 8};  // slots per view
    static constexpr int Views[Pages] = {8, 4};
    enum ComboKind { UnitCombo = 1, ProgramCombo = 2, WorkPositionCombo = 3 };

    explicit TCWaveO(QWidget* owner);
    ~TCWaveO() override;

    // The live feed: the newest wave of unit in the data store goes into every matching slot.
    void AddWave(int unit);
    void RefillSlots();
    // direction 0: the filters of the slots in view to the combos; 1: the combos back.
    void ExchangeFilters(int page, int direction);
    void ApplyDisplayType();
    void PrepareCharts();
    // Position 1..n of a slot in the active view of its page, 0 when not in view.
    int SlotPosition(int page, int slot) const;
    void DrawSlot(int page, int slot, const STWAVEDATA* data);
    void ScaleSlot(int page, int slot);
    void MultiSettingFile(int direction);
    void FormSettings(int direction);
    void FormResize();
    void PageControlChange();
    void TabControlChange();
    void ComboBoxChange(QComboBox* combo);
    void BitBtnClick(int tag);
    void StringGridDblClick(int page, int position);
    void ChartDblClick(int page, int position);
    // The judge details dialog on the result of a slot of the active page.
    void OpenJudgeTable(int slot);

    WaveMultiSettings& Settings() { return settings_; }
    MultiWaveSlots& Slots() { return slots_; }
    int ActivePage() const;
    int TabIndex(int page) const { return tabIndex_[size_t(page)]; }
    void SetTabIndex(int page, int index);
    void SetActivePage(int page);
    int DisplayTypeIndex() const;
    QTabBar* TabBar(int page) const { return tabBars_[size_t(page)]; }
    QWidget* TabControl(int page) const;
    TChartView* Chart(int page, int position) const;
    QTableWidget* Grid(int page, int position) const;
    QGroupBox* Box(int page, int position) const;
    QComboBox* SlotCombo(int page, int position, int kind) const;
    QFrame* Panel(int page, int position) const;
    QMenu* PopupMenu() const { return popup_; }
    TCWave* OwnedViewer() const { return viewer_; }
    // The value grid's title and mask of row (page 0) or column (page 1) i.
    static const char* GridTitle(int page, int i);
    static uint64_t GridMask(int page, int i);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct PositionWidgets {
        QGroupBox* box = nullptr;
        QLabel* spLabel = nullptr;
        QLabel* prLabel = nullptr;
        TChartView* chart = nullptr;
        QTableWidget* grid = nullptr;
        QComboBox* combos[3] = {};
        QFrame* panel = nullptr;
    };
    PositionWidgets& pos(int page, int position) {
        return widgets_[size_t(page)][size_t(position - 1)];
    }
    const PositionWidgets& pos(int page, int position) const {
        return widgets_[size_t(page)][size_t(position - 1)];
    }
    void ClearSlots();
    void FillGrid(int page, int position, const ZEVNUME* rec);
    void WriteGridTitles();
    void TabChanged(int page, int index);
    int GraphIndex() const;
    MultiWaveSources Sources() const;

    std::unique_ptr<Ui::TCWaveO> ui;
    WaveMultiSettings settings_;
    MultiWaveSlots slots_;
    std::array<std::array<PositionWidgets, 8>, Pages> widgets_{};
    std::array<QTabBar*, Pages> tabBars_{};
    std::array<int, Pages> tabIndex_{};
    QMenu* popup_ = nullptr;
    int popupSlot_ = 0;
    QPointer<TCWave> viewer_;
    bool shown_ = false;
    int gridWidth_ = 125;  // the numbers grid of the four-spindle page
    bool closed_ = false;
};

extern TCWaveO* CWaveO;
