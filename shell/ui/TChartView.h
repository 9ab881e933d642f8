// The chart view of the chart windows (waves, statistics): one chart with a bottom (X) and a
// left (Y) value axis, series attached to both.
//
// Axes are either automatic (fitted to the visible series after every change of their points)
// or fixed to a range. A fixed range whose span is zero or reversed is kept as asked and shown
// as an empty chart: the axis gets a one-unit span from the asked minimum and the series are
// not painted while it lasts.
//
// Mouse: dragging the left button to the right and down zooms into the dragged rectangle,
// dragging it to the left undoes the zoom (both axes automatic again), dragging the right
// button pans. Each raises its signal after it has been applied; the axes are fixed after a
// zoom or a pan. mouseReleased follows every release, in axis values.
//
// Fast line series (TFastLineSeriesEx) are painted by the view itself with QPainter polylines
// over the plot area, so that refilling them costs no item update in the kit; every other
// series is an item of the chart.
//
// renderTo draws the chart into a painter rectangle in print colours (white background, black
// texts and axes, light curves darkened by PaperColour) and restores the screen colours and
// size afterwards.
#pragma once

#include <QChartView>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>

class QAbstractSeries;
class QPainter;
class QRubberBand;
class QValueAxis;
class QXYSeries;

class TChartView : public QChartView {
    Q_OBJECT
public:
    explicit TChartView(QWidget* parent = nullptr);
    ~TChartView() override;

    QValueAxis* axisX() const { return axisX_; }
    QValueAxis* axisY() const { return axisY_; }

    // Adds a series on both axes: the chart takes it over (a fast line series becomes a child
    // of the view). fit = false leaves it out of the automatic fitting (cursor lines and marks
    // that must not widen the axes).
    void addSeries(QAbstractSeries* series, bool fit = true);
    // Takes a series off the chart; the caller owns it again.
    void removeSeries(QAbstractSeries* series);

    // Axis ranges. orientation Qt::Horizontal is the bottom axis, Qt::Vertical the left one.
    void setAxisAutomatic(Qt::Orientation orientation, bool automatic = true);
    void setAutomatic() {
        setAxisAutomatic(Qt::Horizontal);
        setAxisAutomatic(Qt::Vertical);
    }
    bool isAxisAutomatic(Qt::Orientation orientation) const;
    // Fixes an axis (automatic off) to [min, max] as given, also a zero or reversed span.
    void setAxisRange(Qt::Orientation orientation, double min, double max);
    // The axis range: the fixed range as given, or the fitted one.
    double axisMin(Qt::Orientation orientation) const;
    double axisMax(Qt::Orientation orientation) const;
    // Fits the automatic axes now (otherwise done before the next paint or range query).
    void refit() const;

    // Zoom to a rectangle in axis values (both axes fixed), then zoomed().
    void zoomTo(const QRectF& values);
    // Pans by a distance in axis values (both axes fixed), then scrolled().
    void scrollBy(double dx, double dy);
    // Both axes automatic, then undoZoomed().
    void undoZoom();
    void setZoomEnabled(bool on) { zoomEnabled_ = on; }
    void setPanEnabled(bool on) { panEnabled_ = on; }

    // Labels on a grid of its own: at anchor + k * unit with the smallest whole k whose labels
    // (in the axis' label format and font) fit side by side in the plot area, so a histogram
    // labels every k-th bin. unit 0 gives back the round steps of the range.
    void setLabelGrid(Qt::Orientation orientation, double anchor, double unit);
    // The label step in force (axis values).
    double labelStep(Qt::Orientation orientation) const;

    // Formats ("%1.0f" style, as QValueAxis::setLabelFormat), titles and colours.
    void setLabelFormat(Qt::Orientation orientation, const QString& format);
    void setAxisTitle(Qt::Orientation orientation, const QString& title);
    QString axisTitle(Qt::Orientation orientation) const;
    void setTitleFont(const QFont& font);
    // Text colour of both axes' titles and labels.
    void setTextColour(const QColor& colour);
    QColor textColour() const { return textColour_; }
    // Colour of the chart and of the plot area behind the series.
    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const { return backgroundColour_; }
    void setGridColour(const QColor& colour);

    // The axis values under a point of the view.
    QPointF valueAt(const QPoint& viewPos) const;
    // Where an axis value lies in the view.
    QPointF positionOf(const QPointF& value) const;

    // Draws the chart into a painter rectangle in print colours. The chart is laid out at
    // sourceSize (its current size when empty, 640 x 400 when it has none).
    void renderTo(QPainter* painter, const QRectF& target, QSize sourceSize = QSize());

    // A colour as it prints legibly on white paper: light colours (yellow, white, light grey)
    // darkened to a middle brightness in their own hue, others unchanged.
    static QColor PaperColour(const QColor& colour);
    // Points of line-shape series: a stair line through the points (each value held until the
    // next point's X), a vertical line, a rectangle outline in axis values.
    // A round label step (1, 2 or 5 times a power of ten) giving about that many labels over
    // span.
    static double NiceStep(double span, int labels = 5);
    static QList<QPointF> StairPoints(const QList<QPointF>& points);
    static QList<QPointF> VerticalLinePoints(double x, double y0, double y1);
    static QList<QPointF> RectanglePoints(const QRectF& values);

signals:
    void zoomed();
    void scrolled();
    void undoZoomed();
    void mouseReleased(Qt::MouseButton button, QPointF value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    struct AxisState {
        bool automatic = true;
        double min = 0, max = 1;  // as asked (fixed) or as fitted (automatic)
        double gridAnchor = 0, gridUnit = 0;  // labels on a grid of their own (unit > 0)
    };
    struct Extent {
        bool valid = false;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
    };
    AxisState& state(Qt::Orientation o) { return o == Qt::Horizontal ? x_ : y_; }
    const AxisState& state(Qt::Orientation o) const { return o == Qt::Horizontal ? x_ : y_; }
    QValueAxis* axis(Qt::Orientation o) const { return o == Qt::Horizontal ? axisX_ : axisY_; }
    void markDirty(QXYSeries* series);
    void applyRanges() const;
    void applyTicks(Qt::Orientation orientation, double span) const;
    void setSeriesHidden(bool hidden) const;
    QList<QAbstractSeries*> allSeries() const;
    void watchFast(QXYSeries* series);
    // Paints the fast line series into a plot rectangle with the axes' ranges.
    void paintFast(QPainter* painter, const QRectF& plot) const;

    QValueAxis* axisX_ = nullptr;
    // Fast line series: painted by the view over the plot area, not items of the chart.
    QList<QXYSeries*> fast_;
    QValueAxis* axisY_ = nullptr;
    AxisState x_, y_;
    // Cached point extents of the fitted series; dirty ones are measured again before a fit.
    mutable QHash<QXYSeries*, Extent> extents_;
    mutable QList<QXYSeries*> dirty_;
    mutable bool fitPending_ = false;
    mutable bool hidden_ = false;  // series not painted while a fixed span is zero or reversed
    mutable QHash<QAbstractSeries*, qreal> savedOpacity_;

    QColor textColour_ = Qt::black;
    QColor backgroundColour_ = Qt::white;
    QColor gridColour_ = QColor(192, 192, 192);

    bool zoomEnabled_ = true;
    bool panEnabled_ = true;
    QRubberBand* band_ = nullptr;
    QPoint pressPos_;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    QPoint lastPanPos_;
    bool panned_ = false;
};
