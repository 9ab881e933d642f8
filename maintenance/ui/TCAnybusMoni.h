// "Anybus monitor" (global CAnybusMoni): polls one unit's fieldbus module areas and shows them
// word by word and byte by byte, input on the page "Input" and output on "Output", each split
// into I/O information, control part and data part; the data part is highlighted and shown by
// the page's value type. Changed, non-zero data parts are logged (11 samples per half) and can
// be paged through. No controller write is made; a failed read shows nothing new.
#pragma once

#include <QWidget>
#include <memory>

#include "maintenance/TAnybusMonitorLog.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCAnybusMoni;
}
class QTableWidget;
class QTimer;

class TCAnybusMoni : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 2120;
    explicit TCAnybusMoni(QWidget* owner);
    ~TCAnybusMoni() override;

    int Unit() const;
    // Tag 1 start or stop (the button's new state), 2 page back, 3 page forward.
    void SpeedButtonClick(int tag);
    // One poll.
    void Timer1Timer();
    // Grid k (1 to 4) of page p (1 input, 2 output).
    QTableWidget* Grid(int page, int k) const;
    // The text of a cell and whether its value is highlighted (row from 0, header rows
    // included).
    QString CellText(int page, int k, int row, int column) const;
    bool Highlighted(int page, int k, int row) const;
    QTimer* Timer() const { return timer_; }
    const TAnybusMonitorLog& Log() const { return log_; }
    // Shows a sample as a poll would after reading it (for tests and measuring).
    void Show(const AnybusMonitorRecord& sample);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void layOut(const TAnybusMonitorLog::Layout& l);
    void showSample(const AnybusMonitorRecord& s);
    void clearValues();
    void setInterval();
    int valueType(int page) const;

    std::unique_ptr<Ui::TCAnybusMoni> ui;
    TFeatureFrame frame_;
    TAnybusMonitorLog log_;
    TAnybusMonitorLog::Layout layout_;
    AnybusMonitorRecord shown_{};
    QTimer* timer_;
    bool started_ = false;
};

extern TCAnybusMoni* CAnybusMoni;
