// The wave window's dialogs offscreen: data select (search, Cancel, neighbour selection, OK,
// reopening, CSV), Receive against a simulated unit's rings, the numerical rows window and the
// print items dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../results/ResultFactory.h"
#include "UiTestSupport.h"
#include "link/LinkTestRig.h"
#include "link/RawRecordBuilder.h"
#include "link/TWinComms.h"
#include "platform/SqliteDb.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TShippedFiles.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"
#include "waves/TWaveUtil.h"
#include "waves/ui/TCWave.h"
#include "waves/ui/TCWaveDc.h"
#include "waves/ui/TCWaveF.h"
#include "waves/ui/TCWaveN.h"
#include "waves/ui/TCWaveR.h"

using testresults::at;

namespace {

struct SelectRig : ResultsHome {
    std::string file = home.file("2016-05-01-GX.mdb").string();
    std::unique_ptr<ZEVWAVE[]> buffer = std::make_unique<ZEVWAVE[]>(30);
    QString name;
    int option = -1, firstRecNo = -1;

    // rows results with waves one minute apart (unit 1 + i % 3, index i), every fifth NG;
    // a row without a wave in between, never listed.
    explicit SelectRig(int rows = 40) {
        for (int i = 0; i < rows; ++i) {
            auto w = testresults::withWave(1 + i % 3, i, at(2016, 5, 1, 8, 0) + i / 1440.0, 5);
            std::fill(std::begin(w->Nume.JudgeBits), std::end(w->Nume.JudgeBits), 0);
            if (i % 5 == 0) {
                w->Nume.TJud = 2;
                w->Nume.JudgeBits[0] = 0x0001;  // F.Torque below its limit
            }
            EXPECT_TRUE(db.InsertResult(file, *w));
        }
        EXPECT_TRUE(db.InsertNumerical(file, testresults::numerical(9, 999, at(2016, 5, 1, 7, 0))));
    }
    ~SelectRig() { TFileDialog::Hook = nullptr; }
    std::unique_ptr<TCWaveF> open(const QString& f) {
        name = f;
        auto d = std::make_unique<TCWaveF>(&name, nullptr, &option, &firstRecNo, buffer.get());
        d->show();
        settle();
        return d;
    }
};

}  // namespace

// The dialog only reads: a 0-byte file (or any file) is searched without a byte written to
// it and without log files left beside it.
TEST(TCWaveF, SearchOfAnEmptyFileWritesNothing) {
    SelectRig r;
    const std::string empty = std::filesystem::path(r.file).replace_filename("empty.mdb").string();
    std::ofstream(empty, std::ios::binary).flush();
    auto d = r.open(QString::fromStdString(empty));
    EXPECT_EQ(d->HitCount(), 0);
    d.reset();
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);
    for (const char* tail : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(empty + tail)) << tail;
}

TEST(TCWaveF, SearchListsTheWavesAndOkTakesTheFirstThirtyReadable) {
    SelectRig r;
    auto d = r.open(QString::fromStdString(r.file));
    EXPECT_EQ(d->HitCount(), 40);
    ASSERT_EQ(d->RowCount(), 40);
    EXPECT_EQ(d->Panel(0), "2016-05-01-GX.mdb");
    EXPECT_EQ(d->Panel(1), "40");
    EXPECT_EQ(d->Panel(2), "");
    EXPECT_EQ(d->CellText(7, 10), "7");  // Index, date order
    EXPECT_TRUE(d->CellRed(5, 5));       // F.Torque of an NG result
    EXPECT_TRUE(d->CellRed(5, 9));       // its Judge
    EXPECT_FALSE(d->CellRed(6, 5));
    EXPECT_FALSE(d->Button(3)->isEnabled());  // OK needs a selection

    // 35 rows chosen from row 2; the first one no longer decodes.
    QList<int> rows;
    for (int i = 2; i < 37; ++i) rows << i;
    d->SelectRows(rows, 2);
    EXPECT_TRUE(d->Button(3)->isEnabled());
    {
        SqliteDb sql;
        ASSERT_TRUE(sql.open(r.file));
        ASSERT_TRUE(sql.execute(SqlStatement{"update Data set Numerical = x'00' where RecNo = ?",
                                             {SqlValue::of(int64_t(d->Row(2).RecNo))}}));
    }
    d->Combo("Option")->setCurrentIndex(1);
    d->BitBtnClick(3);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(r.firstRecNo, d->Row(2).RecNo);
    EXPECT_EQ(r.option, 1);
    EXPECT_EQ(r.name.toStdString(), r.file);
    for (int k = 0; k < 30; ++k) EXPECT_EQ(r.buffer[size_t(k)].Nume.Indx, 3 + k) << k;
    EXPECT_EQ(TWaveUtil::SampleCount(r.buffer[0]), 5);

    // Opened again on the same file: the same conditions, the search and the first 30 rows.
    auto again = r.open(QString::fromStdString(r.file));
    QList<int> first30 = rows.mid(0, 30);
    EXPECT_EQ(again->SelectedRows(), first30);
    // Another file: nothing reselected.
    const std::string other = r.home.file("other.mdb").string();
    std::filesystem::copy_file(r.file, other);
    auto third = r.open(QString::fromStdString(other));
    EXPECT_EQ(third->RowCount(), 39);  // the row that no longer decodes is passed over
    EXPECT_TRUE(third->SelectedRows().isEmpty());
}

TEST(TCWaveF, CancelKeepsTheRowsAndNothingElseActsDuringASearch) {
    SelectRig r(300);  // progress every third row
    r.name = QString::fromStdString(r.file);
    TCWaveF d(&r.name, nullptr, &r.option, &r.firstRecNo, r.buffer.get());
    int reports = 0;
    d.OnProgress = [&](int i, int) {
        ++reports;
        if (i < 60) return;
        EXPECT_EQ(d.Button(0)->text(), "Cancel");
        d.done(QDialog::Rejected);  // refused while searching
        d.BitBtnClick(1);           // Search: nothing
        d.BitBtnClick(0);           // Cancel
    };
    d.show();
    settle();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.Searching());
    EXPECT_EQ(d.HitCount(), 300);
    EXPECT_EQ(d.Panel(1), "300");
    EXPECT_EQ(d.RowCount(), 61);  // rows 0..60: the cancel came at row 60
    EXPECT_EQ(reports, 21);
    EXPECT_EQ(d.Button(0)->text(), "Open");
    EXPECT_EQ(d.Panel(2), "");
}

TEST(TCWaveF, NeighbourSelectionFileChoiceAndCsv) {
    SelectRig r;
    auto d = r.open(QString::fromStdString(r.file));
    d->SelectRows({0}, 0);
    EXPECT_EQ(d->NeighbourMax(1), 1);  // "Upper side" on the first row
    EXPECT_EQ(d->NeighbourMax(2), 30);
    d->SelectRows({36}, 36);
    EXPECT_EQ(d->NeighbourMax(2), 4);  // never past the last row
    // The pop-up keeps the focused row alone; "Lower side" with 3 entered on the pad.
    d->SelectRows({5, 6, 20}, 20);
    d->MenuItemClick(0);
    EXPECT_EQ(d->SelectedRows(), QList<int>{20});
    QTimer::singleShot(0, [] {
        ASSERT_NE(AKeyN, nullptr);
        for (int k : {int('3'), 13}) AKeyN->PressKey(k);
    });
    d->MenuItemClick(2);
    EXPECT_EQ(d->SelectedRows(), (QList<int>{20, 21, 22}));
    QTimer::singleShot(0, [] {
        ASSERT_NE(AKeyN, nullptr);
        for (int k : {int('2'), 13}) AKeyN->PressKey(k);
    });
    d->MenuItemClick(1);
    EXPECT_EQ(d->SelectedRows(), (QList<int>{19, 20}));

    // CSV of the chosen rows: one file per result, named by unit and index.
    const std::filesystem::path out = r.home.path() / "csv";
    std::filesystem::create_directories(out);
    EXPECT_EQ(d->ExportCsv(QString::fromStdString(out.string())), 2);
    EXPECT_TRUE(std::filesystem::exists(out / "2016-05-01-GX_03_0020.csv"));
    EXPECT_TRUE(std::filesystem::exists(out / "2016-05-01-GX_02_0019.csv"));

    // Without a file the open dialog runs: Cancel ends the dialog, another file type gives Yes.
    TFileDialog::Hook = [](const TFileDialog::Request&) { return QString(); };
    auto none = r.open(QString());
    EXPECT_EQ(none->result(), QDialog::Rejected);
    EXPECT_FALSE(none->isVisible());
    TFileDialog::Hook = [&](const TFileDialog::Request& q) {
        EXPECT_EQ(q.Filter, "ZEV Data file(*.mdb)|*.mdb");
        return QString::fromStdString(r.home.file("x.csv").string());
    };
    auto wrong = r.open(QString());
    EXPECT_EQ(wrong->result(), TCWaveF::ResultYes);
}

TEST(TCWaveF, OpenInTheViewerLoadsTheChosenResults) {
    SelectRig r;
    TCWave viewer(nullptr, 1);
    CWave[1] = &viewer;
    viewer.show();
    settle();
    // The dialog runs modally: choose rows 4..6 and OK once its search is done.
    std::function<void()> drive = [&] {
        if (!CWaveF || CWaveF->RowCount() < 40 || CWaveF->Searching()) {
            QTimer::singleShot(10, drive);
            return;
        }
        CWaveF->SelectRows({4, 5, 6}, 4);
        CWaveF->BitBtnClick(3);
    };
    QTimer::singleShot(0, drive);
    EXPECT_TRUE(viewer.OpenWaveFile(QString::fromStdString(r.file)));
    EXPECT_EQ(CWaveF, nullptr);
    EXPECT_EQ(viewer.Slot(0).Nume.Indx, 4);
    EXPECT_EQ(viewer.Slot(2).Nume.Indx, 6);
    EXPECT_EQ(viewer.Slot(3).Nume.SpNo, 0);
    EXPECT_EQ(viewer.OpenFileName.toStdString(), r.file);
    CWave[1] = nullptr;
}

namespace {

// Unit 1 on a private loopback network, with ring entries written by the test.
struct ReceiveRig {
    LinkRig rig;
    std::unique_ptr<TDBase> base = std::make_unique<TDBase>();
    TDBModule db;
    TMsge msge{home::file("none.zls")};
    MessageRecorder boxes{TMsge::IDOK};
    UnitSimulator sim{rig.simBase(), rig.ports};
    std::unique_ptr<TWinComms> wc;
    std::unique_ptr<ZEVWAVE[]> buffer = std::make_unique<ZEVWAVE[]>(30);

    ReceiveRig() {
        DBase = base.get();
        DBModule = &db;
        Msge = &msge;
        IniFile(home::file("Ostelin.zin")).writeInteger("TWinComms", "Timeout", 40);
        EXPECT_TRUE(sim.addUnit(1, 0));
        sim.start();
        wc = std::make_unique<TWinComms>();
        EXPECT_TRUE(wc->OpenSockets());
        WinComms = wc.get();
    }
    ~ReceiveRig() {
        TFileDialog::Hook = nullptr;
        WinComms = nullptr;
        wc.reset();
        sim.stop();
        Msge = nullptr;
        DBModule = nullptr;
        DBase = nullptr;
    }
    // NG ring entry e: index 500 + e, F.Torque torques[e], 6 samples.
    void putNg(int entries, uint16_t write, uint16_t wrapped,
               const std::vector<int>& torques = {}) {
        for (int e = 0; e < entries; ++e) {
            rawbuild::Fields f;
            f.unit = 1;
            f.index = uint16_t(500 + e);
            f.values[0] = e < int(torques.size()) ? torques[size_t(e)] : 100 * (e + 1);
            const int32_t start[4] = {100, 200, 300, 400};
            const std::vector<short> w = rawbuild::wave(f, 0, 6, start, 0, 0);
            sim.unit(1)->writeBlock('R', 544200 + 8140 * uint32_t(e),
                                    reinterpret_cast<const uint16_t*>(w.data()), int(w.size()));
        }
        sim.unit(1)->write('R', 47193, write);
        sim.unit(1)->write('R', 47194, 0);
        sim.unit(1)->write('R', 47195, wrapped);
    }
    std::unique_ptr<TCWaveR> open() {
        auto d = std::make_unique<TCWaveR>(1, nullptr, buffer.get());
        d->show();
        settle();
        d->Type()->setCurrentIndex(1);
        return d;
    }
    static void tick(TCWaveR& d, const QList<int>& rows) {
        for (int r : rows) d.List()->topLevelItem(r)->setCheckState(0, Qt::Checked);
    }
};

}  // namespace

TEST(TCWaveR, ListsTheNgRingSortsAndShowsInRingOrder) {
    ReceiveRig r;
    r.putNg(15, 7, 0);
    auto d = r.open();
    EXPECT_EQ(d->UnitPanel()->text(), "01");
    EXPECT_EQ(d->Capacity(), 26);
    d->BitBtnClick(3);
    EXPECT_EQ(d->List()->topLevelItemCount(), 7);  // not wrapped: the entries written so far
    r.putNg(15, 7, 1);
    d->BitBtnClick(3);
    ASSERT_EQ(d->List()->topLevelItemCount(), 15);

    // F.Torque 9.00 and 10.00 sort as numbers.
    r.putNg(
        15, 4, 1,
        {1000, 900, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000, 2100, 2200, 2300});
    d->BitBtnClick(3);
    d->ListViewColumnClick(1);
    EXPECT_EQ(d->List()->topLevelItem(0)->text(1), "9.00");
    EXPECT_EQ(d->List()->topLevelItem(1)->text(1), "10.00");
    // Show: the ticked entries (rows 0 and 1 of the sorted list: entries 1 and 0) in ring order.
    ReceiveRig::tick(*d, {0, 1, 5});
    d->BitBtnClick(1);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(r.buffer[0].Nume.Indx, 500);
    EXPECT_EQ(r.buffer[1].Nume.Indx, 501);
    EXPECT_EQ(TWaveUtil::SampleCount(r.buffer[0]), 6);
    EXPECT_EQ(r.buffer[3].Nume.SpNo, 0);
}

TEST(TCWaveR, AllCheckSaveAndAUnitThatDoesNotAnswer) {
    ReceiveRig r;
    r.putNg(10, 10, 0);
    auto d = r.open();
    d->BitBtnClick(3);
    ASSERT_EQ(d->List()->topLevelItemCount(), 10);
    auto ticked = [&] {
        int n = 0;
        for (int i = 0; i < 10; ++i) n += d->List()->topLevelItem(i)->checkState(0) == Qt::Checked;
        return n;
    };
    ReceiveRig::tick(*d, {0, 1, 2});
    d->BitBtnClick(0);
    EXPECT_EQ(ticked(), 10);
    for (int i = 5; i < 10; ++i) d->List()->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    d->BitBtnClick(0);
    EXPECT_EQ(ticked(), 0);

    // Save into a file that already holds one of them without its wave: it is completed and the
    // other one added.
    const std::string file = home::file("saved.mdb").string();
    ASSERT_TRUE(r.db.InsertNumerical(file, d->ListRecord(2)));
    ReceiveRig::tick(*d, {2, 3});
    TFileDialog::Hook = [&](const TFileDialog::Request&) { return QString::fromStdString(file); };
    d->BitBtnClick(2);
    EXPECT_EQ(r.db.CountRows(file, {}), 2);
    EXPECT_EQ(r.db.CountRows(file, SqlStatement{"where WaveCnt=6", {}}), 2);
    EXPECT_TRUE(r.boxes.boxes.isEmpty());

    // Show with nothing ticked empties the monitor's places.
    for (int i = 0; i < 10; ++i) d->List()->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    r.buffer[0].Nume.SpNo = 7;
    d->BitBtnClick(1);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(r.buffer[0].Nume.SpNo, 0);
    d->show();

    // A unit that does not answer: warning 6, the dialog stays open, the buffer untouched.
    r.buffer[0].Nume.SpNo = 7;
    r.sim.stop();
    d->BitBtnClick(1);
    EXPECT_TRUE(r.boxes.shown(6));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(r.buffer[0].Nume.SpNo, 0);  // the monitor's buffer, not its slots
}

TEST(TCWaveN, RowsOfTheShownWavesWithFailedItemsRedAndBold) {
    TempHome home;
    auto base = std::make_unique<TDBase>();
    DBase = base.get();
    auto waves = std::make_unique<ZEVWAVE[]>(30);
    waves[0] = *testresults::withWave(3, 127, at(2016, 5, 1, 8, 0), 5);
    waves[0].Nume.TJud = 2;
    std::fill(std::begin(waves[0].Nume.JudgeBits), std::end(waves[0].Nume.JudgeBits), 0);
    waves[0].Nume.JudgeBits[0] = 0x0100;  // F.Torque above its limit
    waves[2] = *testresults::withWave(4, 128, at(2016, 5, 1, 8, 1), 5);
    std::fill(std::begin(waves[2].Nume.JudgeBits), std::end(waves[2].Nume.JudgeBits), 0);
    TCWaveN n(nullptr);
    n.show();
    settle();
    n.ShowRows(waves.get());
    QTableWidget* g = n.Grid();
    EXPECT_EQ(g->item(0, 12)->text(), "F.Torque");
    EXPECT_EQ(g->item(1, 6)->text(), "127");
    EXPECT_EQ(g->item(1, 12)->foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(g->item(1, 12)->font().bold());
    EXPECT_TRUE(g->item(1, 8)->font().bold());  // Judge: not OK
    EXPECT_FALSE(g->item(1, 13)->font().bold());
    EXPECT_FALSE(g->item(3, 12)->font().bold());
    // A slot without a result empties its row.
    waves[0] = ZEVWAVE{};
    n.ShowRows(waves.get());
    EXPECT_EQ(g->item(1, 6)->text(), "");
    EXPECT_EQ(g->item(3, 6)->text(), "128");
    // A click on the JudgeCode cell of an empty row opens nothing; of a result, its details.
    int opened = 0;
    TCWaveN::JudgeDetailsHook = [&](QWidget*, const ZEVNUME& r) {
        ++opened;
        EXPECT_EQ(r.Indx, 128);
    };
    n.StringGridMouseUp(Qt::LeftButton, 1, TCWaveN::JudgeCodeColumn);
    n.StringGridMouseUp(Qt::LeftButton, 3, TCWaveN::JudgeCodeColumn);
    EXPECT_EQ(opened, 1);
    TCWaveN::JudgeDetailsHook = nullptr;
    // Hidden columns keep their widths.
    n.ColumnShown[4] = 0;
    n.ApplyColumns();
    EXPECT_TRUE(g->isColumnHidden(4));
    n.ColumnShown[4] = 1;
    n.ApplyColumns();
    EXPECT_EQ(g->columnWidth(4), 74);
    n.ClearRows();
    EXPECT_EQ(g->item(3, 6)->text(), "");
    DBase = nullptr;
}

TEST(TCWaveDc, AtMostThirteenItemsAndOkTakesTheChoice) {
    QStringList comments;
    WavePrintItemList items;
    int32_t flags[40] = {};
    for (int i = 0; i < 13; ++i) flags[i] = 1;
    flags[35] = 1;
    TCWaveDc d(&comments, nullptr, flags, &items);
    ASSERT_EQ(items.Names.size(), 32);
    EXPECT_EQ(items.Names[31], "Count");
    EXPECT_EQ(items.Alignments[3], 1);
    EXPECT_EQ(d.Grid()->item(1, 1)->text(), "Yes");
    EXPECT_EQ(d.Grid()->item(20, 1)->text(), "-");
    d.StringGridMouseUp(Qt::LeftButton, 20, 1);  // a 14th: nothing
    EXPECT_EQ(d.Shown(20), 0);
    d.StringGridMouseUp(Qt::LeftButton, 2, 1);  // untick one
    d.StringGridMouseUp(Qt::LeftButton, 20, 1);
    EXPECT_EQ(d.Shown(20), 1);
    EXPECT_EQ(flags[19], 0);  // not before OK
    d.Memo()->setPlainText("line one\nline two");
    d.BitBtnClick(0);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(flags[19], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[35], 1);  // beyond the items: kept
    EXPECT_EQ(comments, (QStringList{"line one", "line two"}));
}

TEST(TCWaveR, TheMonitorShowsTheReceivedWavesAndItsDataWindowFollows) {
    ReceiveRig r;
    r.putNg(15, 3, 1);
    TCWave monitor(nullptr, 0);
    CWave[0] = &monitor;
    monitor.show();
    settle();
    QPushButton* receive = monitor.findChild<QPushButton*>("BitBtn5");
    monitor.Combo("SNo")->setCurrentIndex(1);
    ASSERT_TRUE(receive->isEnabled());
    QTimer::singleShot(0, [] {
        ASSERT_NE(CWaveR, nullptr);
        EXPECT_EQ(CWaveR->Unit(), 1);
        CWaveR->Type()->setCurrentIndex(1);
        CWaveR->BitBtnClick(3);
        ReceiveRig::tick(*CWaveR, {4, 9});
        CWaveR->BitBtnClick(1);
    });
    monitor.BitBtnClick(4);
    EXPECT_EQ(CWaveR, nullptr);
    EXPECT_EQ(monitor.Slot(0).Nume.Indx, 504);
    EXPECT_EQ(monitor.Slot(1).Nume.Indx, 509);
    EXPECT_EQ(monitor.Slot(2).Nume.SpNo, 0);

    // Data: the rows window shows the slots; Clear empties it.
    monitor.BitBtnClick(5);
    ASSERT_NE(CWaveN, nullptr);
    EXPECT_EQ(CWaveN->Grid()->item(2, 6)->text(), "509");
    TCWaveN* rows = CWaveN;
    monitor.BitBtnClick(5);  // shown again, not a second one
    EXPECT_EQ(CWaveN, rows);
    monitor.BitBtnClick(7);
    EXPECT_EQ(CWaveN->Grid()->item(2, 6)->text(), "");
    delete CWaveN;
    CWave[0] = nullptr;
}

TEST(WaveDialogs, TranslatedByTheShippedLanguageTable) {
    TempHome home;
    TShippedFiles::InstallMissing();
    TLanguage language;
    Language = &language;
    QString name;
    int option = 0, recNo = 0;
    auto buffer = std::make_unique<ZEVWAVE[]>(30);
    TCWaveF f(&name, nullptr, &option, &recNo, buffer.get());
    EXPECT_EQ(f.windowTitle(), "Data select");
    EXPECT_EQ(f.Combo("Option")->count(), 3);
    EXPECT_EQ(f.Combo("Option")->itemText(0), "Over Write");
    EXPECT_EQ(f.Combo("Jud")->count(), 6);
    TCWaveR r(3, nullptr, buffer.get());
    EXPECT_EQ(r.Type()->itemText(1), "NG/Alarm");
    EXPECT_EQ(r.List()->headerItem()->text(7), "Date");
    EXPECT_EQ(r.Button(0)->text(), "All check");
    TCWaveN n(nullptr);
    EXPECT_EQ(n.windowTitle(), "Numerical data");
    int32_t flags[40] = {};
    TCWaveDc dc(nullptr, nullptr, flags, nullptr);
    EXPECT_EQ(dc.findChild<QPushButton*>("BitBtn2")->text(), "Ignore");
    Language = nullptr;
}
