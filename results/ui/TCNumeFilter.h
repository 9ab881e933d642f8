// The filter dialog "Filter" (global CNumeFilter) of the statistics window: edits the caller's
// filter record and gives back the condition over which the statistics are calculated. Search
// stores both; Close leaves them as they were.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/SqliteDb.h"
#include "results/FNUMEFILTER.h"

namespace Ui {
class TCNumeFilter;
}

class TCNumeFilter : public QDialog {
    Q_OBJECT
public:
    TCNumeFilter(QWidget* owner, FNUMEFILTER* record, SqlStatement* condition);
    ~TCNumeFilter() override;

    SqlStatement BuildCondition() const;
    // 0: record to controls; 1: controls to record (cleared first).
    void ExchangeRecord(int direction);
    // Search: condition and record to the caller, then the dialog ends with OK.
    void BitBtnClick();
    // Loads (0) or saves (1) a filter record in Forms.zin under the section.
    void FilterSettings(const std::string& section, FNUMEFILTER& record, int direction);

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCNumeFilter> ui;
    FNUMEFILTER* record_;
    SqlStatement* condition_;
};

extern TCNumeFilter* CNumeFilter;
