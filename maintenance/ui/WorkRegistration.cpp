/*
 * Registers the work monitor and judge code windows, passes results on to the work monitor, and
 * writes a sample layout for the demo. The sample's picture and markers both come from kPoints, so
 * moving a point moves the bolt hole and its marker together when the files are next created.
 */
#include "maintenance/ui/WorkRegistration.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>

#include "maintenance/WorkLayout.h"
#include "maintenance/ui/TCJudgeCodeMoni.h"
#include "maintenance/ui/TCWork.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TMain.h"

void RegisterWorkWindows() {
    TFeatureFrame::Register(TCWork::MenuTag, CWork, [](TMain* m) { return new TCWork(m); });
    TMain::RegisterResultView({[](const ZEVWAVE& r) {
                                   // The global is read at each result, so the view can stay
                                   // registered while no monitor is open.
                                   if (CWork) CWork->ShowResult(r.Nume);
                               },
                               {}});
    TFeatureFrame::Register(TCJudgeCodeMoni::MenuTag, CJudgeCodeMoni,
                            [](TMain* m) { return new TCJudgeCodeMoni(m); });
}

namespace {
// Where the demo's tightening points lie on the picture (panel pixels, marker top-left).
constexpr int kPoints[8][2] = {{120, 70},  {290, 70},  {460, 70},  {560, 150},
                               {460, 250}, {290, 250}, {120, 250}, {40, 150}};
}  // namespace

std::filesystem::path WriteDemoWorkLayout(const std::filesystem::path& home, int units) {
    const std::filesystem::path folder = home / worklayout::Folder;
    // With the error code, a folder that can't be made raises no exception here; the layout path
    // is returned regardless of whether the files could be written.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path picture = folder / "Demo.bmp";
    const std::filesystem::path layoutFile = folder / "Demo.zws";
    // Picture and layout are tested separately, so deleting one recreates it without overwriting
    // the other.
    if (!std::filesystem::exists(picture)) {
        // A flange seen from above: a grey plate with a bore and its bolt holes.
        QImage img(640, 340, QImage::Format_RGB32);
        img.fill(QColor(40, 44, 52));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(20, 20, 20), 3));
        p.setBrush(QColor(150, 156, 164));
        p.drawRoundedRect(20, 20, 600, 300, 40, 40);
        p.setBrush(QColor(60, 64, 72));
        p.drawEllipse(QPoint(320, 170), 70, 70);
        p.setBrush(QColor(90, 94, 100));
        // The offsets put each hole's centre 4 right of and 10 below its point, so (120, 70) is
        // drawn at (124, 80).
        for (const auto& pt : kPoints)
            p.drawEllipse(QPoint(pt[0] - 16 + 20, pt[1] - 10 + 20), 14, 14);
        // Painting must end before the image is saved, as the painter is still active on it.
        p.end();
        img.save(QString::fromStdString(picture.string()), "BMP");
    }
    if (!std::filesystem::exists(layoutFile)) {
        WorkLayout l;
        l.SetPicture(picture.string());
        l.Stretch = 0;
        l.DisplayType = 0;
        // The limit of 8 keeps the index within kPoints. Unit 3 takes slot 2 at (460, 70); a count
        // of 0 or less gives a layout without markers.
        for (int u = 1; u <= std::min(units, 8); ++u) {
            WorkLayoutMarker& m = l.Markers[size_t(u - 1)];
            m.Spindle = u;
            m.Program = 0;
            m.Left = kPoints[u - 1][0];
            m.Top = kPoints[u - 1][1];
            m.Used = 1;
        }
        worklayout::Save(layoutFile, l);
    }
    return layoutFile;
}
