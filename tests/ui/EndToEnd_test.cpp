// The program against simulated units on loopback for a bounded time: every result the units
// produce ends up exactly once in the day's database and in the numerical CSV file, also the
// ones still queued when the program is closed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "UiTestSupport.h"
#include "link/TDataManager.h"
#include "link/TReceiveThread.h"
#include "platform/CommaText.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "results/TResultStore.h"
#include "shell/SpindleReceiveSetting.h"
#include "shell/TDBase.h"
#include "shell/ui/TMain.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"

namespace {

constexpr int kUnits = 4;
constexpr int kPerUnit = 12;

struct Rig {
    TempHome home;
    MessageRecorder messages{TMsge::IDNO};
    std::string simBase;
    std::array<int, 4> ports{};
    std::unique_ptr<UnitSimulator> sim;
    std::unique_ptr<SimResults> results;
    long stored = 0;

    // With waves, unit 1 records one sample per wave and the other units five.
    explicit Rig(bool waves = false) {
        const UnitNetwork net =
            WriteUniqueCollectingHome(home.path() / "Data", kUnits, waves ? 2 : 0);
        simBase = net.simBase;
        ports = net.ports;
        sim = std::make_unique<UnitSimulator>(simBase, ports);
        for (int u = 1; u <= kUnits; ++u) sim->addUnit(u, (u - 1) % 4);
        results = std::make_unique<SimResults>(*sim);
        SimResultConfig cfg;
        cfg.ngPercent = 30;
        for (int u = 1; u <= kUnits; ++u) {
            cfg.waves = waves;
            cfg.minSamples = cfg.maxSamples = u == 1 ? 1 : 5;
            results->attach(u, cfg);
        }
        sim->start();
        TMain::ClearRegistrations();
        TMain::RegisterResultView({[this](const ZEVWAVE&) { ++stored; }, nullptr});
    }
    ~Rig() {
        TMain::ClearRegistrations();
        sim->stop();
    }
    void run(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
    }
    std::multiset<std::pair<int, int>> produced() const {
        std::multiset<std::pair<int, int>> out;
        for (int u = 1; u <= kUnits; ++u)
            for (const auto& r : results->log(u)) out.insert({r.unit, r.index});
        return out;
    }
};

std::multiset<std::pair<int, int>> databaseRows(const std::filesystem::path& dataDir) {
    std::multiset<std::pair<int, int>> rows;
    TDBModule db;
    for (const auto& e : std::filesystem::directory_iterator(dataDir)) {
        if (e.path().extension() != ".mdb") continue;
        // An open query stands on its first row.
        if (!db.OpenQuery(e.path().string(), SqlStatement{})) continue;
        ZEVNUME n;
        do {
            if (db.GetNumerical(n)) rows.insert({n.SpNo, n.Indx});
        } while (db.NextRow());
        db.CloseQuery();
        EXPECT_EQ(db.CountRows(e.path().string(), SqlStatement{}), int(rows.size()));
    }
    return rows;
}

std::multiset<std::pair<int, int>> csvRows(const std::filesystem::path& dataDir) {
    std::multiset<std::pair<int, int>> rows;
    for (const auto& e : std::filesystem::directory_iterator(dataDir)) {
        if (e.path().extension() != ".csv") continue;
        std::ifstream in(e.path());
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            auto items = commatext::split(line);
            if (items.size() > 6) rows.insert({std::stoi(items[4]), std::stoi(items[6])});
        }
    }
    return rows;
}

}  // namespace

TEST(EndToEnd, EveryProducedResultStoredOnceInDatabaseAndCsv) {
    Rig rig;
    auto main = std::make_unique<TMain>();
    main->show();
    rig.run(300);
    ASSERT_TRUE(main->Collecting());
    for (int i = 0; i < kPerUnit; ++i) {
        for (int u = 1; u <= kUnits; ++u) rig.results->produceResult(u);
        rig.run(60);
    }
    QElapsedTimer t;
    t.start();
    while (rig.stored < kUnits * kPerUnit && t.elapsed() < 20000) rig.run(50);
    EXPECT_EQ(rig.stored, kUnits * kPerUnit);
    // Some more results wait in the queue (the pump held back) when the program is closed:
    // they are stored before the queue goes.
    main->Timer(2)->stop();
    for (int u = 1; u <= kUnits; ++u) rig.results->produceResult(u);
    t.restart();
    while (DataManager->PendingCount() < kUnits && t.elapsed() < 10000) rig.run(20);
    ASSERT_EQ(DataManager->PendingCount(), kUnits);
    EXPECT_EQ(main->StoreErrorText(), "");
    main->close();
    main.reset();
    rig.sim->stop();

    const auto produced = rig.produced();
    ASSERT_GE(produced.size(), size_t(kUnits * kPerUnit));
    const auto db = databaseRows(rig.home.path() / "Data");
    const auto csv = csvRows(rig.home.path() / "Data");
    // Collected results all came from the units, once each, in both stores alike.
    EXPECT_EQ(db, csv);
    for (const auto& key : db) EXPECT_EQ(db.count(key), 1u) << key.first << "/" << key.second;
    for (const auto& key : db) EXPECT_EQ(produced.count(key), 1u);
    // Every result made while collection was on arrived.
    EXPECT_EQ(db.size(), produced.size());
    EXPECT_EQ(db.size(), size_t(kUnits * (kPerUnit + 1)));
}

// A result that arrives while the pump waits out a long interval is stored soon after it, not
// at the next regular tick; with the pump's timer stopped an arrival does not start it.
TEST(EndToEnd, ArrivalBringsTheNextTickForward) {
    Rig rig;
    IniFile(home::file("Forms.zin")).writeInteger("Main", "Timer2Interval", 60000);
    auto main = std::make_unique<TMain>();
    main->show();
    rig.run(300);
    ASSERT_TRUE(main->Collecting());
    ASSERT_GT(main->Timer(2)->remainingTime(), 30000);
    rig.results->produceResult(2);
    QElapsedTimer t;
    t.start();
    while (rig.stored < 1 && t.elapsed() < 10000) rig.run(20);
    EXPECT_EQ(rig.stored, 1);
    // Back to the configured interval once nothing waits.
    EXPECT_GT(main->Timer(2)->remainingTime(), 30000);

    main->Timer(2)->stop();
    rig.results->produceResult(3);
    t.restart();
    while (DataManager->PendingCount() < 1 && t.elapsed() < 10000) rig.run(20);
    rig.run(100);
    EXPECT_EQ(DataManager->PendingCount(), 1);
    EXPECT_FALSE(main->Timer(2)->isActive());
    EXPECT_EQ(rig.stored, 1);
}

// A store that fails keeps its result first in line: one message names the file, nothing is
// dropped, and once the file can be written the result is stored and the message clears.
TEST(EndToEnd, FailingStoreKeepsTheResultAndIsShownUntilItWorks) {
    Rig rig;
    auto main = std::make_unique<TMain>();
    main->show();
    rig.run(200);
    ASSERT_TRUE(main->Collecting());
    // Today's database file name is taken by a folder: the store fails.
    const double now = datetime::now();
    const std::string dbFile = main->ResultDatabaseName(ZEVNUME{}, now).toStdString();
    std::filesystem::create_directories(dbFile);
    rig.results->produceResult(1);
    QElapsedTimer t;
    t.start();
    while (main->StoreErrorText().isEmpty() && t.elapsed() < 10000) rig.run(20);
    const QString text = main->StoreErrorText();
    EXPECT_TRUE(text.contains(QString::fromStdString(dbFile))) << text.toStdString();
    rig.run(600);
    EXPECT_EQ(rig.stored, 0);
    EXPECT_EQ(main->Store()->Held(), 1u);
    EXPECT_TRUE(main->Timer(2)->isActive() || main->Collecting());
    // The way is free again: stored once, message gone.
    std::filesystem::remove_all(dbFile);
    t.restart();
    while (rig.stored < 1 && t.elapsed() < 10000) rig.run(20);
    EXPECT_EQ(rig.stored, 1);
    EXPECT_TRUE(main->StoreErrorText().isEmpty()) << main->StoreErrorText().toStdString();
    TDBModule db;
    EXPECT_EQ(db.CountRows(dbFile, {}), 1);
}

TEST(EndToEnd, LowDiskStopSwitchesCollectionOff) {
    Rig rig;
    IniFile folder(home::file("FolderSetting.zin"));
    folder.writeInteger("Folder", "WriteStepCheck", 1);
    folder.writeInteger("Folder", "WriteStopRemainderSize", 2000000000);
    auto main = std::make_unique<TMain>();
    main->show();
    rig.run(100);
    ASSERT_TRUE(main->Collecting());
    QElapsedTimer t;
    t.start();
    while (main->Collecting() && t.elapsed() < 5000) rig.run(20);
    EXPECT_FALSE(main->Collecting());
    EXPECT_FALSE(main->CollectButton()->isChecked());
    EXPECT_FALSE(main->Timer(2)->isActive());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(ReceiveThread[i]->Active());
}

// A result whose wave holds more than one sample goes to the latest waves; one of a single
// sample is stored as numerical data only.
TEST(EndToEnd, OnlyWavesOfMoreThanOneSampleAreStoredAsWaves) {
    Rig rig(true);
    auto main = std::make_unique<TMain>();
    main->show();
    rig.run(300);
    ASSERT_TRUE(main->Collecting());
    rig.results->produceResult(1);
    rig.results->produceResult(2);
    QElapsedTimer t;
    t.start();
    while (rig.stored < 2 && t.elapsed() < 10000) rig.run(20);
    ASSERT_EQ(rig.stored, 2);
    EXPECT_EQ(DBase->LatestWaves[0][0].Nume.SpNo, 0);  // unit 1: no wave kept
    EXPECT_EQ(DBase->LatestWaves[1][0].Nume.SpNo, 2);
    EXPECT_EQ(DBase->LatestWaves[1][0].sampleCount(), 5);
    int numerical = 0;
    for (const ZEVNUME& n : DBase->LatestNumerical) numerical += n.SpNo == 1 || n.SpNo == 2;
    EXPECT_EQ(numerical, 2);
}
