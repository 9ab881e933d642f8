// A vertical track bar whose value is its maximum minus its position (the top end is the
// maximum), with a selection band painted beside the groove. The slider's own value is the
// position: the appearance is inverted, so position 0 lies at the top.
#pragma once

#include <QSlider>

class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent = nullptr);

    int BarValue() const { return maximum() - value(); }
    // Sets the position to maximum - v (clamped to the range).
    void SetBarValue(int v) { setValue(maximum() - v); }
    // A change of maximum keeps the position (clamped), not the value.
    void SetBarMaximum(int max) { setMaximum(max); }
    // The selection band between two positions; start > end shows none.
    void SetSelection(int start, int end);
    int SelStart() const { return selStart_; }
    int SelEnd() const { return selEnd_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int selStart_ = 1, selEnd_ = 0;
};
