// A status text that never widens its window: a text longer than the label is drawn cut with
// an ellipsis, and the label's size hint is its minimum width, not the text's.
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // True when the whole text does not fit and is drawn cut.
    bool Elided() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};
