/*
 * Shows series against one X and one Y value axis, with zooming and panning by mouse and a print
 * rendering. Signals from fitted series mark them dirty; refit() measures the dirty ones into
 * cached extents, and applyRanges() turns the union of extents, or a fixed range, into axis ranges
 * and label steps. The asked or fitted range is held in x_ and y_, apart from what the axes show,
 * because a zero or reversed span is shown as a substitute. Fast line series bypass the chart and
 * are drawn by paintFast() from the same axis ranges, so the ranges must be settled before
 * painting.
 */
#include "shell/ui/TChartView.h"

#include <QAbstractSeries>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <cmath>

#include "shell/ui/TFastLineSeriesEx.h"

namespace {
// Smallest drag (pixels) that counts as a zoom rectangle.
constexpr int MinDrag = 4;

// A range an axis can show: both ends finite and the span above zero. NaN, infinity, equal ends
// and reversed ends all give false, which makes applyRanges() show a one-unit span and hide the
// series.
bool usable(double min, double max) {
    return std::isfinite(min) && std::isfinite(max) && max > min;
}
}  // namespace

TChartView::TChartView(QWidget* parent) : QChartView(parent) {
    // The view's own chart: a chart set over it would only be released, never deleted.
    QChart* c = chart();
    c->legend()->hide();
    c->setAnimationOptions(QChart::NoAnimation);
    c->setMargins(QMargins(4, 4, 4, 4));
    c->setBackgroundRoundness(0);
    c->layout()->setContentsMargins(0, 0, 0, 0);
    axisX_ = new QValueAxis(c);
    axisY_ = new QValueAxis(c);
    c->addAxis(axisX_, Qt::AlignBottom);
    c->addAxis(axisY_, Qt::AlignLeft);
    // The number of labels depends on the pixels of the plot area, so a resize chooses the steps
    // again for the ranges the axes have now.
    connect(c, &QChart::plotAreaChanged, this, [this] {
        for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical})
            applyTicks(o, axis(o)->max() - axis(o)->min());
    });
    setRenderHint(QPainter::Antialiasing, false);
    setRubberBand(QChartView::NoRubberBand);
    setDragMode(QGraphicsView::NoDrag);
    setBackgroundColour(backgroundColour_);
    setTextColour(textColour_);
    setGridColour(gridColour_);
    applyRanges();
}

TChartView::~TChartView() {
    // The chart and its series outlive this part of the object: no more calls into it.
    const auto list = allSeries();
    for (QAbstractSeries* s : list) disconnect(s, nullptr, this, nullptr);
}

// Fast line series are not in chart()->series(), so code that must reach every series, such as
// hiding them or disconnecting them, goes through this joined list.
QList<QAbstractSeries*> TChartView::allSeries() const {
    QList<QAbstractSeries*> list = chart()->series();
    for (QXYSeries* s : fast_) list.append(s);
    return list;
}

void TChartView::addSeries(QAbstractSeries* series, bool fit) {
    if (!series) return;
    if (auto* f = qobject_cast<TFastLineSeriesEx*>(series)) {
        // Painted by the view itself: the kit keeps no item of it to update.
        f->setParent(this);
        // From here on fast_ tells which series the view paints; watchFast(), removeSeries() and
        // paintFast() all go by it.
        fast_.append(f);
        auto repaint = [this] { viewport()->update(); };
        connect(f, &QXYSeries::colorChanged, this, repaint);
        connect(f, &QXYSeries::penChanged, this, repaint);
        connect(f, &QAbstractSeries::opacityChanged, this, repaint);
        // The pointer is only compared here, not followed, since the series is already being
        // destroyed.
        connect(f, &QObject::destroyed, this, [this, f] { fast_.removeAll(f); });
    } else {
        chart()->addSeries(series);
        series->attachAxis(axisX_);
        series->attachAxis(axisY_);
    }
    // While a zero or reversed range is in force a newcomer must be hidden like the rest. Its own
    // opacity is kept for setSeriesHidden(false) to give back.
    if (hidden_) {
        savedOpacity_.insert(series, series->opacity());
        series->setOpacity(0);
    }
    auto* xy = qobject_cast<QXYSeries*>(series);
    // Done before the fit test: a cursor line added with fit = false must still repaint when its
    // points move, even though it never changes the ranges.
    if (xy) watchFast(xy);
    if (!xy || !fit) return;
    extents_.insert(xy, Extent());
    // The series may already hold points, for which no signal will come, so it is measured once
    // without waiting for a change.
    markDirty(xy);
    connect(xy, &QXYSeries::pointsReplaced, this, [this, xy] { markDirty(xy); });
    connect(xy, &QXYSeries::pointAdded, this, [this, xy] { markDirty(xy); });
    connect(xy, &QXYSeries::pointReplaced, this, [this, xy] { markDirty(xy); });
    connect(xy, &QXYSeries::pointRemoved, this, [this, xy] { markDirty(xy); });
    connect(xy, &QXYSeries::pointsRemoved, this, [this, xy] { markDirty(xy); });
    // Showing or hiding leaves the points as they are, but applyRanges() skips invisible series,
    // so the union has to be built again.
    connect(xy, &QAbstractSeries::visibleChanged, this, [this, xy] { markDirty(xy); });
    // A destroyed series must leave both containers, or the next fit would read points or
    // visibility through a dangling pointer.
    connect(xy, &QObject::destroyed, this, [this, xy] {
        extents_.remove(xy);
        dirty_.removeAll(xy);
    });
}

// Connects the changes that need a new picture. A chart item updates itself, so series outside
// fast_ are left alone; a fast line has no item and asks for a viewport update instead.
void TChartView::watchFast(QXYSeries* xy) {
    if (!fast_.contains(xy)) return;
    auto repaint = [this] { viewport()->update(); };
    connect(xy, &QXYSeries::pointsReplaced, this, repaint);
    connect(xy, &QXYSeries::pointAdded, this, repaint);
    connect(xy, &QXYSeries::pointReplaced, this, repaint);
    connect(xy, &QXYSeries::pointRemoved, this, repaint);
    connect(xy, &QXYSeries::pointsRemoved, this, repaint);
    connect(xy, &QAbstractSeries::visibleChanged, this, repaint);
}

void TChartView::removeSeries(QAbstractSeries* series) {
    if (!series) return;
    if (auto* xy = qobject_cast<QXYSeries*>(series)) {
        // Cuts the connections made by addSeries() and watchFast(), so later changes by the caller
        // who owns the series again no longer reach this view.
        disconnect(xy, nullptr, this, nullptr);
        extents_.remove(xy);
        dirty_.removeAll(xy);
    }
    // A series taken off while hidden gets its real opacity back; otherwise the caller would
    // receive it with opacity 0.
    if (savedOpacity_.contains(series)) series->setOpacity(savedOpacity_.take(series));
    if (auto* f = qobject_cast<TFastLineSeriesEx*>(series); f && fast_.contains(f)) {
        fast_.removeAll(f);
        f->setParent(nullptr);
        viewport()->update();
    } else {
        chart()->removeSeries(series);
    }
    // Only the flag is set and nothing is queued: the next paint or range query runs refit(),
    // whose union no longer includes the removed series.
    fitPending_ = true;
}

// Puts the series on the list once and queues at most one fit. With 100 points added one by one,
// the first call queues refit() and the other 99 find the flag set. If a paint fits earlier, the
// queued call finds nothing pending and returns.
void TChartView::markDirty(QXYSeries* series) {
    if (!dirty_.contains(series)) dirty_.append(series);
    if (!fitPending_) {
        fitPending_ = true;
        // Fitted once after a batch of changes; a range query or a paint fits at once.
        QMetaObject::invokeMethod(
            this, [this] { refit(); }, Qt::QueuedConnection);
    }
}

// Does nothing unless fitPending_ is set, so callers that need a fresh union without changed
// points set the flag themselves first. It is const because range queries call it, which is why
// the caches are mutable.
void TChartView::refit() const {
    if (!fitPending_) return;
    // Cleared before the work, so a range query made from a signal of the axes further down
    // returns at once instead of starting a second fit.
    fitPending_ = false;
    for (QXYSeries* s : dirty_) {
        Extent e;
        const QList<QPointF> pts = s->points();
        for (const QPointF& p : pts) {
            // A point with a NaN or infinite coordinate is left out as a whole; one such value
            // would otherwise spoil the range for all the others.
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
            if (!e.valid) {
                e = {true, p.x(), p.x(), p.y(), p.y()};
                continue;
            }
            e.minX = std::min(e.minX, p.x());
            e.maxX = std::max(e.maxX, p.x());
            e.minY = std::min(e.minY, p.y());
            e.maxY = std::max(e.maxY, p.y());
        }
        // A series without finite points is stored as not valid, so it drops out of the union
        // rather than pulling the axes towards 0.
        extents_[s] = e;
    }
    dirty_.clear();
    applyRanges();
}

// Brings both axes in line with x_ and y_: takes the union for automatic axes, replaces spans that
// cannot be shown, then sets steps and ranges. It uses the cached extents as they are, so changed
// points count only after refit() has measured them.
void TChartView::applyRanges() const {
    // Union of the visible fitted series.
    Extent all;
    for (auto it = extents_.cbegin(); it != extents_.cend(); ++it) {
        const Extent& e = it.value();
        if (!e.valid || !it.key()->isVisible()) continue;
        if (!all.valid) {
            all = e;
            continue;
        }
        all.minX = std::min(all.minX, e.minX);
        all.maxX = std::max(all.maxX, e.maxX);
        all.minY = std::min(all.minY, e.minY);
        all.maxY = std::max(all.maxY, e.maxY);
    }
    auto* self = const_cast<TChartView*>(this);
    bool degenerate = false;
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        AxisState& s = self->state(o);
        // Without any valid extent an automatic axis keeps its last range, so emptying all series
        // does not make the axes jump.
        if (s.automatic && all.valid) {
            double lo = o == Qt::Horizontal ? all.minX : all.minY;
            double hi = o == Qt::Horizontal ? all.maxX : all.maxY;
            // For a single value of 200 the pad is 10 and the axis runs from 190 to 210; for 0,
            // where five percent would be nothing, it runs from -1 to 1.
            if (!(hi > lo)) {
                // One value only: a small span around it.
                const double pad = lo != 0 ? std::fabs(lo) * 0.05 : 1.0;
                lo -= pad;
                hi += pad;
            }
            s.min = lo;
            s.max = hi;
        }
        double lo = s.min, hi = s.max;
        // Only the local lo and hi are replaced. A fixed range of 5 to 5 is shown as 5 to 6, while
        // axisMin() and axisMax() still report 5; a minimum that is not finite is shown as 0 to 1.
        if (!usable(lo, hi)) {
            degenerate = true;
            lo = std::isfinite(lo) ? lo : 0;
            hi = lo + 1;
        }
        QValueAxis* a = axis(o);
        if (a->min() != lo || a->max() != hi) {
            // The step first: a wide range with the step of a narrow one makes countless ticks.
            applyTicks(o, hi - lo);
            a->setRange(lo, hi);
        }
    }
    // One unusable axis is enough to hide the series on both. The call is also made with false,
    // which brings them back once both ranges can be shown.
    setSeriesHidden(degenerate);
}

// Picks the distance between labels from the free pixels, either as a multiple of the caller's
// grid unit or as a round step, and writes it to the axis only when it differs.
void TChartView::applyTicks(Qt::Orientation o, double span) const {
    // Labels at round steps inside the range as it is, as many as the plot area has room for
    // (one per 40 pixels up the left axis, one per 90 pixels along the bottom one).
    const QRectF plot = chart()->plotArea();
    QValueAxis* a = axis(o);
    const AxisState& s = state(o);
    double step = 0, anchor = 0;
    if (s.gridUnit > 0 && span > 0 && std::isfinite(span)) {
        // On the grid: every k-th grid value, each label with room for its widest text.
        const QFontMetricsF fm(a->labelsFont());
        const QString format = a->labelFormat().isEmpty() ? QStringLiteral("%g") : a->labelFormat();
        const auto width = [&](double v) {
            return fm.horizontalAdvance(QString::asprintf(format.toLatin1().constData(), v));
        };
        const double lo = s.min, hi = lo + span;
        // The widest label: at an end, or the longest negative number when the range has any.
        double widest = std::max(width(lo), width(hi));
        if (lo < 0) widest = std::max(widest, width(-std::max(std::fabs(lo), std::fabs(hi))));
        // Labels stand side by side along the bottom, so their width plus two average characters
        // counts; up the left axis they are stacked, so two line heights do.
        const double need =
            o == Qt::Horizontal ? widest + 2 * fm.averageCharWidth() : 2 * fm.height();
        const double length = o == Qt::Horizontal ? plot.width() : plot.height();
        const double perUnit = length > 0 ? length * s.gridUnit / span : 0;
        // With a unit of 1, a span of 100 and 500 pixels, a unit takes 5 pixels; labels needing 32
        // pixels give ceil(6.4) = 7, so every seventh grid value is labelled. Before the plot area
        // has a size, k is the whole span in units, which keeps the ticks few.
        const double k = perUnit > 0 ? std::max(1.0, std::ceil(need / perUnit)) : span / s.gridUnit;
        step = std::max(k, 1.0) * s.gridUnit;
        anchor = s.gridAnchor;
    } else {
        // A plot 450 pixels wide has room for 5 labels. The clamp keeps the request between 2 and
        // 10, also when the plot area is still empty.
        const double room = o == Qt::Horizontal ? plot.width() / 90 : plot.height() / 40;
        step = NiceStep(span, std::clamp(int(room), 2, 10));
    }
    // New labels can alter the plot area, whose signal leads back to this method; leaving an
    // unchanged step alone ends that circle. The tick type is set last, so the first switch to
    // dynamic ticks already finds the new interval.
    if (a->tickType() != QValueAxis::TicksDynamic || a->tickInterval() != step ||
        a->tickAnchor() != anchor) {
        a->setTickAnchor(anchor);
        a->setTickInterval(step);
        a->setTickType(QValueAxis::TicksDynamic);
    }
}

void TChartView::setLabelGrid(Qt::Orientation orientation, double anchor, double unit) {
    AxisState& s = state(orientation);
    s.gridAnchor = anchor;
    // A unit that is zero, negative or not finite becomes 0, which applyTicks() takes as the sign
    // to use round steps.
    s.gridUnit = unit > 0 && std::isfinite(unit) ? unit : 0;
    QValueAxis* a = axis(orientation);
    applyTicks(orientation, a->max() - a->min());
}

double TChartView::labelStep(Qt::Orientation orientation) const {
    applyRanges();
    return axis(orientation)->tickInterval();
}

// Hides by opacity and not by visibility: visibleChanged would mark the series dirty, and
// invisible series would fall out of the fit.
void TChartView::setSeriesHidden(bool hidden) const {
    // Needed for more than speed: hiding twice would save the opacity 0 of the first time over the
    // real one.
    if (hidden == hidden_) return;
    hidden_ = hidden;
    const auto list = allSeries();
    if (hidden) {
        for (QAbstractSeries* s : list) {
            savedOpacity_.insert(s, s->opacity());
            s->setOpacity(0);
        }
    } else {
        for (QAbstractSeries* s : list) s->setOpacity(savedOpacity_.value(s, 1.0));
        savedOpacity_.clear();
    }
}

void TChartView::setAxisAutomatic(Qt::Orientation orientation, bool automatic) {
    // Switching off leaves min and max as they are, so the axis stays fixed at the range it had
    // last.
    state(orientation).automatic = automatic;
    if (automatic) {
        fitPending_ = true;
        refit();
    }
}

bool TChartView::isAxisAutomatic(Qt::Orientation orientation) const {
    return state(orientation).automatic;
}

void TChartView::setAxisRange(Qt::Orientation orientation, double min, double max) {
    AxisState& s = state(orientation);
    s.automatic = false;
    s.min = min;
    s.max = max;
    // Settles pending changes for the other axis, which may be automatic. As refit() returns early
    // when nothing is pending, applyRanges() must follow to put the new fixed range on the axis.
    refit();
    applyRanges();
}

// Answers from the stored state, not from the axis, so a zero or reversed range comes back as it
// was asked.
double TChartView::axisMin(Qt::Orientation orientation) const {
    refit();
    return state(orientation).min;
}

double TChartView::axisMax(Qt::Orientation orientation) const {
    refit();
    return state(orientation).max;
}

void TChartView::zoomTo(const QRectF& values) {
    // Axis values grow upwards, so a drag down the screen gives a negative height. From (10, 80)
    // to (20, 30), normalizing yields X 10 to 20 and Y 30 to 80.
    const QRectF r = values.normalized();
    x_ = {false, r.left(), r.right()};
    y_ = {false, r.top(), r.bottom()};
    refit();
    applyRanges();
    emit zoomed();
}

void TChartView::scrollBy(double dx, double dy) {
    // The shift starts from the stored ranges, so pending point changes are fitted first;
    // afterwards both axes are fixed and no longer follow the points.
    refit();
    x_ = {false, x_.min + dx, x_.max + dx};
    y_ = {false, y_.min + dy, y_.max + dy};
    applyRanges();
    emit scrolled();
}

void TChartView::undoZoom() {
    x_.automatic = true;
    y_.automatic = true;
    // Both axes are switched first and fitted together. The flag is forced because refit() would
    // skip the work when no points have changed since the last fit.
    fitPending_ = true;
    refit();
    emit undoZoomed();
}

void TChartView::setLabelFormat(Qt::Orientation orientation, const QString& format) {
    axis(orientation)->setLabelFormat(format);
}

void TChartView::setAxisTitle(Qt::Orientation orientation, const QString& title) {
    axis(orientation)->setTitleText(title);
}

QString TChartView::axisTitle(Qt::Orientation orientation) const {
    return axis(orientation)->titleText();
}

void TChartView::setTitleFont(const QFont& font) {
    axisX_->setTitleFont(font);
    axisY_->setTitleFont(font);
}

void TChartView::setTextColour(const QColor& colour) {
    textColour_ = colour;
    for (QValueAxis* a : {axisX_, axisY_}) {
        a->setLabelsColor(colour);
        a->setTitleBrush(colour);
        a->setLinePenColor(colour);
    }
}

void TChartView::setBackgroundColour(const QColor& colour) {
    backgroundColour_ = colour;
    chart()->setBackgroundBrush(colour);
    chart()->setPlotAreaBackgroundBrush(colour);
    // The chart does not draw a plot area background by default, so the brush set above would have
    // no effect without this.
    chart()->setPlotAreaBackgroundVisible(true);
    setBackgroundBrush(colour);
}

void TChartView::setGridColour(const QColor& colour) {
    gridColour_ = colour;
    for (QValueAxis* a : {axisX_, axisY_}) a->setGridLineColor(colour);
}

// Maps view to scene to chart, then scales by the plot area. With the plot starting at 50, 400
// pixels wide and showing 0 to 100, chart X 150 gives 25. Points outside the plot are
// extrapolated, not clamped.
QPointF TChartView::valueAt(const QPoint& viewPos) const {
    // The pixels are read against the ranges on the axes, so pending changes must be applied
    // before they are used.
    refit();
    const QRectF plot = chart()->plotArea();
    const QPointF p = chart()->mapFromScene(mapToScene(viewPos));
    // A plot area without size would mean dividing by zero; the lower ends of the axes are
    // returned instead.
    if (plot.width() <= 0 || plot.height() <= 0) return QPointF(axisX_->min(), axisY_->min());
    const double x =
        axisX_->min() + (p.x() - plot.left()) / plot.width() * (axisX_->max() - axisX_->min());
    const double y =
        axisY_->min() + (plot.bottom() - p.y()) / plot.height() * (axisY_->max() - axisY_->min());
    return QPointF(x, y);
}

// The reverse of valueAt(), rounded to whole view pixels. It divides by the span on the axes,
// which applyRanges() makes one unit when the asked span is zero.
QPointF TChartView::positionOf(const QPointF& value) const {
    refit();
    const QRectF plot = chart()->plotArea();
    const double sx = axisX_->max() - axisX_->min(), sy = axisY_->max() - axisY_->min();
    const QPointF inChart(plot.left() + (value.x() - axisX_->min()) / sx * plot.width(),
                          plot.bottom() - (value.y() - axisY_->min()) / sy * plot.height());
    return mapFromScene(chart()->mapToScene(inChart));
}

void TChartView::mousePressEvent(QMouseEvent* event) {
    pressPos_ = event->position().toPoint();
    pressButton_ = event->button();
    lastPanPos_ = pressPos_;
    panned_ = false;
    if (pressButton_ == Qt::LeftButton && zoomEnabled_) {
        // The band is made at the first drag and kept for later ones; as a child of the viewport
        // it uses the same coordinates as the mouse events.
        if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
        band_->setGeometry(QRect(pressPos_, QSize()));
        band_->show();
    }
    event->accept();
}

void TChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (pressButton_ == Qt::LeftButton && band_ && band_->isVisible()) {
        band_->setGeometry(QRect(pressPos_, pos).normalized());
    } else if (pressButton_ == Qt::RightButton && panEnabled_ && pos != lastPanPos_) {
        // Both positions are converted before the range changes, so their difference is the
        // distance in one scale. Moving 5 units to the right turns 0 to 100 into -5 to 95, and the
        // curve stays under the pointer.
        const QPointF a = valueAt(lastPanPos_), b = valueAt(pos);
        refit();
        x_ = {false, x_.min - (b.x() - a.x()), x_.max - (b.x() - a.x())};
        y_ = {false, y_.min - (b.y() - a.y()), y_.max - (b.y() - a.y())};
        applyRanges();
        lastPanPos_ = pos;
        panned_ = true;
    }
    event->accept();
}

void TChartView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    if (button == pressButton_) {
        if (button == Qt::LeftButton && band_) {
            band_->hide();
            const QPoint d = pos - pressPos_;
            // Only the horizontal distance decides the undo. A zoom needs at least 4 pixels both
            // to the right and down; any other drag, such as right and up, changes nothing.
            if (zoomEnabled_ && d.x() <= -MinDrag) {
                undoZoom();
            } else if (zoomEnabled_ && d.x() >= MinDrag && d.y() >= MinDrag) {
                zoomTo(QRectF(valueAt(pressPos_), valueAt(pos)));
            }
        } else if (button == Qt::RightButton && panned_) {
            // Sent once at the end of the pan, not for each move, and not for a right click
            // without movement.
            emit scrolled();
        }
        pressButton_ = Qt::NoButton;
    }
    event->accept();
    // The value is worked out after a zoom or its undo has been applied, so it refers to the new
    // ranges.
    emit mouseReleased(button, valueAt(pos));
}

void TChartView::paintEvent(QPaintEvent* event) {
    // Settles the ranges before anything is drawn, so the axes, the chart's items and the fast
    // lines of one frame agree.
    refit();
    QChartView::paintEvent(event);
}

// Runs after the scene's items are drawn, so the fast lines lie on top of the chart. The painter
// works in scene coordinates here, hence the mapping of the plot area.
void TChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    paintFast(painter, plot);
}

// Scales each point straight into the given plot rectangle, which lets the screen and renderTo()
// share the code. Nothing is drawn while the series are hidden, because the span then on the axes
// is only a substitute.
void TChartView::paintFast(QPainter* painter, const QRectF& plot) const {
    if (hidden_ || fast_.isEmpty() || plot.width() <= 0 || plot.height() <= 0) return;
    const double x0 = axisX_->min(), y0 = axisY_->min();
    const double sx = plot.width() / (axisX_->max() - x0);
    const double sy = plot.height() / (axisY_->max() - y0);
    // An axis span of zero makes the scale infinite; nothing can be placed then.
    if (!std::isfinite(sx) || !std::isfinite(sy)) return;
    painter->save();
    // Lines reaching beyond the axis range are cut at the plot area, and a clip the painter
    // already has stays in force.
    painter->setClipRect(plot, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, false);
    QList<QPointF> pts;
    for (QXYSeries* s : fast_) {
        if (!s->isVisible() || s->opacity() <= 0 || s->count() == 0) continue;
        const QList<QPointF>& data = s->points();
        pts.resize(data.size());
        for (qsizetype i = 0; i < data.size(); ++i)
            pts[i] = QPointF(plot.left() + (data[i].x() - x0) * sx,
                             plot.bottom() - (data[i].y() - y0) * sy);
        painter->setPen(s->pen());
        painter->drawPolyline(pts.constData(), int(pts.size()));
    }
    painter->restore();
}

// Changes the live chart to print colours and size, draws it and puts everything back. The old
// colours, pens and size must be taken before the first change, as the setters overwrite them.
void TChartView::renderTo(QPainter* painter, const QRectF& target, QSize sourceSize) {
    refit();
    QChart* c = chart();
    const QSizeF oldSize = c->size();
    if (sourceSize.isEmpty()) sourceSize = oldSize.toSize();
    if (sourceSize.isEmpty()) sourceSize = QSize(640, 400);
    const QColor text = textColour_, back = backgroundColour_, grid = gridColour_;
    setBackgroundColour(Qt::white);
    setTextColour(Qt::black);
    setGridColour(QColor(160, 160, 160));
    // Light curves and limit lines (yellow, white, light grey) darker on white paper.
    QList<QPair<QXYSeries*, QPen>> pens;
    QList<QXYSeries*> all = fast_;
    for (QAbstractSeries* a : c->series())
        if (auto* xy = qobject_cast<QXYSeries*>(a); xy && !all.contains(xy)) all << xy;
    for (QXYSeries* xy : all) {
        QPen pen = xy->pen();
        const QColor paper = PaperColour(pen.color());
        // Only pens that really change are stored and replaced; the stored copy is the original,
        // taken before the new colour is set.
        if (paper == pen.color()) continue;
        pens.append({xy, pen});
        pen.setColor(paper);
        xy->setPen(pen);
    }
    c->resize(sourceSize);
    painter->fillRect(target, Qt::white);
    const QRectF source(c->pos(), QSizeF(sourceSize));
    // Scaled by the painter, so the chart fills the rectangle whatever its proportions.
    painter->save();
    painter->translate(target.topLeft());
    painter->scale(target.width() / source.width(), target.height() / source.height());
    // Target and source have the same size, so the scene's own keeping of proportions has no
    // effect and the painter's scale does the stretching: 640 x 400 into 1280 x 600 means factors
    // 2 and 1.5.
    scene()->render(painter, QRectF(QPointF(0, 0), source.size()), source);
    painter->restore();
    // The painted series, with the plot area mapped into the target.
    const QRectF plot = c->mapRectToScene(c->plotArea());
    const double fx = target.width() / source.width(), fy = target.height() / source.height();
    paintFast(painter, QRectF(target.left() + (plot.left() - source.left()) * fx,
                              target.top() + (plot.top() - source.top()) * fy, plot.width() * fx,
                              plot.height() * fy));
    c->resize(oldSize);
    for (const auto& [xy, pen] : pens) xy->setPen(pen);
    setBackgroundColour(back);
    setTextColour(text);
    setGridColour(grid);
}

QColor TChartView::PaperColour(const QColor& colour) {
    // Brightness as the eye sees it; above the limit the colour keeps its hue, darkened.
    const double luma = 0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue();
    constexpr double limit = 140, target = 110;
    if (luma <= limit) return colour;
    // All three channels shrink by one factor, which keeps the hue. Yellow (255, 255, 0) has a
    // brightness of about 226, giving a factor near 0.487 and the colour (124, 124, 0); pure blue,
    // at about 29, stays as it is.
    const double f = target / luma;
    return QColor(int(colour.red() * f), int(colour.green() * f), int(colour.blue() * f),
                  colour.alpha());
}

// Splits the raw step into a power of ten and a factor, then rounds the factor. A span of 370 with
// 5 labels gives 74, that is 7.4 times 10, so the step is 50; a span of 380 gives 7.6 and the step
// 100. An unusable span gives 1.
double TChartView::NiceStep(double span, int labels) {
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / std::max(1, labels);
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double m = raw / p;
    return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * p;
}

QList<QPointF> TChartView::StairPoints(const QList<QPointF>& points) {
    QList<QPointF> out;
    out.reserve(points.size() * 2);
    for (qsizetype i = 0; i < points.size(); ++i) {
        // The corner comes before the point itself: (0, 1), (2, 5) becomes (0, 1), (2, 1), (2, 5).
        // Thus n points give 2n - 1, and an empty list stays empty.
        if (i > 0) out.append(QPointF(points[i].x(), points[i - 1].y()));
        out.append(points[i]);
    }
    return out;
}

QList<QPointF> TChartView::VerticalLinePoints(double x, double y0, double y1) {
    return {QPointF(x, y0), QPointF(x, y1)};
}

QList<QPointF> TChartView::RectanglePoints(const QRectF& values) {
    const QRectF r = values.normalized();
    // The first corner is repeated at the end, because a line series does not close its outline by
    // itself.
    return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
}
