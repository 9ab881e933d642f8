// The statistics settings dialog "Setting" (global CStatisticsSet): chart colours, the
// histogram's bin width and the grouping of the X-bar and R charts, edited in two grids. OK
// writes the grids into the caller's settings record; Cancel leaves it unchanged.
#pragma once

#include <QDialog>
#include <memory>

#include "results/FSTATSETTING.h"

namespace Ui {
class TCStatisticsSet;
}
class QTableWidget;

class TCStatisticsSet : public QDialog {
    Q_OBJECT
public:
    TCStatisticsSet(QWidget* owner, FSTATSETTING* settings);
    ~TCStatisticsSet() override;

    QTableWidget* Grid(int tag) const;  // 0 histogram, 1 QC
    // The value cell of a data row (from 1).
    QString Value(int tag, int row) const;
    // A new value for a cell (what the colour dialog or the number pad gave). In the QC grid
    // Count never exceeds Interval: a lower Interval lowers Count, a higher Count raises
    // Interval.
    void CellEntered(int tag, int row, const QString& text);
    // Left button released on a cell: the colour dialog or the number pad.
    void StringGridMouseUp(int tag, int row, int col);
    // OK: the grids into the record (cleared first), then the dialog ends with OK.
    void BitBtnClick();

    // Colours are 0x00BBGGRR.
    static QColor ColourOf(int value);
    static int ValueOf(const QColor& colour);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::unique_ptr<Ui::TCStatisticsSet> ui;
    FSTATSETTING* settings_;
};

extern TCStatisticsSet* CStatisticsSet;
