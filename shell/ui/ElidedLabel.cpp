/*
 * Takes the layout width from the design width instead of the text, and cuts the text only while
 * painting, so text() still returns all of it.
 */
#include "shell/ui/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

ElidedLabel::ElidedLabel(QWidget* parent, int designWidth)
    : QLabel(parent), designWidth_(designWidth) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ElidedLabel::sizeHint() const {
    return {designWidth_, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    // A design width below 24 is its own minimum: 200 gives 24, 10 gives 10.
    return {qMin(designWidth_, 24), QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::Elided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    // Two pixels stay free on either side of the text.
    const QRect r = contentsRect().adjusted(2, 0, -2, 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
