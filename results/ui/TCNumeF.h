// The numerical file viewer "Numerical file" (form CNumeF, global CNumeF): the results of a
// result file (database file mode, unit 0) or the newest results held by one unit (unit mode,
// unit 1 to 32) in the 31 columns of the numerical monitor; sort, mark, delete, print, CSV,
// store into a result file. The grid is a model/view table: rows cost nothing until painted.
//
// Grid rows are numbered as shown: row 0 is the header, data row r (from 1) shows record r - 1.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "link/ZEVNUME.h"
#include "link/ZEVWAVE.h"
#include "platform/SqliteDb.h"
#include "results/TNumeList.h"

namespace Ui {
class TCNumeF;
}
class QMenu;
class QAction;
class QTableView;
class TCNumeFModel;

class TCNumeF : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 31;
    // The sort direction shared by all viewers for the program's lifetime (set: descending).
    static bool SortDescending;
    // The wave viewer, wired by the program that has it; without them "Show wave" and "Wave"
    // stay disabled. ShowWave gets one result with its file and record number; LoadWaves the
    // 30 places of the marked results (places after the last read one cleared) and the option
    // of the "Option" dialog.
    static std::function<void(TCNumeF*, const ZEVWAVE&, const QString& file, int recNo)>
        ShowWaveHook;
    static std::function<void(TCNumeF*, ZEVWAVE* records, int option)> LoadWavesHook;

    TCNumeF(QWidget* owner, int unit, int count);
    ~TCNumeF() override;

    // Reads the rows of the file on show that satisfy the condition; refused (false) while a
    // read is running.
    bool RunQuery(const SqlStatement& condition);
    const ZEVNUME* CurrentRecord() const;
    void SaveToDatabase(const QString& file);
    void PrintList();
    bool WriteCsv(const QString& file);
    void ApplyColumns();
    void ClearList();
    void ClearMarks();
    void FormSettings(int mode);

    void BitBtnClick(int tag);
    // Mouse on the grid at grid row (0 header) and column.
    void GridMouseDown(int row, int col, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void GridMouseUp(int row, int col, Qt::MouseButton button);
    // 0 the popup opens, 1 "Show wave", 2 "JudgeTable".
    void MenuItemClick(int tag);

    // ---- state, for the windows that use the viewer and for tests ----
    int Unit() const { return unit_; }
    bool Loading() const { return loading_; }
    QString FileName() const { return fileName_; }
    void SetFileName(const QString& file) { fileName_ = file; }
    TNumeList& List() { return list_; }
    QString PanelText(int panel) const;
    QString CellText(int row, int col) const;  // data row from 1
    bool CellNg(int row, int col) const;
    int GridRowCount() const { return list_.GridRows() + 1; }
    int CurrentRow() const { return currentRow_; }
    QMenu* PopupMenu() const { return popup_; }
    QAction* MenuItem(int tag) const;
    QTableView* Grid() const;
    // The caption of "Open" (it reads "Cancel" while a read runs).
    QString OpenCaption() const;
    int HeaderPressed() const { return gridTag_; }
    QString SaveFolder() const { return saveFolder_; }
    QString OpenFolder() const { return openFolder_; }
    // Called after each progress step of a read (before the GUI is kept alive), for the
    // benchmark's first-screen time.
    std::function<void(int i, int n)> OnProgress;
    // Pages of the last printout.
    int PrintedPages = 0;
    // The search the shown rows answer, as the printout lists it (empty: every row of the file).
    QString ConditionText;

    int32_t ColumnBlock[2 * Columns];
    int32_t* ColumnWidths = ColumnBlock;
    int32_t* ColumnShown = ColumnBlock + Columns;
    uint32_t ColumnMasks[Columns][2];

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void readUnit();
    void loadWaves();
    void repaintGrid();
    void setPanel(int panel, const QString& text);
    void setLoadingButtons(bool loading);
    QStringList headerTitles() const;

    std::unique_ptr<Ui::TCNumeF> ui;
    TCNumeFModel* model_ = nullptr;
    QMenu* popup_ = nullptr;
    TNumeList list_;
    int unit_ = 0;
    int count_ = 0;
    bool loading_ = false;
    bool shownOnce_ = false;
    int gridTag_ = 0;  // header column + 1 while a header is pressed
    int currentRow_ = 1;
    int currentCol_ = 0;
    QString fileName_;
    QString openFolder_, saveFolder_;
    QString openHint_;  // the caption of "Open", restored after a read
};

extern TCNumeF* CNumeF;
