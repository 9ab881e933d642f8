// The wave window's Save and Clear commands offscreen: the shown waves into a result database,
// the envelope file, the CSV of one column and emptying the latest waves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "UiTestSupport.h"
#include "WaveTestData.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TMsge.h"
#include "support/TempHome.h"
#include "waves/ui/TCWave.h"
#include "waves/ui/TCWaveN.h"
#include "waves/ui/TCWaveS.h"

namespace {

struct CommandRig : ResultsHome {
    std::unique_ptr<TCWave> window;
    QString chosen;
    int filter = 1;

    CommandRig() {
        TFileDialog::Hook = [this](const TFileDialog::Request&) {
            TFileDialog::FilterIndex = filter;
            return chosen;
        };
        window = std::make_unique<TCWave>(nullptr, 1);
        CWave[1] = window.get();
        for (auto& s : window->Settings.Slot) s.Display = 1;
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }
    ~CommandRig() {
        window.reset();
        TFileDialog::Hook = nullptr;
    }
    void save(const std::string& name, int kind) {
        chosen = QString::fromStdString(home.file(name).string());
        filter = kind;
        window->BitBtnClick(3);
    }
};

}  // namespace

TEST(TCWaveCommands, SaveWaveFileStoresTheShownSlotsOnly) {
    CommandRig r;
    r.save("none.mdb", 1);  // no shown slot: no file at all
    EXPECT_FALSE(std::filesystem::exists(r.home.file("none.mdb")));
    EXPECT_TRUE(r.boxes.boxes.isEmpty());

    auto a = RisingWave(1, 1, 90, 10), b = RisingWave(2, 2, 120, 20), ref = RisingWave(3, 3, 60, 5);
    ZEVWAVE two[2] = {*a, *b};
    r.window->LoadWaves(two, 2, 0, nullptr);
    r.window->LoadWaves(ref.get(), 1, 2, nullptr);  // Ref1
    ASSERT_NE(r.window->Slot(30).Nume.SpNo, 0);
    r.save("waves.mdb", 1);
    EXPECT_EQ(r.db.CountRows(r.home.file("waves.mdb").string(), {}), 2);
    EXPECT_EQ(r.window->FileSaveFolder.toStdString(), r.home.path().string());
    // Saved again: the rows are there, nothing is added.
    r.save("waves.mdb", 1);
    EXPECT_EQ(r.db.CountRows(r.home.file("waves.mdb").string(), {}), 2);
    EXPECT_TRUE(r.boxes.boxes.isEmpty());

    // Envelope: a fresh file holding the upper and lower record.
    r.save("env.mdb", 2);
    const std::string env = r.home.file("env.mdb").string();
    EXPECT_EQ(r.db.CountRows(env, {}), 2);
    EXPECT_EQ(r.db.CountRows(env, SqlStatement{"where SpNo=251 or SpNo=252", {}}), 2);

    // A file that cannot be written: a warning of how many were not stored.
    std::ofstream(r.home.file("plain")) << "x";
    r.save("plain/w.mdb", 1);
    ASSERT_EQ(r.boxes.boxes.size(), 1);
    EXPECT_EQ(r.boxes.boxes[0].number, 200);
}

TEST(TCWaveCommands, CsvOfTheCurrentColumnAndClear) {
    CommandRig r;
    auto a = RisingWave(4, 127, 90, 10);
    r.window->LoadWaves(a.get(), 1, 0, nullptr);
    r.window->Grid()->setCurrentCell(1, 1);  // an empty column
    std::filesystem::create_directories(r.home.file("csv"));
    r.save("csv/empty.csv", 3);
    EXPECT_TRUE(r.boxes.shown(36));
    EXPECT_FALSE(std::filesystem::exists(r.home.file("csv/empty.csv")));
    // Nothing written, but the chosen folder is remembered as after any save.
    EXPECT_EQ(r.window->FileSaveFolder.toStdString(), r.home.file("csv").string());

    r.window->Grid()->setCurrentCell(1, 0);
    r.save("one.csv", 3);
    std::ifstream f(r.home.file("one.csv"));
    std::string title;
    std::getline(f, title);
    EXPECT_NE(title.find("TR(STD),TR(FNL),TR(FNL),IN,OUT"), std::string::npos) << title;
    int lines = 1;
    for (std::string l; std::getline(f, l);) ++lines;
    EXPECT_EQ(lines, 3 + 50);

    // Clear in the viewer empties the monitor's source too.
    DBase->StoreWave(*a);
    ASSERT_EQ(DBase->LatestWaves[3][0].Nume.SpNo, 4);
    r.window->BitBtnClick(7);
    EXPECT_EQ(DBase->LatestWaves[3][0].Nume.SpNo, 0);
    EXPECT_EQ(r.window->Slot(0).Nume.SpNo, 0);
}

TEST(TCWaveCommands, SkipNavigatorStepsThroughTheFileInTimeOrder) {
    CommandRig r;
    const std::string file = r.home.file("skip.mdb").string();
    // Stored out of time order; one row without a wave is never listed.
    for (int i : {3, 1, 4, 0, 2, 5, 6, 7, 8, 9}) {
        auto w = RisingWave(1, 100 + i, 90, 10);
        w->Nume.Dttm = 42500.5 + i * 0.01;
        ASSERT_TRUE(r.db.InsertResult(file, *w));
    }
    auto bare = RisingWave(2, 999, 90, 10);
    ASSERT_TRUE(r.db.InsertNumerical(file, bare->Nume));
    std::vector<int32_t> recNos(10);
    ASSERT_EQ(
        r.db.ListRecNos(file, SqlStatement{"where WaveCnt>0 order by Dttm", {}}, recNos.data(), 10),
        10);

    r.window->OpenFileName = QString::fromStdString(file);
    r.window->RecordNumber = recNos[2];
    r.window->BitBtnClick(4);
    ASSERT_NE(CWaveS, nullptr);
    QApplication::processEvents();
    TCWaveS* s = CWaveS;
    EXPECT_EQ(s->Info()->text(), "3 / 10");
    EXPECT_EQ(s->Indx()->text(), "102");
    EXPECT_EQ(r.window->Slot(0).Nume.Indx, 102);
    s->BitBtnClick(3);
    EXPECT_EQ(s->Info()->text(), "10 / 10");
    EXPECT_FALSE(s->Button(2)->isEnabled());
    EXPECT_TRUE(s->Button(1)->isEnabled());
    s->BitBtnClick(2);  // Next on the last changes nothing
    EXPECT_EQ(s->Position(), 9);
    s->BitBtnClick(0);
    EXPECT_EQ(r.window->Slot(0).Nume.Indx, 100);
    EXPECT_FALSE(s->Button(0)->isEnabled());
    EXPECT_FALSE(s->Button(1)->isEnabled());
    // A second Skip shows the same navigator again.
    r.window->BitBtnClick(4);
    EXPECT_EQ(CWaveS, s);
    // Showing a single result closes it.
    r.window->ShowResultWave(*bare);
    QApplication::processEvents();
    EXPECT_EQ(CWaveS, nullptr);

    // One result with a wave: every move is disabled.
    const std::string one = r.home.file("one.mdb").string();
    auto w = RisingWave(5, 7, 90, 10);
    ASSERT_TRUE(r.db.InsertResult(one, *w));
    TCWaveS single(QString::fromStdString(one), r.window.get(), 1);
    single.show();
    QApplication::processEvents();
    EXPECT_EQ(single.Info()->text(), "1 / 1");
    for (int tag = 0; tag < 4; ++tag) EXPECT_FALSE(single.Button(tag)->isEnabled()) << tag;
}

// The navigator goes with its viewer: the next viewer's Skip makes its own, and Next loads
// into that viewer.
TEST(TCWaveCommands, SkipNavigatorClosesWithItsViewer) {
    CommandRig r;
    const std::string file = r.home.file("skip2.mdb").string();
    for (int i = 0; i < 3; ++i) {
        auto w = RisingWave(1, 200 + i, 90, 10);
        w->Nume.Dttm = 42500.5 + i * 0.01;
        ASSERT_TRUE(r.db.InsertResult(file, *w));
    }
    r.window->OpenFileName = QString::fromStdString(file);
    r.window->BitBtnClick(4);
    ASSERT_NE(CWaveS, nullptr);
    QPointer<TCWaveS> first(CWaveS);
    r.window.reset();  // the viewer closes
    CWave[1] = nullptr;
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(CWaveS, nullptr);

    auto second = std::make_unique<TCWave>(nullptr, 1);
    CWave[1] = second.get();
    second->show();
    second->OpenFileName = QString::fromStdString(file);
    second->BitBtnClick(4);
    ASSERT_NE(CWaveS, nullptr);
    EXPECT_EQ(CWaveS->Viewer(), second.get());
    CWaveS->BitBtnClick(0);  // first
    CWaveS->BitBtnClick(2);  // next
    EXPECT_EQ(second->Slot(0).Nume.Indx, 201);
    second.reset();
    CWave[1] = nullptr;
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clear empties the numerical rows window only when it shows the clearing window's rows.
TEST(TCWaveCommands, ClearLeavesTheOtherWindowsRows) {
    CommandRig r;
    auto a = RisingWave(4, 127, 90, 10);
    r.window->LoadWaves(a.get(), 1, 0, nullptr);
    r.window->DataCommand();
    ASSERT_NE(CWaveN, nullptr);
    QPointer<TCWaveN> rows(CWaveN);
    ASSERT_FALSE(rows->Grid()->item(1, 1)->text().isEmpty());
    auto monitor = std::make_unique<TCWave>(nullptr, 0);
    CWave[0] = monitor.get();
    monitor->ClearWaves();
    EXPECT_FALSE(rows->Grid()->item(1, 1)->text().isEmpty());
    r.window->ClearWaves();
    EXPECT_TRUE(rows->Grid()->item(1, 1)->text().isEmpty());
    monitor.reset();
    CWave[0] = nullptr;
    if (rows) delete rows.data();
}
