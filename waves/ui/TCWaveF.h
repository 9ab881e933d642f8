// The "Data select" dialog of the wave viewer's Open command (form CWaveF, global CWaveF): the
// results with a wave in a result file, narrowed by unit, program, judgement, time of day and
// four texts, listed in date order; OK hands up to 30 chosen results to the viewer, CSV
// writes each chosen result's wave as a CSV file. It only reads the file.
//
// While a search runs, the Open button reads "Cancel" and only ends the search; Search, OK,
// Esc and closing the window do nothing until the search has closed its query.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "link/ZEVWAVE.h"
#include "platform/SqliteDb.h"
#include "waves/WaveSearch.h"

namespace Ui {
class TCWaveF;
}
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTableView;
class TCWaveFModel;

class TCWaveF : public QDialog {
    Q_OBJECT
public:
    static constexpr int Columns = 12;
    static constexpr int Places = 30;
    // The modal result of a chosen file that is not a result file; the caller loads nothing.
    static constexpr int ResultYes = 6;

    // file: in, the file to search (empty asks for one); out on OK, the searched file.
    // option, firstRecNo: out on OK. buffer: 30 records, out on OK. All owned by the caller.
    TCWaveF(QString* file, QWidget* owner, int* option, int* firstRecNo, ZEVWAVE* buffer);
    ~TCWaveF() override;

    void FormSettings(int mode);
    // Runs once after the dialog is shown: asks for a file or searches the given one.
    void FormIdle();
    void Search();
    SqlStatement BuildCondition() const;
    static std::string ToLikePattern(const std::string& text);
    void ClearList();
    // The number pad for a count of rows from 1 to max; 0 when cancelled or empty.
    int AskRangeCount(int max);
    // The most rows "Upper side" (tag 1) or "Lower side" (tag 2) may select from the focused
    // row.
    int NeighbourMax(int tag) const;
    void TakeSelection();
    // Writes a CSV file of every chosen row into folder; returns the files written.
    int ExportCsv(const QString& folder);
    void BitBtnClick(int tag);
    void MenuItemClick(int tag);
    void ComboBoxClick(QComboBox* box);

    // ---- state, for the wave window and tests ----
    bool Searching() const { return searching_; }
    int HitCount() const { return hitCount_; }
    int RowCount() const;
    const ZEVNUME& Row(int row) const { return search_.Hits[size_t(row)]; }
    QString CellText(int row, int column) const;
    bool CellRed(int row, int column) const;
    QString Panel(int panel) const;
    QString FileName() const { return fileName_; }
    void SetFileName(const QString& file) { fileName_ = file; }
    QList<int> SelectedRows() const;
    void SelectRows(const QList<int>& rows, int current = -1);
    QTableView* List() const;
    QPushButton* Button(int tag) const;
    QComboBox* Combo(const QString& name) const;
    QMenu* PopupMenu() const { return popup_; }
    int32_t UnitFlags[32] = {};
    int32_t ProgramFlags[31] = {};
    // Called at every progress step of a search, before the window is kept alive (benchmarks
    // and tests).
    std::function<void(int i, int n)> OnProgress;

    static uint64_t ColumnMask(int column);

public slots:
    // Every way out (OK, Cancel, Esc, the window's close box) ends here: refused while a
    // search runs; otherwise the settings are saved first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setPanel(int panel, const QString& text);
    void updateButtons();
    void selectRange(int first, int last);

    std::unique_ptr<Ui::TCWaveF> ui;
    TCWaveFModel* model_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* menuItem1_ = nullptr;
    QAction* menuItem2_ = nullptr;
    QLabel* panels_[4] = {};
    QString* file_;
    int* option_;
    int* firstRecNo_;
    ZEVWAVE* buffer_;
    QString fileName_;
    QString openFolder_;
    QString rememberedFile_;
    int rememberedRows_[Places];
    WaveSearch search_;
    int hitCount_ = 0;
    bool searching_ = false;
    bool shownOnce_ = false;
    bool settingsSaved_ = false;
    // When the list last took the rows read since (a search shows them in batches).
    std::chrono::steady_clock::time_point listed_;
    QString openCaption_;
};

extern TCWaveF* CWaveF;
