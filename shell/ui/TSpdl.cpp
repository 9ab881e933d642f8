// The marker image of the work monitors; this unit also gives the fast line series' header a
// home in the library (its meta-object).
#include "shell/ui/TSpdl.h"

#include <QMouseEvent>
#include <QPainter>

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

void TSpdl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(InkColour());
    p.setBrush(StateColour(state_));
    if (Marker.DisplayType == 0) {
        p.drawEllipse(0, 0, SpindleSize - 1, SpindleSize - 1);
        const auto centred = [&p](const QString& text, int top) {
            const int w = p.fontMetrics().horizontalAdvance(text);
            p.drawText(QRect((SpindleSize - w) / 2, top, w + 2, SpindleSize - top),
                       Qt::AlignLeft | Qt::AlignTop, text);
        };
        p.setFont(markerFont(21));
        centred(QString::fromStdString(Marker.SpindleText()), 4);
        p.setFont(markerFont(12));
        centred(QString::fromStdString(Marker.ProgramText()), 23);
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
