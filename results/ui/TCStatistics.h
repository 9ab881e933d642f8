// The statistics window "Statistics" (form CStatistics, global CStatistics, menu Tag 11010):
// one result item over the results of one result file, selected by the filter dialog's
// condition and taken in date order: Min, Max, Average, Sigma, Cp, Cpk, k Sigma / Average and
// the count, a histogram against the item's reference values, and X-bar and R charts of groups
// of consecutive results. A calculation can be saved to and opened from a statistics file
// (folder Statistics, 6332 bytes) and printed on one page.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>

#include "platform/SqliteDb.h"
#include "results/FNUMEFILTER.h"
#include "results/FSTATDATA.h"
#include "results/FSTATSETTING.h"

namespace Ui {
class TCStatistics;
}
class QLineEdit;
class QLineSeries;
class TChartView;

class TCStatistics : public QWidget {
    Q_OBJECT
public:
    explicit TCStatistics(QWidget* owner);
    ~TCStatistics() override;

    void BitBtnClick(int tag);
    void Calculate();
    void ShowResults();
    void DrawCharts();
    void ApplyColours();
    void PrintPage();
    void ImportCsv();
    // The selected item's reference values into the two edits.
    void ComboBoxClick();
    // The number pad on a reference or target edit.
    void EditClick(QLineEdit* edit);
    // What the pad gave for the edit of a Tag (0 target, 1 minimum, 2 maximum).
    void SetEditValue(int tag, const QString& text);
    void RadioGroupClick();
    void FormSettings(int mode);
    void StatisticsSettings(int mode);

    // ---- state, for tests ----
    float RefTable[FSTATDATA::Items][2] = {};
    FSTATDATA Data;
    SqlStatement Condition;
    FNUMEFILTER Filter;
    FSTATSETTING Settings;
    QString K3Header, K6Header;

    TChartView* Chart(int n) const;  // 1 histogram, 2 X-bar, 3 R
    QLineSeries* Series(const QString& name) const;
    QString ResultCell(int col) const;
    QString ResultHeader(int col) const;
    bool CalculationEnabled() const;
    QString SourceFile() const;
    void SetSourceFile(const QString& file);
    int SigmaK() const;
    void SetSigmaIndex(int i);
    int ItemIndex() const;
    void SetItemIndex(int i);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void enableCalculation(bool on);
    void chartScroll();
    QString statisticsFolder() const;

    std::unique_ptr<Ui::TCStatistics> ui;
    TChartView* charts_[3] = {};
    QHash<QString, QLineSeries*> series_;
    bool shownOnce_ = false;
};

extern TCStatistics* CStatistics;
