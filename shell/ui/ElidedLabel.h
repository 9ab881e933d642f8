// A status text that never widens its window: a text longer than the label is drawn cut with
// an ellipsis. The label asks for its design width, not the text's, and gives way down to a
// few pixels when the window is narrower than all design widths together.
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr, int designWidth = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // True when the whole text does not fit and is drawn cut.
    bool Elided() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int designWidth_;
};
