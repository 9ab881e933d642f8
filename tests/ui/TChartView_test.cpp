// The chart view helper: automatic and fixed axes, zoom, pan and undo with their signals,
// print rendering and the line-shape points.
#include "shell/ui/TChartView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QValueAxis>

#include "shell/ui/TFastLineSeriesEx.h"

namespace {
QLineSeries* line(TChartView& v, const QList<QPointF>& pts, bool fit = true) {
    auto* s = new QLineSeries();
    v.addSeries(s, fit);
    s->replace(pts);
    return s;
}

void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint pos) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void drag(TChartView& v, Qt::MouseButton button, QPoint from, QPoint to) {
    mouse(v.viewport(), QEvent::MouseButtonPress, button, from);
    mouse(v.viewport(), QEvent::MouseMove, button, (from + to) / 2);
    mouse(v.viewport(), QEvent::MouseMove, button, to);
    mouse(v.viewport(), QEvent::MouseButtonRelease, button, to);
}
}  // namespace

TEST(TChartView, AutomaticAxesFollowTheVisibleFittedSeries) {
    TChartView v;
    auto* a = line(v, {{0, 1}, {10, 5}});
    line(v, {{-2, 0}, {3, 7}});
    line(v, {{100, 100}}, false);  // a mark that must not widen the axes
    EXPECT_DOUBLE_EQ(v.axisMin(Qt::Horizontal), -2);
    EXPECT_DOUBLE_EQ(v.axisMax(Qt::Horizontal), 10);
    EXPECT_DOUBLE_EQ(v.axisMin(Qt::Vertical), 0);
    EXPECT_DOUBLE_EQ(v.axisMax(Qt::Vertical), 7);
    // A refill, then a hidden series: fitted again at the next query.
    a->replace(QList<QPointF>{{0, -4}, {20, 2}});
    EXPECT_DOUBLE_EQ(v.axisMax(Qt::Horizontal), 20);
    EXPECT_DOUBLE_EQ(v.axisMin(Qt::Vertical), -4);
    a->setVisible(false);
    EXPECT_DOUBLE_EQ(v.axisMax(Qt::Horizontal), 3);
    EXPECT_DOUBLE_EQ(v.axisX()->max(), 3);
    // A fixed axis stays while the other one follows the data.
    v.setAxisRange(Qt::Vertical, -1, 1);
    a->setVisible(true);
    EXPECT_DOUBLE_EQ(v.axisMax(Qt::Horizontal), 20);
    EXPECT_DOUBLE_EQ(v.axisY()->min(), -1);
    EXPECT_DOUBLE_EQ(v.axisY()->max(), 1);
    EXPECT_FALSE(v.isAxisAutomatic(Qt::Vertical));
    // A range a million times wider takes a label step to match before it is drawn.
    v.resize(400, 300);
    v.show();
    a->replace(QList<QPointF>{{0, 0}, {2e6, 1}});
    EXPECT_DOUBLE_EQ(v.axisMax(Qt::Horizontal), 2e6);
    EXPECT_GE(v.axisX()->tickInterval(), 2e5);
    EXPECT_FALSE(v.grab().isNull());
}

TEST(TChartView, ZeroOrReversedFixedRangeGivesAnEmptyChart) {
    TChartView v;
    auto* s = line(v, {{0, 1}, {10, 5}});
    struct Case {
        double min, max;
    };
    for (const Case c : {Case{0, 0}, Case{5, 2}, Case{3, 3}}) {
        v.setAxisRange(Qt::Vertical, c.min, c.max);
        // Kept as asked...
        EXPECT_DOUBLE_EQ(v.axisMin(Qt::Vertical), c.min);
        EXPECT_DOUBLE_EQ(v.axisMax(Qt::Vertical), c.max);
        // ...while the kit gets a usable span and nothing is painted.
        EXPECT_GT(v.axisY()->max(), v.axisY()->min());
        EXPECT_DOUBLE_EQ(v.axisY()->min(), c.min);
        EXPECT_EQ(s->opacity(), 0.0);
    }
    v.setAxisRange(Qt::Vertical, 0, 8);
    EXPECT_EQ(s->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(v.axisY()->max(), 8);
    // A series added while the chart is empty is hidden too, and shown again afterwards.
    v.setAxisRange(Qt::Horizontal, 0, 0);
    auto* t = line(v, {{1, 1}, {2, 2}});
    EXPECT_EQ(t->opacity(), 0.0);
    v.setAutomatic();
    EXPECT_EQ(t->opacity(), 1.0);
    EXPECT_EQ(s->opacity(), 1.0);
}

TEST(TChartView, ZoomPanAndUndoSignalAfterTheRangesAreSet) {
    TChartView v;
    v.resize(400, 300);
    v.show();
    line(v, {{0, 0}, {100, 50}});
    QList<QString> log;
    QObject::connect(&v, &TChartView::zoomed, [&] {
        log << QString("zoom %1..%2").arg(v.axisX()->min()).arg(v.axisX()->max());
    });
    QObject::connect(&v, &TChartView::scrolled, [&] {
        log << QString("scroll %1..%2").arg(v.axisX()->min()).arg(v.axisX()->max());
    });
    QObject::connect(&v, &TChartView::undoZoomed, [&] {
        log << QString("undo %1..%2 %3")
                   .arg(v.axisX()->min())
                   .arg(v.axisX()->max())
                   .arg(v.isAxisAutomatic(Qt::Horizontal));
    });
    v.zoomTo(QRectF(QPointF(10, 5), QPointF(30, 20)));
    v.scrollBy(5, 0);
    v.undoZoom();
    EXPECT_EQ(log, (QList<QString>{"zoom 10..30", "scroll 15..35", "undo 0..100 1"}));
    EXPECT_DOUBLE_EQ(v.axisY()->max(), 50);

    // The same by mouse: a drag to the lower right zooms into the dragged values.
    QApplication::processEvents();
    const QPoint p0 = v.positionOf({20, 40}).toPoint(), p1 = v.positionOf({60, 10}).toPoint();
    QList<QPointF> released;
    QObject::connect(&v, &TChartView::mouseReleased,
                     [&](Qt::MouseButton, QPointF value) { released << value; });
    log.clear();
    drag(v, Qt::LeftButton, p0, p1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_NEAR(v.axisMin(Qt::Horizontal), 20, 0.5);
    EXPECT_NEAR(v.axisMax(Qt::Horizontal), 60, 0.5);
    EXPECT_NEAR(v.axisMin(Qt::Vertical), 10, 0.5);
    EXPECT_NEAR(v.axisMax(Qt::Vertical), 40, 0.5);
    // Reported in the axes as they are after the zoom.
    ASSERT_EQ(released.size(), 1);
    EXPECT_EQ(released[0], v.valueAt(p1));
    // A right drag pans by the dragged distance, the Y range keeping its span.
    QApplication::processEvents();
    const QPoint q0 = v.positionOf({40, 20}).toPoint(), q1 = v.positionOf({30, 20}).toPoint();
    const double span = v.axisMax(Qt::Vertical) - v.axisMin(Qt::Vertical);
    drag(v, Qt::RightButton, q0, q1);
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].startsWith("scroll"));
    EXPECT_NEAR(v.axisMin(Qt::Horizontal), 30, 0.5);
    EXPECT_NEAR(v.axisMax(Qt::Vertical) - v.axisMin(Qt::Vertical), span, 1e-9);
    // A drag to the left undoes the zoom.
    drag(v, Qt::LeftButton, p1, p0);
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[2].startsWith("undo 0..100"));
    EXPECT_EQ(released.size(), 3);
}

TEST(TChartView, RenderToUsesPrintColoursAndRestoresTheScreenOnes) {
    TChartView v;
    v.resize(300, 200);
    v.show();
    QApplication::processEvents();
    v.setBackgroundColour(Qt::black);
    v.setTextColour(Qt::white);
    auto* s = line(v, {{0, 0}, {10, 10}});
    s->setColor(Qt::red);
    const QSizeF screenSize = v.chart()->size();
    QImage img(600, 400, QImage::Format_RGB32);
    img.fill(Qt::blue);
    {
        QPainter p(&img);
        v.renderTo(&p, QRectF(100, 100, 300, 200));
    }
    EXPECT_EQ(img.pixelColor(50, 50), QColor(Qt::blue));     // outside the rectangle
    EXPECT_EQ(img.pixelColor(101, 101), QColor(Qt::white));  // print background
    EXPECT_EQ(img.pixelColor(398, 298), QColor(Qt::white));
    bool red = false;
    for (int y = 100; y < 300 && !red; ++y)
        for (int x = 100; x < 400 && !red; ++x) red = img.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_TRUE(red);
    EXPECT_EQ(v.backgroundColour(), QColor(Qt::black));
    EXPECT_EQ(v.chart()->backgroundBrush().color(), QColor(Qt::black));
    EXPECT_EQ(v.axisX()->labelsColor(), QColor(Qt::white));
    EXPECT_EQ(v.chart()->size(), screenSize);
}

// Light curves print darker on white paper (in their own hue); dark ones print as they are;
// the screen keeps its colours.
TEST(TChartView, LightCurvesPrintDarkerAndTheScreenKeepsThem) {
    struct Case {
        QColor screen, paper;
    } cases[] = {{Qt::red, Qt::red},
                 {Qt::blue, Qt::blue},
                 {QColor(0, 128, 0), QColor(0, 128, 0)},
                 {Qt::yellow, QColor(124, 124, 0)},
                 {Qt::white, QColor(110, 110, 110)},
                 {QColor(0, 255, 255), QColor(0, 156, 156)}};
    for (const Case& c : cases)
        EXPECT_EQ(TChartView::PaperColour(c.screen), c.paper) << qPrintable(c.screen.name());

    TChartView v;
    v.resize(300, 200);
    v.show();
    QApplication::processEvents();
    auto* s = line(v, {{0, 0}, {10, 10}});
    s->setColor(Qt::yellow);
    QImage img(300, 200, QImage::Format_RGB32);
    {
        QPainter p(&img);
        v.renderTo(&p, QRectF(0, 0, 300, 200));
    }
    bool yellow = false, darker = false;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            yellow = yellow || img.pixelColor(x, y) == QColor(Qt::yellow);
            darker = darker || img.pixelColor(x, y) == QColor(124, 124, 0);
        }
    EXPECT_FALSE(yellow);
    EXPECT_TRUE(darker);
    EXPECT_EQ(s->color(), QColor(Qt::yellow));
}

TEST(TChartView, LineShapePoints) {
    for (auto [span, step] : {std::pair{1000.0, 200.0},
                              {720.0, 100.0},
                              {45.0, 10.0},
                              {0.3, 0.05},
                              {1.0, 0.2},
                              {0.0, 1.0}})
        EXPECT_NEAR(TChartView::NiceStep(span), step, step * 1e-9) << span;
    EXPECT_EQ(TChartView::StairPoints({{0, 1}, {2, 3}, {5, 4}}),
              (QList<QPointF>{{0, 1}, {2, 1}, {2, 3}, {5, 3}, {5, 4}}));
    EXPECT_TRUE(TChartView::StairPoints({}).isEmpty());
    EXPECT_EQ(TChartView::VerticalLinePoints(3, 0, 9), (QList<QPointF>{{3, 0}, {3, 9}}));
    EXPECT_EQ(TChartView::RectanglePoints(QRectF(QPointF(4, 8), QPointF(1, 2))),
              (QList<QPointF>{{1, 2}, {4, 2}, {4, 8}, {1, 8}, {1, 2}}));
}

TEST(TChartView, FastLineSeriesArePaintedByTheViewOnScreenAndInPrint) {
    TChartView v;
    v.resize(300, 200);
    v.show();
    QApplication::processEvents();
    auto* fast = new TFastLineSeriesEx();
    v.addSeries(fast);
    fast->setColor(Qt::red);
    fast->replace(QList<QPointF>{{0, 0}, {10, 10}});
    EXPECT_EQ(fast->chart(), nullptr);  // no item of the kit
    EXPECT_EQ(fast->parent(), &v);
    EXPECT_DOUBLE_EQ(v.axisMax(Qt::Horizontal), 10);  // fitted like any series
    auto redPixels = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == QColor(Qt::red);
        return n;
    };
    const QImage screen = v.grab().toImage();
    EXPECT_GT(redPixels(screen), 50);
    // The diagonal runs from the plot area's lower left to its upper right.
    const QPointF a = v.positionOf({1, 1}), b = v.positionOf({9, 9});
    auto redNear = [&](QPointF p) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (screen.pixelColor(p.toPoint() + QPoint(dx, dy)) == QColor(Qt::red)) return true;
        return false;
    };
    EXPECT_TRUE(redNear(a));
    EXPECT_TRUE(redNear(b));
    EXPECT_FALSE(redNear(v.positionOf({9, 1})));
    QImage print(600, 400, QImage::Format_RGB32);
    print.fill(Qt::blue);
    {
        QPainter p(&print);
        v.renderTo(&p, QRectF(0, 0, 600, 400));
    }
    EXPECT_GT(redPixels(print), 100);
    // An empty range hides it; taken off the view it is the caller's again.
    v.setAxisRange(Qt::Vertical, 3, 3);
    EXPECT_EQ(redPixels(v.grab().toImage()), 0);
    v.setAutomatic();
    v.removeSeries(fast);
    EXPECT_EQ(fast->parent(), nullptr);
    EXPECT_EQ(redPixels(v.grab().toImage()), 0);
    delete fast;
}
