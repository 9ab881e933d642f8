/*
 * Paints a highlighted band over a vertical slider's groove, between two positions mapped to
 * pixels the way the style places the handle.
 */
#include "programs/ui/TTrackBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Vertical, parent) {
    setInvertedAppearance(true);
}

void TTrackBar::SetSelection(int start, int end) {
    selStart_ = start;
    selEnd_ = end;
    update();
}

void TTrackBar::paintEvent(QPaintEvent* e) {
    QSlider::paintEvent(e);
    if (selStart_ > selEnd_ || maximum() <= minimum()) return;
    QStyleOptionSlider o;
    initStyleOption(&o);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, this);
    // The handle's centre travels only this far, half a handle short of each groove end. For a
    // range of 0 to 100 and a span of 200, position 25 lies 50 pixels below the topmost centre.
    const int span = groove.height() - handle.height();
    auto y = [&](int position) {
        return groove.top() + handle.height() / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), position, span, false);
    };
    QPainter p(this);
    const QRect band(groove.center().x() - 2, y(selStart_), 4, y(selEnd_) - y(selStart_) + 1);
    p.fillRect(band, palette().highlight());
}
