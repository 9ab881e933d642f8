/*
 * Places text in cells, paints a raised box, asks for a folder, closes child windows and
 * recognises the events that open a number pad. The functions are static and keep no state between
 * calls. The two painting helpers first turn a QRect into edges with an exclusive right and
 * bottom, and their arithmetic rests on that.
 */
#include "shell/ui/TUtilsWindow.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPainter>

namespace {
// Edges as the classic canvas sees them: right and bottom are one past the last pixel.
struct Edges {
    int left, top, right, bottom;
};
Edges edgesOf(const QRect& r) {
    // QRect::right() is the last pixel inside, so the edges come from the size: left 10 and width
    // 20 give 30, not 29.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
}  // namespace

QPoint TUtilsWindow::TextPosition(const QPainter& painter, const QString& text, int flags,
                                  const QRect& rect) {
    const Edges e = edgesOf(rect);
    const QFontMetrics fm(painter.font());
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    int x = e.left + 2, y = e.top + 2;
    if (flags & CenterX) x = e.left + (e.right - e.left - w) / 2;
    if (flags & CenterY) y = e.top + (e.bottom - e.top - h) / 2;
    if (flags & Right) x = e.right - w - 4;
    if (flags & Top) y = e.top;
    if (flags & Bottom) y = e.bottom - h - 1;
    return {x, y};
}

void TUtilsWindow::Draw3DBox(QPainter& p, const QColor& colour, const QRect& rect) {
    const Edges e = edgesOf(rect);
    // Lines end one pixel short of their end point, as the classic canvas draws them.
    auto line = [&p](QPoint a, QPoint b) {
        // d is the one-pixel step from a towards b. Going from (0, 10) to (0, 0) it is (0, -1), so
        // the last pixel drawn is (0, 1) and the corner is left to the next line.
        QPoint d((b.x() > a.x()) - (b.x() < a.x()), (b.y() > a.y()) - (b.y() < a.y()));
        if (a != b) p.drawLine(a, b - d);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPoint pos(e.left, e.bottom);
    auto lineTo = [&](int x, int y) {
        line(pos, QPoint(x, y));
        pos = QPoint(x, y);
    };
    p.setPen(Qt::white);
    lineTo(e.left, e.top);
    lineTo(e.right, e.top);
    p.setPen(Qt::black);
    lineTo(e.right, e.bottom);
    lineTo(e.left, e.bottom);
    p.setPen(QColor(128, 128, 128));
    lineTo(e.left + 1, e.bottom - 1);
    lineTo(e.right - 1, e.bottom - 1);
    lineTo(e.right - 1, e.top - 1);
    // A QRect made from two points includes both, so right - 2 stops just inside the gray line at
    // right - 1.
    p.fillRect(QRect(QPoint(e.left + 1, e.top + 1), QPoint(e.right - 2, e.bottom - 2)), colour);
    p.restore();
}

QString TUtilsWindow::SelectFolder(QWidget* owner, const QString& title, const QString& start) {
    QString s = start;
    while (s.size() > 1 && (s.endsWith('/') || s.endsWith('\\'))) s.chop(1);
    QString dir = QFileDialog::getExistingDirectory(owner, title, s, QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) return QString();
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

void TUtilsWindow::CloseChild(QWidget* window) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

bool TUtilsWindow::OpensNumberPad(const QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) return true;
    if (e->type() != QEvent::KeyPress) return false;
    const int k = static_cast<const QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}
