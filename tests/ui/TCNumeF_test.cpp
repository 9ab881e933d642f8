// The numerical file viewer on a result file and against simulated units: loading with
// progress and Cancel, marks, sorting, the popup, deleting, saving, CSV and the printout.
#include "results/ui/TCNumeF.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <cstring>
#include <memory>

#include "PdfSupport.h"
#include "UiTestSupport.h"
#include "link/OpsRig.h"
#include "link/RawRecordBuilder.h"
#include "platform/CommaText.h"
#include "results/ResultFactory.h"
#include "results/TDBModule.h"
#include "results/ui/TCNumeFw.h"
#include "shell/TDBase.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TPrint.h"
#include "sim/SimResults.h"
#include "sim/SimRings.h"
#include "support/TempHome.h"

using testresults::at;

namespace {

// Row i: unit 1 + i % 4, index 1000 + i, one minute apart; every tenth result NG in its final
// torque (plus-NG), shown red in column 12.
ZEVNUME fixtureRow(int i) {
    // Dates count in days, so i / 1440.0 adds i minutes. Row 5 is unit 2, index 1005, at 08:05.
    ZEVNUME n = testresults::numerical(1 + i % 4, 1000 + i, at(2016, 5, 12, 8, 0) + i / 1440.0);
    // Both words are cleared first, so an NG mark from them can come only from the bit set below.
    n.JudgeBits[0] = 0;
    n.JudgeBits[3] = 0;
    std::snprintf(n.SerialNo, sizeof n.SerialNo, "SER%04d", i);
    n.Values[ZEVNUME::FTorque] = float(10 + i % 7);
    // Results 3, 13, 23 and so on are NG. The grid has a header in row 0, so result i stands in
    // grid row i + 1.
    if (i % 10 == 3) {
        n.TJud = 2;
        n.JudgeBits[0] = 0x0100;
    }
    return n;
}

// Gives the viewer the globals it works with, a result file of the wanted length and scripted
// answers to its dialogs. The members are declared in the order they depend on each other: home
// comes first because msge takes a path from it, and it is destroyed last.
struct ViewerRig {
    TempHome home;
    std::unique_ptr<TDBase> base = std::make_unique<TDBase>();  // too big for the stack
    TDBModule db;
    TMsge msge{home.file("none.zls")};
    MessageRecorder boxes;
    std::string file;
    std::unique_ptr<TCNumeF> viewer;
    QString chosen;  // what the file dialog answers

    explicit ViewerRig(int rows) {
        DBase = base.get();
        DBModule = &db;
        Msge = &msge;
        file = home.file("Data/2016-05-12-GX.mdb").string();
        // With 0 rows no file is filled. The check is an EXPECT because the ASSERT macros return
        // from the function, which a constructor does not allow.
        if (rows > 0) {
            EXPECT_TRUE(testresults::fillFile(db, file, rows, fixtureRow));
        }
        // The hook reads chosen at the moment the dialog is asked for, so a test changes the
        // answer simply by assigning to it before the next click.
        TFileDialog::Hook = [this](const TFileDialog::Request&) { return chosen; };
        // The direction is static and outlives a viewer, so it is set here or the order would
        // depend on the test run before.
        TCNumeF::SortDescending = true;
        viewer = std::make_unique<TCNumeF>(nullptr, 0, 0);
        CNumeF = viewer.get();
        viewer->resize(900, 520);
        viewer->show();
        QApplication::processEvents();
    }
    ~ViewerRig() {
        // The viewer goes first, while DBase, DBModule and Msge still point to live objects. The
        // hooks and globals are cleared next, because the members they refer to are destroyed
        // after this body.
        viewer.reset();
        TFileDialog::Hook = nullptr;
        TPrint::Hook = nullptr;
        Msge = nullptr;
        DBModule = nullptr;
        DBase = nullptr;
    }
    // Returns when the load has ended or was cancelled. Events are handled meanwhile, which the
    // Cancel test depends on.
    void open() {
        chosen = QString::fromStdString(file);
        viewer->BitBtnClick(0);
    }
    // Running indices in the present list order, so a test can see what a sort did.
    std::vector<int> indexes() const {
        std::vector<int> v;
        for (const ZEVNUME& r : viewer->List().Records) v.push_back(r.Indx);
        return v;
    }
};

}  // namespace

TEST(TCNumeF, OpensAFileInDateOrderWithNgMarks) {
    ViewerRig rig(150);
    rig.open();
    EXPECT_EQ(rig.viewer->PanelText(0), "2016-05-12-GX.mdb");
    EXPECT_EQ(rig.viewer->PanelText(1), "150");
    EXPECT_EQ(rig.viewer->PanelText(2), "150");
    EXPECT_EQ(rig.viewer->OpenCaption(), "Open");
    // 150 results and the header row.
    ASSERT_EQ(rig.viewer->GridRowCount(), 151);
    EXPECT_EQ(rig.viewer->CellText(1, 1), "SER0000");
    // Grid row 150 holds result 149, whose index is 1000 + 149.
    EXPECT_EQ(rig.viewer->CellText(150, 6), "1149");
    EXPECT_TRUE(rig.viewer->CellNg(4, 12));  // row 4 holds result 3
    EXPECT_FALSE(rig.viewer->CellNg(4, 13));
    EXPECT_FALSE(rig.viewer->CellNg(5, 12));
    EXPECT_EQ(rig.viewer->CellText(4, 8), "NG");
    EXPECT_EQ(rig.viewer->OpenFolder(),
              QString::fromStdString(rig.home.file("Data").string()) + "/");

    // A picture for a person: two marked rows among the NG marks.
    rig.viewer->GridMouseDown(2, 0, Qt::LeftButton, Qt::NoModifier);
    rig.viewer->GridMouseDown(4, 0, Qt::LeftButton, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(rig.viewer->grab().save(ScreenshotPath("viewer-ng-marks.png")));

    // A file that cannot be read lists nothing.
    rig.chosen = QString::fromStdString(rig.home.file("missing.mdb").string());
    // The 150 rows of the file opened before must go as well, or the list would not match the file
    // asked for.
    rig.viewer->BitBtnClick(0);
    EXPECT_EQ(rig.viewer->PanelText(1), "0");
    EXPECT_TRUE(rig.viewer->List().Records.empty());
}

TEST(TCNumeF, CancelKeepsTheRowsReadAndCloseIsRefusedMeanwhile) {
    ViewerRig rig(600);
    // Both flags start at the value that fails the test, so a timer that never fires cannot pass
    // unnoticed.
    bool closed = true, captionWasCancel = false;
    // Queued before open(), since open() does not return until the load is over. The timer fires
    // when the load lets events through, so its body runs in the middle of loading.
    QTimer::singleShot(0, [&] {
        captionWasCancel = rig.viewer->OpenCaption() == "Cancel";
        closed = rig.viewer->close();
        rig.viewer->BitBtnClick(0);  // "Cancel"
    });
    rig.open();
    EXPECT_TRUE(captionWasCancel);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(rig.viewer->Loading());
    const size_t kept = rig.viewer->List().Records.size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 600u);
    // The grid was sized for the 600 results of the file and keeps that size after Cancel. The
    // rows past those read stay blank: with 200 read, row 201 would be the first blank one.
    EXPECT_EQ(rig.viewer->GridRowCount(), 601);
    EXPECT_EQ(rig.viewer->CellText(int(kept) + 1, 1), "");
    EXPECT_EQ(rig.viewer->OpenCaption(), "Open");
    EXPECT_TRUE(rig.viewer->close());
}

TEST(TCNumeF, MarksSortAndPopup) {
    ViewerRig rig(12);
    TCNumeF& v = *rig.viewer;
    // Empty list: both popup items disabled.
    v.MenuItemClick(0);
    EXPECT_FALSE(v.MenuItem(1)->isEnabled());
    EXPECT_FALSE(v.MenuItem(2)->isEnabled());
    rig.open();

    // Row 3 is marked alone, Ctrl adds row 5, and Shift extends from there to row 6: three marks.
    // The list counts from 0, so grid row 6 is list entry 5.
    v.GridMouseDown(3, 0, Qt::LeftButton, Qt::NoModifier);
    v.GridMouseDown(5, 0, Qt::LeftButton, Qt::ControlModifier);
    v.GridMouseDown(6, 0, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(v.List().MarkedCount(), 3);
    v.GridMouseDown(6, 0, Qt::LeftButton, Qt::ControlModifier);  // toggles one row
    EXPECT_FALSE(v.List().Marked(5));
    v.GridMouseDown(7, 2, Qt::LeftButton, Qt::NoModifier);  // a plain click marks only its row
    EXPECT_EQ(v.List().MarkedCount(), 1);
    EXPECT_TRUE(v.List().Marked(6));
    v.GridMouseDown(7, 2, Qt::LeftButton, Qt::NoModifier);  // ...and unmarks it again
    EXPECT_EQ(v.List().MarkedCount(), 0);
    EXPECT_EQ(v.CurrentRow(), 7);
    v.GridMouseDown(3, 0, Qt::LeftButton, Qt::NoModifier);

    // Header: first sort descending, the same column again ascending; marks stay on rows.
    v.GridMouseDown(0, 6, Qt::LeftButton, Qt::NoModifier);
    // HeaderPressed() is the pressed column plus one, which leaves 0 to mean that no header is
    // pressed.
    EXPECT_EQ(v.HeaderPressed(), 7);
    v.GridMouseUp(0, 6, Qt::LeftButton);
    EXPECT_EQ(v.HeaderPressed(), 0);
    EXPECT_EQ(rig.indexes().front(), 1011);
    // The mark belongs to the position, not to the result: it was set on result 1002, and after
    // the descending sort the same row holds 1009.
    EXPECT_TRUE(v.List().Marked(2));
    v.GridMouseDown(0, 6, Qt::LeftButton, Qt::NoModifier);
    v.GridMouseUp(0, 6, Qt::LeftButton);
    EXPECT_EQ(rig.indexes().front(), 1000);
    // Pressed on column 3, released over column 12: nothing sorted, the direction inverted.
    const std::vector<int> before = rig.indexes();
    // Two sorts have turned the direction twice, so it is back at descending before the mismatched
    // release.
    EXPECT_TRUE(TCNumeF::SortDescending);
    v.GridMouseDown(0, 3, Qt::LeftButton, Qt::NoModifier);
    v.GridMouseUp(0, 12, Qt::LeftButton);
    EXPECT_EQ(rig.indexes(), before);
    EXPECT_FALSE(TCNumeF::SortDescending);

    // Popup: "JudgeTable" for a listed row; "Show wave" only for a result with samples and
    // only when the wave viewer is there.
    v.GridMouseDown(2, 0, Qt::LeftButton, Qt::NoModifier);
    v.MenuItemClick(0);
    EXPECT_FALSE(v.MenuItem(1)->isEnabled());
    EXPECT_TRUE(v.MenuItem(2)->isEnabled());
    // The record is changed in place through the const pointer, because the fixture file is not
    // made to hold a wave. A sample count alone does not enable the item while no hook is set.
    const_cast<ZEVNUME&>(*v.CurrentRecord()).WaveCnt = 300;
    v.MenuItemClick(0);
    EXPECT_FALSE(v.MenuItem(1)->isEnabled());
    TCNumeF::ShowWaveHook = [](TCNumeF*, const ZEVWAVE&, const QString&, int) {};
    v.MenuItemClick(0);
    EXPECT_TRUE(v.MenuItem(1)->isEnabled());
    // The hook is static and would otherwise stay set for later tests.
    TCNumeF::ShowWaveHook = nullptr;
    // Real mouse events on the header: the middle of a column sorts, its border only resizes.
    {
        QHeaderView* h = v.Grid()->horizontalHeader();
        // Builds the event as Qt reports it: a press lists the left button among those held, a
        // release lists none. sendEvent delivers it before returning, so the checks can follow
        // directly.
        auto send = [&](QEvent::Type type, int x) {
            const QPointF at(x, h->height() / 2);
            QMouseEvent ev(type, at, h->viewport()->mapToGlobal(at), Qt::LeftButton,
                           type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                           Qt::NoModifier);
            QApplication::sendEvent(h->viewport(), &ev);
        };
        const int left = h->sectionViewportPosition(6), width = h->sectionSize(6);
        // The mismatched release above left the direction ascending. It is set back so that this
        // sort puts 1011 first.
        TCNumeF::SortDescending = true;
        send(QEvent::MouseButtonPress, left + width / 2);
        EXPECT_EQ(v.HeaderPressed(), 7);
        send(QEvent::MouseButtonRelease, left + width / 2);
        EXPECT_EQ(rig.indexes().front(), 1011);
        EXPECT_FALSE(TCNumeF::SortDescending);
        // The last pixel of the section lies in its resize border, so no header press is recorded.
        // Dragging 21 pixels to the right then leaves both the order and the direction alone.
        send(QEvent::MouseButtonPress, left + width - 1);
        EXPECT_EQ(v.HeaderPressed(), 0);
        send(QEvent::MouseButtonRelease, left + width + 20);
        EXPECT_EQ(rig.indexes().front(), 1011);
        EXPECT_FALSE(TCNumeF::SortDescending);
    }
    // A click below the list keeps the current row of the list.
    v.GridMouseDown(-1, -1, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(v.CurrentRow(), 2);
}

TEST(TCNumeF, DeletingAllRowsLeavesOneBlankRow) {
    ViewerRig rig(3);
    rig.open();
    TCNumeF& v = *rig.viewer;
    v.GridMouseDown(1, 0, Qt::LeftButton, Qt::NoModifier);
    v.GridMouseDown(2, 0, Qt::LeftButton, Qt::ControlModifier);
    v.GridMouseDown(3, 0, Qt::LeftButton, Qt::ControlModifier);
    v.BitBtnClick(4);
    EXPECT_EQ(v.PanelText(2), "0");
    // The header and one blank row: the grid does not shrink to the header alone when the list is
    // empty.
    EXPECT_EQ(v.GridRowCount(), 2);
    EXPECT_EQ(v.CellText(1, 1), "");
    // Deleting removes rows from the list in the window. The result file still holds its three.
    EXPECT_EQ(rig.db.CountRows(rig.file, {}), 3);
}

TEST(TCNumeF, SaveAndCsv) {
    ViewerRig rig(40);
    rig.open();
    TCNumeF& v = *rig.viewer;
    // Into its own file: nothing is stored twice.
    rig.chosen = QString::fromStdString(rig.file);
    // The target holds these 40 results already, so the count must stay at 40 and not become 80,
    // and no message appears.
    v.BitBtnClick(1);
    EXPECT_EQ(rig.db.CountRows(rig.file, {}), 40);
    EXPECT_TRUE(rig.boxes.boxes.isEmpty());
    // Into a new file: created with table Data, every row.
    const std::string copy = rig.home.file("Saved/copy-GX.mdb").string();
    rig.chosen = QString::fromStdString(copy);
    v.BitBtnClick(1);
    EXPECT_EQ(rig.db.CountRows(copy, {}), 40);
    EXPECT_EQ(v.SaveFolder(), QString::fromStdString(rig.home.file("Saved").string()) + "/");

    const QString csv = QString::fromStdString(rig.home.file("list.csv").string());
    rig.chosen = csv;
    v.BitBtnClick(5);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line ends in CR LF, so the split leaves an empty part after the last one, which is
    // skipped here.
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 41);
    EXPECT_TRUE(lines[0].startsWith("Model_Type,Serial_No,Utility1,Work_Pos,Spindle,Program"));
    const auto items = commatext::split(lines[5].toStdString());
    ASSERT_EQ(items.size(), 31u);
    EXPECT_EQ(items[1], "SER0004");
    EXPECT_EQ(items[6], "1004");
    // A file that cannot be written: warning 9.
    rig.chosen = QString::fromStdString(rig.home.path().string());
    v.BitBtnClick(5);
    EXPECT_TRUE(rig.boxes.shown(9));
}

TEST(TCNumeF, PrintsEveryRowWithPageLabelsAndHeaders) {
    ViewerRig rig(150);
    rig.open();
    const QString pdf = ScreenshotPath("viewer-print.pdf");
    // The PDF lies in the screenshot folder, where one from an earlier run may remain. Without the
    // removal, the checks could read old pages.
    QFile::remove(pdf);
    // The hook's answer is the path to print to. An empty answer means the dialog was cancelled.
    TPrint::Hook = [&](const QString& title) {
        EXPECT_EQ(title, "Numerical file");
        return pdf;
    };
    rig.viewer->ConditionText = "SP No. 1,3; Judge OK";  // as a search leaves it
    rig.viewer->BitBtnClick(3);
    const QStringList pages = pdfsupport::Pages(pdf);
    const int n = rig.viewer->PrintedPages;
    ASSERT_GE(n, 2);
    ASSERT_EQ(pages.size(), n);
    EXPECT_TRUE(pages[0].contains("Numerical file"));
    EXPECT_TRUE(pages[0].contains("The printing date : "));
    EXPECT_TRUE(pages[0].contains("Search condition : SP No. 1,3; Judge OK"));
    for (int p = 0; p < n; ++p) {
        // The word boundary keeps "Page 1" from matching "Page 10".
        EXPECT_TRUE(pages[p].contains(QRegularExpression(QString("Page\\s+%1\\b").arg(p + 1))))
            << p;
        EXPECT_TRUE(pages[p].contains("Serial_No")) << p;
        EXPECT_TRUE(pages[p].contains("F.Torque")) << p;
    }
    const QString all = pages.join("\n");
    // The serial numbers have four digits and differ for each result, so a row lost at a page
    // break shows up here.
    for (int i = 0; i < 150; ++i) EXPECT_TRUE(all.contains(QString::asprintf("SER%04d", i))) << i;
    // Columns apart: the header row's titles and a row's values each read back as words of
    // their own, as many as the grid shows columns.
    int shownColumns = 0;
    // The word count works because a shown title is expected to read back as one word. Two titles
    // printed into each other would give one word too few.
    for (int c = 0; c < TCNumeF::Columns; ++c) shownColumns += rig.viewer->ColumnShown[c] ? 1 : 0;
    const QStringList lines = pages[0].split('\n');
    QString header, row;
    for (const QString& l : lines) {
        if (header.isEmpty() && l.contains("Serial_No")) header = l;
        if (row.isEmpty() && l.contains("SER0000")) row = l;
    }
    const QStringList headerWords = header.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    EXPECT_TRUE(headerWords.contains("Serial_No")) << header.toStdString();
    EXPECT_TRUE(headerWords.contains("F.Torque")) << header.toStdString();
    EXPECT_EQ(headerWords.size(), shownColumns) << header.toStdString();
    const QStringList rowWords = row.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    for (const char* value : {"MODEL-A", "SER0000", "POS1", "OK"})
        EXPECT_TRUE(rowWords.contains(value)) << value << " in " << row.toStdString();
    std::printf("viewer print header: %s\nviewer print row:    %s\n", qPrintable(header),
                qPrintable(row));
    EXPECT_TRUE(pdfsupport::Pictures(pdf, ScreenshotPath("viewer-print")));

    // With one shown column the page still prints in two.
    for (int c = 0; c < TCNumeF::Columns; ++c) rig.viewer->ColumnShown[c] = c == 1;
    rig.viewer->BitBtnClick(3);
    const QString one = pdfsupport::Text(pdf);
    EXPECT_TRUE(one.contains("SER0149"));
    EXPECT_TRUE(one.contains("Page"));
    // A cancelled dialog prints nothing.
    QFile::remove(pdf);
    TPrint::Hook = [](const QString&) { return QString(); };
    rig.viewer->BitBtnClick(3);
    EXPECT_FALSE(QFile::exists(pdf));
}

// ---- unit mode against simulated units ----

namespace {

// Adds the viewer's globals to the fixture with the simulated units. The base is set up first,
// since wc is filled there, and taken down last. The viewer is destroyed before the globals are
// cleared.
class ViewerUnit : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        WinComms = wc.get();
        DBModule = &dbm;
        Msge = &msge;
    }
    void TearDown() override {
        viewer.reset();
        Msge = nullptr;
        DBModule = nullptr;
        WinComms = nullptr;
        OpsTest::TearDown();
    }
    // The viewer reads from the unit instead of a file. The new viewer is built before the
    // previous one is destroyed, and a reference from an earlier call is no longer valid
    // afterwards.
    TCNumeF& open(int unit, int count) {
        viewer = std::make_unique<TCNumeF>(nullptr, unit, count);
        viewer->show();
        QApplication::processEvents();
        return *viewer;
    }
    TDBModule dbm;
    TMsge msge{home::file("none.zls")};
    MessageRecorder boxes;
    std::unique_ptr<TCNumeF> viewer;
};

}  // namespace

TEST_F(ViewerUnit, ListsWhatTheUnitHoldsOrSaysWhyNot) {
    SimResults results(sim);
    SimResultConfig cfg;
    cfg.undecodableEntry = 1007;  // not reached in the first part
    ASSERT_TRUE(results.attach(1, cfg));
    SimRings::MirrorHistoryIndex(unit(1));
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(results.produceResult(1));
    {
        // The request is for 100 results but the unit has produced 40, so the list holds 40 and no
        // warning appears.
        TCNumeF& v = open(1, 100);
        EXPECT_EQ(v.List().Records.size(), 40u);
        EXPECT_EQ(v.PanelText(1), "40");
        EXPECT_EQ(v.PanelText(0), "SP No.:01");
        EXPECT_EQ(v.CellText(40, 6), "40");  // running index of the 40th result
        EXPECT_TRUE(boxes.boxes.isEmpty());
        // Only Save and Close are offered; the popup still opens on a listed row.
        for (int b = 1; b <= 9; ++b) {
            auto* button = v.findChild<QPushButton*>(QString("BitBtn%1").arg(b));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->isHidden(), b != 2 && b != 9) << b;
        }
        v.GridMouseDown(3, 0, Qt::LeftButton, Qt::NoModifier);
        v.MenuItemClick(0);
        EXPECT_FALSE(v.MenuItem(1)->isEnabled());
        EXPECT_TRUE(v.MenuItem(2)->isEnabled());
        // Saved into a result file: the numerical parts only.
        const std::string saved = home::file("unit-GX.mdb").string();
        // Called directly with a path, because this fixture sets no answer for the file dialog.
        v.SaveToDatabase(QString::fromStdString(saved));
        EXPECT_EQ(dbm.CountRows(saved, {}), 40);
    }
    // A unit that answers with an empty history: said, an empty list.
    {
        SimResultConfig none;
        ASSERT_TRUE(results.attach(2, none));
        SimRings::MirrorHistoryIndex(unit(2));
        boxes.boxes.clear();
        TCNumeF& v = open(2, 100);
        EXPECT_TRUE(boxes.shown(300));
        EXPECT_EQ(v.PanelText(1), "0");
        EXPECT_TRUE(v.List().Records.empty());
        // Cleared so that the next case cannot pass on a message left over from this one.
        boxes.boxes.clear();
    }
    // A unit that does not answer: warning 6, "-1", an empty list of one blank row.
    {
        TCNumeF& v = open(9, 100);
        EXPECT_TRUE(boxes.shown(6));
        // "-1" tells a failed read from an empty history, which shows "0" above. Both leave the
        // list empty.
        EXPECT_EQ(v.PanelText(1), "-1");
        EXPECT_TRUE(v.List().Records.empty());
        EXPECT_EQ(v.GridRowCount(), 2);
    }
}

TEST_F(ViewerUnit, AResultThatDoesNotDecodeEndsTheListBeforeIt) {
    SimResults results(sim);
    SimResultConfig cfg;
    // Entries count from 0, so entries 0 to 6 come before the bad one and seven results are
    // listed. Entries 8 to 11 are left out too, although they were produced normally.
    cfg.undecodableEntry = 7;
    ASSERT_TRUE(results.attach(1, cfg));
    SimRings::MirrorHistoryIndex(unit(1));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(results.produceResult(1));
    EXPECT_EQ(results.log(1)[7].program, 0);
    TCNumeF& v = open(1, 0);
    EXPECT_TRUE(boxes.shown(148));
    EXPECT_EQ(v.List().Records.size(), 7u);
    EXPECT_EQ(v.PanelText(1), "7");
}

TEST_F(ViewerUnit, CountZeroListsAWholeLayoutOneRing) {
    // Set before the viewer is made, because the layout decides where the results are looked for.
    DBase->SetReceiveValue(1, SpindleReceiveSetting::RingLayout, 1);
    // Fills the ring directly: entry e takes 54 words from R50000 + 54 * e, so the last one starts
    // at R265946. Each index equals its entry number, which lets the checks below read the ring
    // position from the listed results.
    for (int e = 0; e < 4000; ++e) {
        rawbuild::Fields f;
        f.unit = 1;
        f.program = 1 + e % 31;
        f.index = uint16_t(e);
        const std::vector<short> w = rawbuild::numerical(f, 1);
        unit(1).writeBlock('R', 50000 + 54 * uint32_t(e),
                           reinterpret_cast<const uint16_t*>(w.data()), int(w.size()));
    }
    unit(1).write('R', 47210, 5);
    unit(1).write('R', 47211, 0);
    unit(1).write('R', 47212, 1);  // wrapped
    TCNumeF& v = open(1, 0);
    ASSERT_EQ(v.List().Records.size(), 4000u);
    // In a ring that has wrapped, the entry at the write position 5 is the oldest. The list runs
    // from 5 to 3999 and then from 0 to 4.
    EXPECT_EQ(v.List().Records.front().Indx, 5);  // oldest first
    EXPECT_EQ(v.List().Records.back().Indx, 4);
    EXPECT_EQ(v.PanelText(1), "4000");
}

TEST(TCNumeF, WaveButtonHandsOverTheFirstThirtyMarkedResults) {
    ViewerRig rig(45);
    std::vector<int> handed;
    int option = -1;
    // Both hooks capture locals of this test by reference, so they are cleared at its end.
    TCNumeF::LoadWavesHook = [&](TCNumeF*, ZEVWAVE* records, int opt) {
        for (int i = 0; i < 30; ++i) handed.push_back(records[i].Nume.Indx);
        option = opt;
    };
    TCNumeF::ShowWaveHook = [&](TCNumeF*, const ZEVWAVE& w, const QString& file, int recNo) {
        // The sign tells the two hooks apart in handed: results from the wave button are positive,
        // the one from "Show wave" negative.
        handed.push_back(-w.Nume.Indx);
        EXPECT_EQ(file.toStdString(), rig.file);
        EXPECT_EQ(recNo, w.Nume.RecNo);
    };
    rig.viewer.reset();  // a viewer made after the wave viewer was wired
    rig.viewer = std::make_unique<TCNumeF>(nullptr, 0, 0);
    rig.viewer->show();
    rig.open();
    TCNumeF& v = *rig.viewer;
    // The first click is plain and the others use Ctrl, so the marks add up. Rows 2 to 41 are
    // results 1001 to 1040.
    for (int r = 2; r <= 41; ++r)
        v.GridMouseDown(r, 0, Qt::LeftButton, r == 2 ? Qt::NoModifier : Qt::ControlModifier);
    EXPECT_EQ(v.List().MarkedCount(), 40);
    // The option window holds up BitBtnClick(7) until it is answered, so the answer is queued
    // beforehand and given from inside that call. The item index chosen here arrives in the hook
    // as opt.
    QTimer::singleShot(0, [] {
        if (CNumeFw) {
            CNumeFw->SetItemIndex(1);
            CNumeFw->AcceptOption();
        }
    });
    v.BitBtnClick(7);
    // 40 results are marked but 30 are handed over, 1001 to 1030. The last ten marks are left out.
    ASSERT_EQ(handed.size(), 30u);
    EXPECT_EQ(handed.front(), 1001);
    EXPECT_EQ(handed.back(), 1030);
    EXPECT_EQ(option, 1);
    // "Show wave" reads the current row's result from the file; a row that cannot be read
    // shows warning 101.
    handed.clear();
    // Grid row 5 is result 4, so the hook records -1004.
    v.GridMouseDown(5, 0, Qt::LeftButton, Qt::NoModifier);
    v.MenuItemClick(1);
    EXPECT_EQ(handed, std::vector<int>{-1004});
    // The file has 45 results, so no record answers to this number and the read fails.
    const_cast<ZEVNUME&>(*v.CurrentRecord()).RecNo = 99999;
    v.MenuItemClick(1);
    EXPECT_TRUE(rig.boxes.shown(101));
    TCNumeF::LoadWavesHook = nullptr;
    TCNumeF::ShowWaveHook = nullptr;
}
