// The alarm history window ("Alarm history", global CAlar): the last 100 alarms of a unit,
// newest first, with their texts; CSV export and Clear.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCAlar;
}
class QTreeWidget;

class TCAlar : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 5040;

    explicit TCAlar(QWidget* owner);
    ~TCAlar() override;

    // 0 CSV, 1 Receive, 2 Clear, 3 Close.
    void BitBtnClick(int tag);
    // Writes the list as CSV; false when the file cannot be written.
    bool ExportCsv(const std::string& path) const;
    QTreeWidget* List() const;
    int Unit() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void receive();
    void clear();
    void csv();

    std::unique_ptr<Ui::TCAlar> ui;
    TFeatureFrame frame_;
    bool started_ = false;
};

extern TCAlar* CAlar;
