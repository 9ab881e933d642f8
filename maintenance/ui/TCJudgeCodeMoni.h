// The judge code monitor (form CJudgeCodeMoni, global CJudgeCodeMoni, Monitor > Judge code):
// for the chosen unit, every 500 ms after the previous poll, the two judge code words from
// "D008382" decoded into 16 item rows grouped Final, Judge 1, Judge 2 and Judge 3, each "OK ",
// "+NG", "-NG", "±NG" or, when the read failed, "error". With no unit chosen nothing is read.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "maintenance/JudgeCodes.h"

namespace Ui {
class TCJudgeCodeMoni;
}
class QComboBox;
class QTableWidget;
class QTimer;
class TFeatureFrame;

class TCJudgeCodeMoni : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 2110;
    static constexpr int PollMs = 500;

    explicit TCJudgeCodeMoni(QWidget* owner);
    ~TCJudgeCodeMoni() override;

    // One poll (the timer's tick).
    void TimerTimer();
    int Value(int row) const { return values_[size_t(row - 1)]; }  // rows 1 to 16
    QComboBox* Sp() const;
    QTableWidget* Items() const;
    QTableWidget* Groups() const;
    QTimer* Timer() const { return timer_; }
    // Reads made so far (for tests: no spindle, no read).
    int Reads() const { return reads_; }

private:
    void drawItems();
    std::unique_ptr<Ui::TCJudgeCodeMoni> ui;
    TFeatureFrame* frame_;
    QTimer* timer_;
    std::array<int, judgecodes::Items> values_{};
    int reads_ = 0;
};

extern TCJudgeCodeMoni* CJudgeCodeMoni;
