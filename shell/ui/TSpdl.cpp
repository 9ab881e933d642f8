// The marker image of the work monitors; this unit also gives the fast line series' header a
// home in the library (its meta-object).
#include "shell/ui/TSpdl.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "shell/ui/TFastLineSeriesEx.h"

namespace {
// The fonts of the marker texts, sized in pixels as the 96-dpi screen shows 16, 9 and 10
// points.
QFont markerFont(int pixels) {
    QFont f("Arial");
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}
}  // namespace

QColor TSpdl::StateColour(int state) {
    switch (state) {
        case 1:
            return QColor(0, 255, 0);
        case 2:
            return QColor(255, 0, 0);
        case 3:
            return QColor(255, 0, 255);
        default:
            return QColor(254, 254, 254);
    }
}

TSpdl::TSpdl(QWidget* owner, bool movable) : QWidget(owner), movable_(movable) {
    setProperty("vclClass", "TSpdl");
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setCursor(movable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    resize(SpindleSize, SpindleSize);
    hide();
}

TSpdl::~TSpdl() = default;

void TSpdl::Reset() {
    hide();
    move(0, 0);
    Marker.Spindle = 0;
    Marker.Program = 0;
}

void TSpdl::SetTarget(int spindle, int program, const std::string& name) {
    Marker.SetTarget(spindle, program, name);
}

void TSpdl::MoveTo(int left, int top) {
    move(left, top);
}

void TSpdl::SetDisplayType(int displayType) {
    Marker.DisplayType = displayType;
    DrawState(0);
    show();
}

void TSpdl::DrawState(int state) {
    state_ = state;
    if (Marker.DisplayType == 0)
        resize(SpindleSize, SpindleSize);
    else
        resize(BoxWidth, BoxHeight);
    update();
}

TSpdl::SpindleTexts TSpdl::LayOutSpindleTexts(const QString& spindle, const QString& program) {
    // The two lines share the circle's middle: each may be as wide as the chord at its outer
    // edge, together no taller than the circle less a small margin. Both fonts shrink in step
    // (21 and 12 pixels at most) until the two lines fit.
    constexpr int margin = 2;
    const double r = SpindleSize / 2.0;
    const auto chord = [r](double y) {  // width of the circle at height y from its top
        const double d = std::abs(y - r);
        return d >= r ? 0.0 : 2.0 * std::sqrt(r * r - d * d);
    };
    SpindleTexts t;
    for (int big = 21; big >= 6; --big) {
        const int small = std::max(5, big * 12 / 21);
        t.SpindleFont = markerFont(big);
        t.ProgramFont = markerFont(small);
        const QFontMetrics fs(t.SpindleFont), fp(t.ProgramFont);
        const int hs = fs.height(), hp = fp.height();
        const int ws = fs.horizontalAdvance(spindle), wp = fp.horizontalAdvance(program);
        const int top = (SpindleSize - hs - hp) / 2;
        t.SpindleRect = QRect((SpindleSize - ws) / 2, top, ws, hs);
        t.ProgramRect = QRect((SpindleSize - wp) / 2, top + hs, wp, hp);
        // The glyphs' ink sits between the ascent's cap height and the baseline: that is what
        // must lie inside the circle.
        const double inkTop = top + fs.ascent() - fs.capHeight();
        const double inkBottom = top + hs + fp.ascent();
        const bool fits = top >= margin && top + hs + hp <= SpindleSize - margin &&
                          ws <= chord(inkTop) && wp <= chord(inkBottom);
        if (fits) break;
    }
    return t;
}

void TSpdl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(InkColour());
    p.setBrush(StateColour(state_));
    if (Marker.DisplayType == 0) {
        p.drawEllipse(0, 0, SpindleSize - 1, SpindleSize - 1);
        const SpindleTexts t = LayOutSpindleTexts(QString::fromStdString(Marker.SpindleText()),
                                                  QString::fromStdString(Marker.ProgramText()));
        p.setFont(t.SpindleFont);
        p.drawText(t.SpindleRect, Qt::AlignCenter, QString::fromStdString(Marker.SpindleText()));
        p.setFont(t.ProgramFont);
        p.drawText(t.ProgramRect, Qt::AlignCenter, QString::fromStdString(Marker.ProgramText()));
    } else {
        p.drawRoundedRect(QRectF(0, 0, BoxWidth - 1, BoxHeight - 1), 5.5, 5.5);
        p.setFont(markerFont(13));
        const QString name = QString::fromUtf8(Marker.Name().c_str());
        const QFontMetrics fm = p.fontMetrics();
        const int w = fm.horizontalAdvance(name), h = fm.height();
        p.drawText(QRect((BoxWidth - w) / 2, (BoxHeight - h) / 2, w + 2, h),
                   Qt::AlignLeft | Qt::AlignTop, name);
    }
}

void TSpdl::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(this, e);
}

void TSpdl::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(this, e);
}

void TSpdl::mouseReleaseEvent(QMouseEvent* e) {
    if (OnMouseUp) OnMouseUp(this, e);
}
