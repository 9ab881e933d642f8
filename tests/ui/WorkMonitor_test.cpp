// The work monitor, its layout editor with the marker dialog, and the judge code monitor,
// offscreen: results colouring markers (serial numbers, programs, names, judgements), layout
// files opened and edited, the marker's "Numerical" and "Wave", and the judge code words of
// simulated units. Pictures of the three windows go into the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "SimMainRig.h"
#include "UiTestSupport.h"
#include "maintenance/WorkLayout.h"
#include "maintenance/ui/TCJudgeCodeMoni.h"
#include "maintenance/ui/TCWork.h"
#include "maintenance/ui/TCWorkS.h"
#include "maintenance/ui/TCWorkSSpdl.h"
#include "maintenance/ui/WorkMessages.h"
#include "maintenance/ui/WorkRegistration.h"
#include "platform/DateTime.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "shell/ui/TCWPSetting.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TSpdl.h"
#include "waves/ui/TCWave.h"
#include "waves/ui/TCWaveOn.h"

namespace {

// Starts from a value-initialised record, so a test names only the fields it cares about. The
// sequence index defaults to 1; pass another one where a check must tell two results apart.
ZEVNUME result(int sp, int pr, int tjud, const char* serial = "", const char* name = "",
               int index = 1) {
    ZEVNUME r{};
    r.SpNo = int16_t(sp);
    r.PrNo = int16_t(pr);
    r.TJud = int16_t(tjud);
    r.Indx = index;
    // strncpy fills the rest of the limit with zero bytes, but adds no terminator to a text that
    // reaches it, so keep serials below 16 characters and names below 8.
    std::strncpy(r.SerialNo, serial, 16);
    std::strncpy(r.WorkPosName, name, 8);
    r.Dttm = datetime::now();
    return r;
}

// Each target is a pair of spindle and program, where program 0 stands for every program. Marker i
// sits at x = 50 * i, so the fourth is at 150. The index into Markers is not checked: pass no more
// targets than the layout has slots.
WorkLayout spindleLayout(const std::vector<std::array<int, 2>>& targets) {
    WorkLayout l;
    for (size_t i = 0; i < targets.size(); ++i) {
        WorkLayoutMarker& m = l.Markers[i];
        m.Spindle = targets[i][0];
        m.Program = targets[i][1];
        m.Left = int(50 * i);
        m.Top = 20;
        m.Used = 1;
    }
    return l;
}

// Without OSTELIN_BUILD_DIR this does nothing. The result of save() is ignored, so a picture that
// cannot be written fails no test.
void savePng(QWidget* w, const char* name) {
#ifdef OSTELIN_BUILD_DIR
    w->grab().save(QString(OSTELIN_BUILD_DIR) + "/" + name, "PNG");
#else
    (void)w;
    (void)name;
#endif
}

// Returns the path it wrote, so a call can stand where a path is expected. A second call with the
// same arguments overwrites the file and gives the same path. The folder must exist already.
QString writeBitmap(const std::filesystem::path& p, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(120, 130, 140));
    const QString path = QString::fromStdString(p.string());
    img.save(path, "BMP");
    return path;
}

// Stands in for the application around a work monitor: it owns the objects behind the global
// pointers and replaces the dialogs with hooks. Member order matters: home comes first because
// msge is built from it, and because it must be destroyed after everything that uses its folder.
struct WorkRig {
    TempHome home;
    std::unique_ptr<TDBase> base = std::make_unique<TDBase>();
    TMsge msge{home.file("none.zls")};
    MessageRecorder boxes{TMsge::IDYES};
    TDBModule db;
    // The answer of the next file dialog. The hook reads it through the rig at each call, so
    // assign it before the click that opens the dialog.
    QString chosen;
    std::unique_ptr<TCWork> work;

    // The globals are set before the window is built, so the window finds the rig's objects from
    // its constructor on. The message box recorder answers Yes until a test changes it.
    WorkRig() {
        DBase = base.get();
        Msge = &msge;
        DBModule = &db;
        std::filesystem::create_directories(home.path() / "Data");
        std::strcpy(DBase->FolderSetting.DataSave, ((home.path() / "Data").string() + "/").c_str());
        TFileDialog::Hook = [this](const TFileDialog::Request&) { return chosen; };
        work = std::make_unique<TCWork>(nullptr);
        CWork = work.get();
        work->show();
        QApplication::processEvents();
    }
    // Windows go first, while the globals they may use still point to living objects; the hooks
    // and pointers are cleared last, so the next test starts from none. In a derived rig the
    // editor is already gone by now, since derived members are destroyed before this body runs.
    ~WorkRig() {
        work.reset();
        if (CWave[1]) delete CWave[1];
        // Windows released with deleteLater are destroyed here and not in a later test, where the
        // database and message pointers would belong to another rig.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TCWork::RunEditor = nullptr;
        TCWorkS::RunDialog = nullptr;
        TFileDialog::Hook = nullptr;
        DBModule = nullptr;
        Msge = nullptr;
        DBase = nullptr;
    }
    int state(int i) const { return work->Marker(i)->State(); }
    QString file(const std::string& name) const {
        return QString::fromStdString(home.file(name).string());
    }
};

}  // namespace

TEST(TCWork, ResultsColourTheMarkersTheyBelongTo) {
    WorkRig rig;
    TCWork& w = *rig.work;
    // Marker 0 wants spindle 3 with program 5, marker 1 spindle 3 with any program, and markers 2
    // and 3 share spindle 4. The checks below rely on these differences.
    w.ApplyLayout(spindleLayout({{3, 5}, {3, 0}, {4, 0}, {4, 0}}));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(w.Marker(i)->isVisible()) << i;
    EXPECT_FALSE(w.Marker(4)->isVisible());

    w.ShowResult(result(3, 4, 1));
    EXPECT_EQ(rig.state(0), 0) << "program 5 ignores program 4";
    EXPECT_EQ(rig.state(1), 1) << "program 0 takes every program";
    w.ShowResult(result(3, 5, 2));
    EXPECT_EQ(rig.state(0), 2);
    EXPECT_EQ(rig.state(1), 2);
    // Judgements and states are different numbers: 1 and 2 give states 1 and 2, while 32, 64 and
    // 128 all give state 3.
    w.ShowResult(result(4, 9, 128, "", "", 31));
    EXPECT_EQ(rig.state(2), 3) << "two markers with one target both take it";
    EXPECT_EQ(rig.state(3), 3);
    w.ShowResult(result(4, 9, 4, "", "", 32));
    EXPECT_EQ(rig.state(2), 3) << "judgement 4 leaves the colour";
    EXPECT_EQ(w.Marker(2)->Marker.LastResult.Indx, 32) << "but the result is taken";
    for (int tjud : {32, 64}) {
        // Puts the marker back to state 1 first; otherwise the pass for 64 would succeed on the
        // colour left by 32.
        w.ShowResult(result(3, 5, 1));
        w.ShowResult(result(3, 5, tjud));
        EXPECT_EQ(rig.state(0), 3) << tjud;
    }

    // DisplayRefreshing: serial numbers A, A, B.
    w.Refreshing()->setChecked(true);
    w.ShowResult(result(3, 5, 1, "A"));  // first serial: every marker back to 0, then coloured
    EXPECT_EQ(rig.state(0), 1);
    EXPECT_EQ(rig.state(2), 0);
    // Same serial as before, so no reset: marker 0 keeps its colour while marker 2 gets its own.
    w.ShowResult(result(4, 1, 2, "A"));
    EXPECT_EQ(rig.state(0), 1);
    EXPECT_EQ(rig.state(2), 2);
    // Program 4 matches marker 1 only, so the zeros of the other three markers can come only from
    // the reset.
    w.ShowResult(result(3, 4, 1, "B"));
    EXPECT_EQ(rig.state(0), 0) << "the new workpiece first resets every marker";
    EXPECT_EQ(rig.state(2), 0);
    EXPECT_EQ(rig.state(3), 0);
    EXPECT_EQ(rig.state(1), 1);
    // Unchecked: colours stay across workpieces.
    w.Refreshing()->setChecked(false);
    // The serial changes from B to C, yet marker 1 keeps state 1 because the box is off. Marker 2
    // is coloured by the result itself.
    w.ShowResult(result(4, 1, 1, "C"));
    EXPECT_EQ(rig.state(1), 1);
    EXPECT_EQ(rig.state(2), 1);

    // Work position markers match the exact name only.
    WorkLayout names;
    // Display type 1 matches results by work position name and no longer by spindle and program,
    // so the spindle and program in the results below are arbitrary.
    names.DisplayType = 1;
    std::strcpy(names.Markers[0].WorkPosition, "---");
    std::strcpy(names.Markers[1].WorkPosition, "POS-A");
    names.Markers[0].Used = names.Markers[1].Used = 1;
    names.Markers[1].Left = 100;
    w.ApplyLayout(names);
    EXPECT_EQ(w.Marker(0)->size(), QSize(85, 21));
    EXPECT_FALSE(w.Marker(2)->isVisible());
    w.ShowResult(result(1, 1, 2, "", "pos-a"));
    w.ShowResult(result(1, 1, 1, "", "POS-A"));
    EXPECT_EQ(rig.state(0), 0);
    EXPECT_EQ(rig.state(1), 1);
    // "---" is matched like any other name here: it colours marker 0 and leaves marker 1 alone.
    w.ShowResult(result(1, 1, 2, "", "---"));
    EXPECT_EQ(rig.state(0), 2);
    EXPECT_EQ(rig.state(1), 1);
}

TEST(TCWork, LayoutFilesOpenSettingAndPicture) {
    WorkRig rig;
    TCWork& w = *rig.work;
    const auto folder = rig.home.path() / worklayout::Folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "made by the constructor";

    WorkLayout l = spindleLayout({{1, 0}, {2, 0}});
    // A position outside the panel on purpose: opening the file must keep it as stored and not
    // pull the marker back inside.
    l.Markers[1].Left = -30;
    l.Markers[1].Top = 500;
    ASSERT_TRUE(l.SetPicture(writeBitmap(folder / "small.bmp", 200, 100).toStdString()));
    ASSERT_TRUE(worklayout::Save(folder / "Line A.zws", l));
    rig.chosen = QString::fromStdString((folder / "Line A.zws").string());
    w.BitBtnClick(1);
    EXPECT_EQ(w.NamePanel()->text(), "Line A");
    EXPECT_EQ(w.CurrentFile(), rig.chosen);
    // The picture keeps its size and the free space is halved on each side. In a panel of 672 by
    // 360 that is (672 - 200) / 2 = 236 and (360 - 100) / 2 = 130.
    EXPECT_EQ(w.Image()->geometry(), QRect(236, 130, 200, 100)) << "centred, not stretched";
    EXPECT_EQ(w.Marker(1)->pos(), QPoint(-30, 500));

    // A file one byte short changes nothing and says nothing.
    std::ofstream(folder / "short.zws", std::ios::binary) << std::string(1543, '\0');
    rig.chosen = QString::fromStdString((folder / "short.zws").string());
    w.BitBtnClick(1);
    EXPECT_EQ(w.NamePanel()->text(), "Line A");
    EXPECT_TRUE(w.Marker(1)->isVisible());
    EXPECT_TRUE(rig.boxes.boxes.isEmpty());

    // Setting, OK on the same file: every marker back to state 0, results kept.
    w.ShowResult(result(1, 3, 2, "", "", 55));
    ASSERT_EQ(rig.state(0), 2);
    int editorRuns = 0;
    // The hook runs in place of the modal loop. CWorkS points to the editor only for the length of
    // this call and is null again once the monitor's click returns.
    TCWork::RunEditor = [&](TCWorkS* e) {
        ++editorRuns;
        EXPECT_EQ(CWorkS, e);
        e->show();
        EXPECT_EQ(e->CurrentFile(), w.CurrentFile());
        return int(QDialog::Accepted);
    };
    w.BitBtnClick(2);
    EXPECT_EQ(editorRuns, 1);
    EXPECT_EQ(CWorkS, nullptr);
    EXPECT_EQ(rig.state(0), 0);
    EXPECT_EQ(w.Marker(0)->Marker.LastResult.Indx, 55);

    // Saved under another name: the monitor keeps its file.
    w.ShowResult(result(1, 3, 2));
    // Accepting alone does not make the monitor reload: the editor now ends on another file than
    // the monitor's, so name and colours must stay as they were.
    TCWork::RunEditor = [&](TCWorkS* e) {
        e->show();
        rig.chosen = QString::fromStdString((folder / "Other.zws").string());
        e->BitBtnClick(3);  // nothing chosen in the marker dialog hook: a cancel
        e->BitBtnClick(6);
        return int(QDialog::Accepted);
    };
    // Set after the editor hook is assigned but before the click that runs it. The editor's "add
    // marker" inside that hook asks for this dialog and is cancelled.
    TCWorkS::RunDialog = [](QDialog*) { return int(QDialog::Rejected); };
    w.BitBtnClick(2);
    EXPECT_TRUE(std::filesystem::exists(folder / "Other.zws"));
    EXPECT_EQ(w.NamePanel()->text(), "Line A");
    EXPECT_EQ(rig.state(0), 2);

    // A stretched layout fills the panel.
    l.Stretch = 1;
    w.ApplyLayout(l);
    EXPECT_EQ(w.Image()->geometry(), QRect(0, 0, w.Panel()->width(), w.Panel()->height()));
    // A picture that does not exist: no picture, the markers all the same.
    ASSERT_TRUE(l.SetPicture((folder / "gone.bmp").string()));
    w.ApplyLayout(l);
    EXPECT_TRUE(w.Image()->pixmap().isNull());
    EXPECT_TRUE(w.Marker(0)->isVisible());

    // The settings: the current file and the check box, read again by a new window.
    w.Refreshing()->setChecked(true);
    // Writes the settings that the next window reads. ApplyLayout above replaced the layout
    // without touching the current file, so "Line A.zws" is what gets stored.
    w.FormSettings(1);
    // The old window is destroyed before the new one is built, so the two never exist together.
    // From here on w refers to a dead object; use rig.work.
    rig.work.reset();
    rig.work = std::make_unique<TCWork>(nullptr);
    EXPECT_EQ(rig.work->CurrentFile().toStdString(), (folder / "Line A.zws").string());
    EXPECT_TRUE(rig.work->Refreshing()->isChecked());
    rig.work->show();
    QApplication::processEvents();
    EXPECT_EQ(rig.work->NamePanel()->text(), "Line A");
    EXPECT_TRUE(rig.work->Marker(1)->isVisible());
}

// Wave looks the marker's last result up in the database and opens a viewer, while Numerical shows
// the result held by the marker itself. The test also covers the moment when an old viewer still
// waits for deletion beside its successor.
TEST(TCWork, NumericalAndWaveOfTheMarkersLastResult) {
    WorkRig rig;
    TCWork& w = *rig.work;
    w.ApplyLayout(spindleLayout({{2, 0}}));
    // Puts a result with a short torque wave into the database and returns its numerical part,
    // ready to be shown to the monitor. Sample i has the value i + index, so index 11 gives 11 to
    // 30.
    auto stored = [&](int index) {
        auto wave = std::make_unique<ZEVWAVE>();
        wave->Nume = result(2, 1, 1, "", "", index);
        wave->HeaderWords[ZEVWAVE::SampleCountWord] = 20;
        for (int i = 0; i < 20; ++i) wave->Ch[ZEVWAVE::Torque][i] = float(i + index);
        EXPECT_TRUE(rig.db.InsertResult("", *wave));
        return wave->Nume;
    };
    // "Wave" before any result, and for a result not in the database: nothing.
    w.MenuItemClick(0, w.Marker(0));
    w.MenuItemClick(2);
    EXPECT_EQ(CWave[1], nullptr);
    w.ShowResult(result(2, 1, 1, "", "", 999));
    w.MenuItemClick(2);
    EXPECT_EQ(CWave[1], nullptr);

    w.ShowResult(stored(11));
    w.MenuItemClick(2);
    // A QPointer turns null when its object is destroyed, which lets the test see when the first
    // viewer is really gone.
    QPointer<TCWave> first = CWave[1];
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Slot(0).Nume.Indx, 11);
    w.ShowResult(stored(12));
    w.MenuItemClick(2);
    ASSERT_TRUE(CWave[1]);
    EXPECT_NE(CWave[1], first.data());
    EXPECT_EQ(CWave[1]->Slot(0).Nume.Indx, 12);
    // Results offered while the earlier viewer waits to go change nothing of the new one.
    w.ShowResult(result(2, 1, 2, "", "", 13));
    // The deferred deletion is delivered by hand, because processEvents alone need not carry it
    // out outside a running event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(first) << "exactly one viewer stays";
    ASSERT_TRUE(CWave[1]) << "the old viewer's end does not clear the new one's pointer";
    EXPECT_EQ(CWave[1]->Slot(0).Nume.Indx, 12);

    // "Numerical": the marker's last result in the numerical data window.
    w.MenuItemClick(1);
    ASSERT_TRUE(CWaveOn);
    // Result 13 was never inserted into the database, so the window can only have it from the
    // marker.
    EXPECT_EQ(CWaveOn->HeldResult().Indx, 13);
    EXPECT_EQ(CWaveOn->parent(), &w);
}

namespace {
// Adds a layout editor and a scripted marker dialog to the work rig. The layout folder exists
// already, because the base rig's monitor creates it.
struct EditorRig : WorkRig {
    std::unique_ptr<TCWorkS> editor;
    std::filesystem::path folder = home.path() / worklayout::Folder;
    // The marker dialog's answer: spindle index, name index, button.
    int sno = 1, nameIndex = 0, button = 2;
    int dialogs = 0;
    bool stayedOpen = false;
    EditorRig(const QString& path = {}) {
        // Fills in the marker dialog and presses one button. A refused entry leaves the dialog
        // visible; the hook then notes stayedOpen and reports a cancel, since nobody is there to
        // correct the entry. Any other dialog is cancelled at once.
        TCWorkS::RunDialog = [this](QDialog* d) {
            ++dialogs;
            auto* s = qobject_cast<TCWorkSSpdl*>(d);
            if (!s) return int(QDialog::Rejected);
            s->show();
            s->SNo()->setCurrentIndex(sno);
            s->Name()->setCurrentIndex(nameIndex);
            s->BitBtnClick(button);
            stayedOpen = s->isVisible();
            return s->isVisible() ? int(QDialog::Rejected) : s->result();
        };
        open(path);
    }
    // The new editor is built before the old one is destroyed. References taken to the old editor
    // are dead afterwards, so a test must fetch rig.editor again.
    void open(const QString& path) {
        editor = std::make_unique<TCWorkS>(nullptr, path);
        editor->show();
        QApplication::processEvents();
    }
    int shown() const {
        int n = 0;
        // isHidden tells whether the marker itself was hidden; isVisible would also be false
        // whenever the editor window is not shown.
        for (int i = 0; i < TCWorkS::Markers; ++i) n += !editor->Marker(i)->isHidden();
        return n;
    }
};
}  // namespace

TEST(TCWorkS, MarkersAddedIntoFreeSlotsDraggedEditedAndDeleted) {
    EditorRig rig;
    TCWorkS& e = *rig.editor;
    EXPECT_FALSE(e.Modified());
    EXPECT_EQ(e.Marker(0)->cursor().shape(), Qt::PointingHandCursor);
    // Fills every slot with the same spindle: equal targets are allowed, and each click takes one
    // more slot.
    for (int i = 0; i < 32; ++i) e.BitBtnClick(3);
    EXPECT_EQ(rig.shown(), 32);
    EXPECT_EQ(e.Marker(31)->pos(), QPoint(0, 0)) << "a new marker appears at the corner";
    rig.chosen = QString::fromStdString((rig.folder / "full.zws").string());
    // Saving clears the flag, so the change seen after the next click comes from that click alone.
    e.BitBtnClick(6);
    EXPECT_FALSE(e.Modified());
    e.BitBtnClick(3);  // a 33rd: nothing added, nothing said, the flag set
    EXPECT_EQ(rig.shown(), 32);
    EXPECT_TRUE(e.Modified());
    EXPECT_TRUE(rig.boxes.boxes.isEmpty());

    // Right button with DEL frees slot 5; the next marker takes it.
    rig.button = 1;
    // Sent straight to the marker, the release of the right button opens the marker dialog, which
    // the hook answers with the button set above.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::RightButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(e.Marker(5), &up);
    EXPECT_TRUE(e.Marker(5)->isHidden());
    rig.button = 2;
    // A spindle different from the other markers' 1 shows that the new marker really went into
    // slot 5.
    rig.sno = 9;
    e.BitBtnClick(3);
    EXPECT_FALSE(e.Marker(5)->isHidden());
    EXPECT_EQ(e.Marker(5)->Marker.Spindle, 9);

    // Dragging with the left button moves the grabbed point with the mouse, past the edge.
    e.Marker(7)->MoveTo(10, 10);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.Marker(7), &down);
    // Positions are relative to the marker. The grab was at (5, 5) and the mouse is now at (-25,
    // -15), a shift of (-30, -20), so the marker goes from (10, 10) to (-20, -10).
    QMouseEvent move(QEvent::MouseMove, QPointF(-25, -15), QPointF(-25, -15), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.Marker(7), &move);
    EXPECT_EQ(e.Marker(7)->pos(), QPoint(-20, -10));

    // Spindle display type: OK with "---" keeps the dialog open and adds nothing.
    e.BitBtnClick(4);  // Clear
    EXPECT_EQ(rig.shown(), 0);
    rig.sno = 0;
    e.BitBtnClick(3);
    EXPECT_TRUE(rig.stayedOpen);
    EXPECT_EQ(rig.shown(), 0);
}

TEST(TCWorkS, BitmapStretchSaveAndTheQuestionAtOk) {
    EditorRig rig;
    TCWorkS& e = *rig.editor;
    // Larger than the panel, so choosing it switches Stretch on; the 200 by 100 picture below fits
    // and switches it off again.
    rig.chosen = writeBitmap(rig.folder / "big.bmp", 1000, 500);
    e.BitBtnClick(2);
    EXPECT_TRUE(e.Stretch()->isChecked());
    EXPECT_EQ(e.Image()->geometry(), QRect(0, 0, e.Panel()->width(), e.Panel()->height()));
    rig.chosen = writeBitmap(rig.folder / "small.bmp", 200, 100);
    e.BitBtnClick(2);
    EXPECT_FALSE(e.Stretch()->isChecked());
    EXPECT_EQ(e.Image()->geometry(), QRect(236, 130, 200, 100));

    // A path longer than 255 bytes is refused whole; the picture stays.
    rig.chosen = QString::fromStdString((rig.folder / (std::string(290, 'p') + ".bmp")).string());
    e.BitBtnClick(2);
    EXPECT_TRUE(rig.boxes.shown(workmessages::PathTooLong));
    // Writes the same picture again only to get its path; the editor must still hold this one.
    EXPECT_EQ(e.PicturePath(), writeBitmap(rig.folder / "small.bmp", 200, 100));

    // OK after a change asks 156; No closes with OK and writes nothing.
    e.BitBtnClick(3);
    rig.boxes.setAnswer(TMsge::IDNO);
    // Counts the entries of the folder, so a layout saved under whatever name would be noticed.
    const auto before = std::distance(std::filesystem::directory_iterator(rig.folder),
                                      std::filesystem::directory_iterator());
    // The dialog's result is Accepted even though nothing was saved, so Accepted does not mean
    // that a file was written.
    e.BitBtnClick(9);
    EXPECT_TRUE(rig.boxes.shown(156));
    EXPECT_EQ(e.result(), QDialog::Accepted);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.folder),
                            std::filesystem::directory_iterator()),
              before);

    // A failed save says 9 and keeps the flag.
    rig.open({});
    TCWorkS& f = *rig.editor;
    f.BitBtnClick(3);
    // An ordinary file used as a folder in the path makes the save fail on any system, whatever
    // rights the test runs with.
    std::ofstream(rig.home.file("plain.txt")) << "x";
    rig.chosen = QString::fromStdString((rig.home.path() / "plain.txt" / "x.zws").string());
    f.BitBtnClick(6);
    EXPECT_TRUE(rig.boxes.shown(9));
    EXPECT_TRUE(f.Modified());
}

TEST(TCWorkS, MissingPictureKeepsMarkersAndSavesWithoutPath) {
    TempHome scratch;
    const auto folder = scratch.path();
    WorkLayout l = spindleLayout({{4, 2}});
    // Only the first and the last slot are used, which shows that markers keep their slot numbers
    // through load and save and are not moved together.
    l.Markers[31] = l.Markers[0];
    l.Markers[31].Left = 400;
    l.Stretch = 1;
    ASSERT_TRUE(l.SetPicture((folder / "moved.bmp").string()));
    ASSERT_TRUE(worklayout::Save(folder / "old.zws", l));
    // The layout names a picture that was never created. The editor drops the path and the stretch
    // setting with it, but keeps both markers.
    EditorRig rig(QString::fromStdString((folder / "old.zws").string()));
    TCWorkS& e = *rig.editor;
    EXPECT_EQ(e.NamePanel()->text(), "old");
    EXPECT_FALSE(e.Stretch()->isChecked());
    EXPECT_EQ(rig.shown(), 2);
    EXPECT_EQ(e.Marker(31)->pos(), QPoint(400, 20));
    rig.chosen = QString::fromStdString((rig.folder / "new.zws").string());
    e.BitBtnClick(6);
    WorkLayout back;
    // Reads the file back rather than asking the editor, so the checks cover what was really
    // written.
    ASSERT_TRUE(worklayout::Load(rig.folder / "new.zws", back));
    EXPECT_EQ(back.Picture(), "");
    EXPECT_EQ(back.Stretch, 0);
    EXPECT_EQ(back.Markers[31].Used, 1);
    EXPECT_EQ(back.Markers[1].Used, 0);
    EXPECT_EQ(back.Markers[0].Program, 2);
    EXPECT_EQ(e.CurrentFile(), rig.chosen);

    // Load: the demo layout on its picture, the flag cleared.
    e.BitBtnClick(4);
    ASSERT_TRUE(e.Modified());
    rig.chosen = QString::fromStdString(WriteDemoWorkLayout(rig.home.path(), 6).string());
    e.BitBtnClick(5);
    EXPECT_FALSE(e.Modified());
    EXPECT_EQ(rig.shown(), 6);
    EXPECT_FALSE(e.Image()->pixmap().isNull());
    savePng(&e, "ostelin-work-editor.png");
}

TEST(TCWorkS, NamesDialogAndMarkerNames) {
    EditorRig rig;
    TCWorkS& e = *rig.editor;
    std::strcpy(DBase->WorkPositionNames[0], "A");
    std::strcpy(DBase->WorkPositionNames[1], "B-side");
    std::strcpy(DBase->WorkPositionNames[2], "C");
    // WP.Name: the second name emptied, OK.
    TCWorkS::RunDialog = [](QDialog* d) {
        auto* names = qobject_cast<TCWPSetting*>(d);
        if (!names) return int(QDialog::Rejected);
        names->show();
        // Grid row 2 holds the name at array index 1, one row further down than the index.
        names->Grid()->item(2, 1)->setText("");
        names->findChild<QPushButton*>("BitBtn1")->click();
        return names->result();
    };
    e.BitBtnClick(1);
    EXPECT_STREQ(DBase->WorkPositionNames[1], "");
    int spindle = 0, program = 0;
    char name[16] = "c";
    // The dialog takes its start values through these pointers and writes the answers back at OK,
    // so the variables must outlive it. Three entries are expected: one for no name, then A and C,
    // the emptied name being left out.
    TCWorkSSpdl d(&e, false, 1, &spindle, &program, name);
    d.show();
    ASSERT_EQ(d.Name()->count(), 3);
    EXPECT_EQ(d.Name()->itemText(1), "A");
    EXPECT_EQ(d.Name()->itemText(2), "C");
    EXPECT_EQ(d.Name()->currentIndex(), 2) << "the given name is found ignoring case";
    EXPECT_FALSE(d.Del()->isVisible());
    d.Name()->setCurrentIndex(0);
    d.BitBtnClick(2);
    EXPECT_TRUE(d.isVisible()) << "a work position marker needs a name";
    d.Name()->setCurrentIndex(1);
    // Spindle "---" is accepted here, unlike for a spindle marker, because only the name
    // identifies a work position marker.
    d.SNo()->setCurrentIndex(0);
    d.BitBtnClick(2);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_STREQ(name, "A");
    EXPECT_EQ(spindle, 0);

    // A marker takes a long name cut at 15 bytes, never inside a character.
    TSpdl* m = e.Marker(0);
    // Each of the eight letters takes two bytes in UTF-8. Seven make 14 bytes; the eighth would
    // need bytes 15 and 16, so the name ends after 14 and not at the limit of 15.
    m->SetTarget(1, 0, "\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4x");
    EXPECT_EQ(m->Marker.Name(), "\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4");
}

// Each row combines one bit of the plus-NG word with the same bit of the minus-NG word: value 0 is
// OK, 1 is plus NG and 2 is minus NG. Bit n belongs to row n + 1.
TEST(TCJudgeCodeMoni, JudgeCodeWordsOfSimulatedUnits) {
    SimMainRig rig(2, {0, 1});
    // Must come before the action is fetched below, whose pointer is used without a check.
    RegisterWorkWindows();
    rig.start(0);
    rig.main->ActionByTag(TCJudgeCodeMoni::MenuTag)->trigger();
    settle();
    ASSERT_TRUE(CJudgeCodeMoni);
    TCJudgeCodeMoni& j = *CJudgeCodeMoni;
    // With the timer stopped, reads happen only where the test calls TimerTimer, so the read count
    // and the words shown are predictable.
    j.Timer()->stop();
    EXPECT_EQ(j.Sp()->currentIndex(), -1);
    j.TimerTimer();
    EXPECT_EQ(j.Reads(), 0) << "no spindle, no read";
    for (int r = 1; r <= 16; ++r) EXPECT_EQ(j.Items()->item(r - 1, 1)->text(), "OK ");

    struct Case {
        uint16_t plus, minus;
        int row;
        const char* text;
    } cases[] = {{0x0001, 0, 1, "+NG"}, {0x8000, 0x8000, 16, "\u00b1NG"}, {0, 0x0380, 8, "-NG"}};
    j.Sp()->setCurrentIndex(0);
    for (const Case& c : cases) {
        // Spindle index 0 reads unit 1: D8382 holds the plus bits and D8383 the minus bits.
        rig.sim->unit(1)->write('D', 8382, c.plus);
        rig.sim->unit(1)->write('D', 8383, c.minus);
        j.TimerTimer();
        QTableWidgetItem* item = j.Items()->item(c.row - 1, 1);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.text)) << c.row;
        EXPECT_EQ(item->foreground().color(), QColor(Qt::red));
        EXPECT_TRUE(item->font().bold());
        int ng = 0;
        for (int r = 1; r <= 16; ++r) ng += j.Value(r) != 0;
        // The words are combined with OR before counting, because a bit set in both marks a single
        // row: 0x8000 twice counts as 1.
        EXPECT_EQ(ng, __builtin_popcount(c.plus | c.minus));
    }
    EXPECT_EQ(j.Value(9), 2);
    EXPECT_EQ(j.Value(10), 2);
    EXPECT_EQ(j.Items()->item(7, 0)->text(), "Torque");
    savePng(&j, "ostelin-judgecode.png");

    // The unit's NG result sets the final torque's plus-NG bit; an OK one clears it.
    rig.results->produceResult(2, 1, 2);
    j.Sp()->setCurrentIndex(1);
    j.TimerTimer();
    EXPECT_EQ(j.Value(1), 1);
    rig.results->produceResult(2, 1, 1);
    j.TimerTimer();
    EXPECT_EQ(j.Value(1), 0);

    // A silent unit: every row "error", red, not bold.
    j.Sp()->setCurrentIndex(20);
    j.TimerTimer();
    for (int r = 1; r <= 16; ++r) {
        EXPECT_EQ(j.Items()->item(r - 1, 1)->text(), "error") << r;
        EXPECT_FALSE(j.Items()->item(r - 1, 1)->font().bold());
    }
    EXPECT_EQ(j.Items()->item(0, 1)->foreground().color(), QColor(Qt::red));
}

// Runs the whole path: simulated units produce results, the collection picks them up, and the
// monitor, opened from the menu with a remembered layout, colours its markers.
TEST(TCWork, SimulatedResultsThroughThePumpColourTheDemoLayout) {
    SimMainRig rig(4, {0, 1, 2, 3});
    RegisterWorkWindows();
    const auto layoutFile = WriteDemoWorkLayout(rig.home.path(), 4);
    // The monitor takes its last file from this entry when it is built, so it must be written
    // before the window is opened.
    IniFile(home::file("Forms.zin")).writeString("CWork", "LastOpenFileName", layoutFile.string());
    rig.start(4);
    rig.main->resize(900, 600);
    rig.main->ActionByTag(TCWork::MenuTag)->trigger();
    settle();
    ASSERT_TRUE(CWork);
    EXPECT_EQ(CWork->NamePanel()->text(), "Demo");
    EXPECT_FALSE(CWork->Image()->pixmap().isNull());
    rig.collect(true);
    settle();
    // Unit 3 alone gets an NG result, so marker 2 must differ in state from the others, which
    // shows that results reach the right marker.
    for (int u = 1; u <= 4; ++u) rig.results->produceResult(u, 1, u == 3 ? 2 : 1);
    // Results arrive some time after they are produced, so the test polls until all four markers
    // have left state 0 or the limit is reached.
    const bool coloured = waitFor(
        [] {
            for (int i = 0; i < 4; ++i)
                if (CWork->Marker(i)->State() == 0) return false;
            return true;
        },
        10000);
    // A plain expectation, so that after a timeout the picture is still saved and the collection
    // still stopped.
    EXPECT_TRUE(coloured);
    EXPECT_EQ(CWork->Marker(2)->State(), 2);
    EXPECT_EQ(CWork->Marker(0)->State(), 1);
    EXPECT_EQ(CWork->Marker(3)->Marker.LastResult.SpNo, 4);
    savePng(CWork, "ostelin-work-monitor.png");
    rig.collect(false);
}

TEST(TSpdl, SpindleMarkerTextsNeverMeet) {
    // The spindle number over the program number or "ALL": the two lines are laid out from
    // their fonts' metrics, apart and inside the marker, also for texts wider than usual.
    const QRect marker(0, 0, TSpdl::SpindleSize, TSpdl::SpindleSize);
    const char* programs[] = {"ALL", "01", "31", "WWWW"};
    // Includes texts no real spindle or program number has, to try the layout with the widest
    // letters.
    for (const char* spindle : {"01", "18", "32", "WWW"}) {
        for (const char* program : programs) {
            const TSpdl::SpindleTexts t = TSpdl::LayOutSpindleTexts(spindle, program);
            SCOPED_TRACE(std::string(spindle) + " over " + program);
            EXPECT_FALSE(t.SpindleRect.intersects(t.ProgramRect));
            EXPECT_TRUE(marker.contains(t.SpindleRect)) << t.SpindleRect.width();
            EXPECT_TRUE(marker.contains(t.ProgramRect)) << t.ProgramRect.width();
            // Measured with the fonts the layout returned, so it may choose smaller fonts for wide
            // texts, but each rectangle must hold its whole text.
            EXPECT_GE(t.SpindleRect.height(), QFontMetrics(t.SpindleFont).height());
            EXPECT_GE(t.ProgramRect.height(), QFontMetrics(t.ProgramFont).height());
            EXPECT_GE(t.SpindleRect.width(),
                      QFontMetrics(t.SpindleFont).horizontalAdvance(spindle));
            EXPECT_GE(t.ProgramRect.width(),
                      QFontMetrics(t.ProgramFont).horizontalAdvance(program));
            EXPECT_LT(t.ProgramFont.pixelSize(), t.SpindleFont.pixelSize());
        }
    }
}
