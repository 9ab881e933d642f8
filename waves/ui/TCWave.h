// The wave window (form CWave): the live wave monitor (mode 0, CWave[0]) and the stored-wave
// viewer (mode 1, CWave[1]). It keeps 32 wave slots (30 waves, Ref1, Ref2) with their curve
// styles in WaveSettings, draws them in seven charts on three pages with seven graph kinds,
// automatic, data or manual scales, zoom, scroll, the coupled X ranges of page "2 CH", the
// torque/angle window and a cursor read-out.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "link/ZEVWAVE.h"
#include "shell/ZoneJudgeBlock.h"
#include "waves/WaveSettings.h"

namespace Ui {
class TCWave;
}
class QComboBox;
class QPainter;

struct WavePrintItemList;
class QLabel;
class QLineSeries;
class QSlider;
class QTabWidget;
class QTableWidget;
class TChartView;
class TFastLineSeriesEx;

class TCWave : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlotCount = 32;
    static constexpr int WaveSlots = 30;
    static constexpr int Charts = 7;

    TCWave(QWidget* owner, int mode);
    ~TCWave() override;

    int Mode() const { return mode_; }

    // ---- entry points of other windows -----------------------------------------------------
    // A collected result of unit put its wave at the head of the unit's latest waves. The slots
    // follow the unit choice; replot = false leaves the redraw to FlushLive (after a batch).
    void RefreshLive(int unit, bool replot = true);
    // Redraws after RefreshLive calls without replot.
    void FlushLive();
    // records: count records (up to 30); mode 1 Additional, 2 Reference, else Over Write.
    void LoadWaves(const ZEVWAVE* records, int count, int mode, const ZoneJudgeBlock* zone);
    void ShowResultWave(const ZEVWAVE& result);
    void ShowWaveData(const ZEVWAVE& wave, const ZoneJudgeBlock& zone);
    void SetSource(const QString& file, int recordNumber);
    void ShowChannelNames(int column);
    // The names of a wave's channels Exp1 and Exp2 ("" when a code is not in the list).
    static void ChannelNames(const ZEVWAVE& wave, QString& exp1, QString& exp2);

    // ---- charts ------------------------------------------------------------------------------
    void PlotCharts(int n);
    void SetAxisTitles();
    void ApplyChartColours();
    void UpdateCursor();
    void TrackBarChange();
    void ChartZoom(int n);
    void ChartScroll(int n);
    void ChartUndoZoom(int n);
    void ChartMouseUp(int n, Qt::MouseButton button, double x);
    static float TorqueAtAngle(const ZEVWAVE& wave, float angle);

    // ---- commands and settings ---------------------------------------------------------------
    void BitBtnClick(int tag);
    void ComboBoxChange(QComboBox* sender);
    void WaveSettingsFile(int direction);
    void FormSettings(int mode);
    bool IsSlotShown(int slot) const;
    // Save (Tag 3): the save dialog, then by its filter the shown waves, the envelope or the
    // CSV of the grid's current column. Failures end with a warning of how many were not stored.
    void SaveCommand();
    static QString SaveFilter();
    // Stores every shown slot 0..29 into the file; returns how many could not be stored.
    int StoreShownWaves(const QString& file);
    // A WaveEnvelope::SaveResult of the shown slots' envelope written to the file.
    int SaveEnvelope(const QString& file);
    bool SaveWaveCsv(const QString& file, const ZEVWAVE& wave);
    // Open (Tag 2, file empty: ask for one) and Select (Tag 9, OpenFileName): the data select
    // dialog; on OK its results are loaded by its option. True when something was chosen.
    bool OpenWaveFile(const QString& file);
    // Receive (Tag 4 of the monitor): the ring dialog of the chosen unit.
    void ReceiveCommand();
    // Data (Tag 5): the numerical rows window, made once and shown again.
    void DataCommand();
    // Print (Tag 6): the print items dialog, then PrintWaves unless it was cancelled.
    void PrintCommand();
    void PrintWaves(const QStringList& comments, const WavePrintItemList& items,
                    const int32_t* flags);
    static void DrawChartForPrint(TChartView* chart, QPainter* canvas, const QRect& rect);
    // Clear (Tag 7): the data store's latest waves and all 32 slots are emptied.
    void ClearWaves();
    // Skip (Tag 4 of the viewer): the navigator over OpenFileName, made once and shown again.
    void SkipCommand();
    void CloseSkip();

    // ---- state -------------------------------------------------------------------------------
    ZEVWAVE& Slot(int k) { return slots_[size_t(k)]; }
    WaveSettings Settings;
    int32_t SelectFlags[32] = {};
    int CurrentUnit = 0;
    float HeaderValues[8] = {};
    int RecordNumber = 0;
    QString OpenFileName;
    QString FileSaveFolder;
    int32_t PrintItems[40] = {};
    ZoneJudgeBlock ZoneCopy{};

    // ---- parts (tests, print) ----------------------------------------------------------------
    TChartView* Chart(int n) const;
    QComboBox* ScaleBox(int n) const;
    QComboBox* GraphBox(int n) const;
    QComboBox* Combo(const QString& name) const;
    QTabWidget* Pages() const;
    QTableWidget* Grid() const;
    QSlider* Track() const;
    QLabel* Panel(const QString& name) const;
    TFastLineSeriesEx* Series(int chart, int slot) const { return series_[chart - 1][slot]; }
    QLineSeries* Rectangle() const { return rect_; }
    QLineSeries* CursorLine() const { return cursor_; }
    bool Synchronized(int n) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void createSeries();
    void formShow();
    void sNoChange(bool chooser);
    void setScaleIndex(int n, int index);
    ChartScale& keepChartRanges(int n);
    QList<int> pageCharts() const;
    void closeWindow();
    static void setBlocked(QComboBox* box, int index);

    std::unique_ptr<Ui::TCWave> ui;
    int mode_;
    std::unique_ptr<ZEVWAVE[]> slots_;
    TFastLineSeriesEx* series_[Charts][SlotCount] = {};
    QLineSeries* rect_ = nullptr;
    QLineSeries* cursor_ = nullptr;
    int currentSeries_ = -1;  // slot of the current series on Chart1, -1 none
    double cursorYMin_ = 0, cursorYMax_ = 0;
    QString chartFontName_ = "Arial";
    int chartCharset_ = 0;
    bool livePending_ = false;
    bool shownOnce_ = false;
    bool settingsSaved_ = false;
};

extern TCWave* CWave[2];
