/*
 * Loads a picture into a label, fits the label to its panel and sets the layout's markers over it.
 * Load leaves the label at the picture's own size, so Place has to follow, and again whenever the
 * panel size or stretch choice changes.
 */
#include "maintenance/ui/WorkPicture.h"

#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

#include "shell/WorkMarker.h"
#include "shell/ui/TSpdl.h"

namespace workpicture {

bool Load(QLabel* image, const QString& path) {
    // Clearing first means every failing return below leaves an empty image and not the previous
    // picture.
    Clear(image);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    QPixmap pixmap(path);
    if (pixmap.isNull()) return false;
    image->setPixmap(pixmap);
    image->resize(pixmap.size());
    image->show();
    return true;
}

void Clear(QLabel* image) {
    image->clear();
    image->setScaledContents(false);
    image->setGeometry(0, 0, 0, 0);
}

void Place(QLabel* image, const QWidget* panel, bool stretch) {
    // The size is taken from the pixmap because the label may still have the panel's size from
    // stretching. Unstretched, a picture 700 wide on a panel 640 wide gets left = -30, cutting
    // both sides equally.
    const int w = PictureWidth(image), h = PictureHeight(image);
    image->setScaledContents(stretch);
    if (stretch)
        image->setGeometry(0, 0, panel->width(), panel->height());
    else
        image->setGeometry((panel->width() - w) / 2, (panel->height() - h) / 2, w, h);
    image->lower();  // the markers stay in front
}

int PictureWidth(const QLabel* image) {
    const QPixmap p = image->pixmap();
    return p.isNull() ? 0 : p.width();
}

int PictureHeight(const QLabel* image) {
    const QPixmap p = image->pixmap();
    return p.isNull() ? 0 : p.height();
}

void BlackPanel(QWidget* panel) {
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::black);
    panel->setPalette(pal);
}

void PlaceMarkers(const std::array<TSpdl*, 32>& markers, const WorkLayout& layout,
                  int displayType) {
    for (size_t i = 0; i < markers.size(); ++i) {
        const WorkLayoutMarker& e = layout.Markers[i];
        // The marker of an unused slot is left as it is, not hidden, so a caller replacing a
        // layout must deal with old markers itself.
        if (e.Used == 0) continue;
        TSpdl* m = markers[i];
        m->SetTarget(e.Spindle, e.Program,
                     WorkMarker::FieldText(e.WorkPosition, sizeof e.WorkPosition));
        m->MoveTo(e.Left, e.Top);
        m->SetDisplayType(displayType);
    }
}

}  // namespace workpicture
