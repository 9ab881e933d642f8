// The program itself (a child process) collects from simulated units with waves, is killed at
// random moments (SIGKILL) or asked to end (SIGTERM) and started again, several times. Every
// result a unit handed over (its read index written back after the program read it) is in the
// database exactly once and in the numerical CSV file exactly once; results made while the
// program was down stay in the units, passed over by the start-up synchronisation except the
// newest, and nothing is stored twice. Bounded in time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "UiTestSupport.h"
#include "link/SpindleReceiveSetting.h"
#include "platform/CommaText.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"

namespace {

constexpr int kUnits = 8;
constexpr int kRing = 4000;      // layout-1 numerical ring
constexpr int kEntryWords = 54;  // layout-1 numerical record
constexpr uint32_t kReadIndex = 47211;
constexpr uint32_t kNumericalRing = 50000;

using Key = std::pair<int, int>;  // unit, running index

// Watches each unit's numerical read index: an advance by one right after the program read the
// entry is a hand-over; any other move (the start-up synchronisation) passes entries over.
struct Watch {
    std::mutex mutex;
    int readIndex[kUnits + 1] = {};
    int lastRead[kUnits + 1] = {};
    std::set<std::pair<int, int>> handed, skipped;  // unit, ring entry
    int run = -1;
    int firstCollectingRun = -1;         // the first run that took a result from a unit
    std::map<int, int> skippedInRun;     // entries passed over, by run

    // A new run of the program has read nothing yet: its synchronisation passes entries over.
    void newRun() {
        std::lock_guard lock(mutex);
        for (int& r : lastRead) r = -1;
        ++run;
    }
    void install(UnitSimulator& sim) {
        for (int u = 1; u <= kUnits; ++u) {
            lastRead[u] = -1;
            sim.unit(u)->addReadHook([this](SimUnit& unit, char area, uint32_t word, int count) {
                if (area != 'R' || word < kNumericalRing || count != kEntryWords) return;
                const uint32_t e = (word - kNumericalRing) / kEntryWords;
                if (e >= uint32_t(kRing)) return;
                std::lock_guard lock(mutex);
                lastRead[unit.number()] = int(e);
            });
            sim.unit(u)->addWriteHook([this](SimUnit& unit, char area, uint32_t word, int count) {
                if (area != 'R' || word > kReadIndex || word + uint32_t(count) <= kReadIndex)
                    return;
                const int u = unit.number();
                const int now = unit.read('R', kReadIndex);
                std::lock_guard lock(mutex);
                int& was = readIndex[u];
                if (now == was) return;
                if (now == (was + 1) % kRing && lastRead[u] == was) {
                    handed.insert({u, was});
                    if (firstCollectingRun < 0) firstCollectingRun = run;
                } else {
                    for (int e = was; e != now; e = (e + 1) % kRing) {
                        skipped.insert({u, e});
                        ++skippedInRun[run];
                    }
                }
                was = now;
            });
        }
    }
};

struct Home {
    TempHome home;
    std::string simBase;
    std::array<int, 4> ports{};
    std::filesystem::path data;

    Home() {
        data = home.path() / "Data";
        const UnitNetwork net = WriteUniqueCollectingHome(data, kUnits, 2);
        simBase = net.simBase;
        ports = net.ports;
    }
};

pid_t startProgram(const std::filesystem::path& homeDir) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("OSTELIN_HOME");
        execl(OSTELIN_PROGRAM, "Ostelin", "--home", homeDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the child's end; false when it did not end in time (it is then killed).
bool waitEnd(pid_t pid, int ms, int* status) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, status, 0);
    return false;
}

std::multiset<Key> databaseRows(const std::filesystem::path& dataDir) {
    std::multiset<Key> rows;
    TDBModule db;
    for (const auto& e : std::filesystem::directory_iterator(dataDir)) {
        if (e.path().extension() != ".mdb") continue;
        if (!db.OpenQuery(e.path().string(), SqlStatement{})) continue;
        ZEVNUME n;
        do {
            if (db.GetNumerical(n)) rows.insert({n.SpNo, uint16_t(n.Indx)});
        } while (db.NextRow());
        db.CloseQuery();
    }
    return rows;
}

// The CSV lines, each checked whole (ending in CR LF).
std::multiset<Key> csvRows(const std::filesystem::path& dataDir) {
    std::multiset<Key> rows;
    for (const auto& e : std::filesystem::directory_iterator(dataDir)) {
        if (e.path().extension() != ".csv") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(text.empty() || text.size() < 2 || text.substr(text.size() - 2) == "\r\n");
        size_t pos = text.find("\r\n");  // the header
        while (pos != std::string::npos && pos + 2 < text.size()) {
            size_t end = text.find("\r\n", pos + 2);
            if (end == std::string::npos) break;
            auto items = commatext::split(text.substr(pos + 2, end - pos - 2));
            EXPECT_EQ(items.size(), 31u) << text.substr(pos + 2, end - pos - 2);
            if (items.size() > 6) rows.insert({std::stoi(items[4]), std::stoi(items[6])});
            pos = end;
        }
    }
    return rows;
}

// The (unit, ring entry) pairs of entries as (unit, running index) of the results the units made.
std::set<Key> runningIndexes(const std::set<std::pair<int, int>>& entries, SimResults& results) {
    std::set<Key> keys;
    for (int u = 1; u <= kUnits; ++u) {
        std::map<int, int> indexOfEntry;
        for (const auto& r : results.log(u)) indexOfEntry[r.numericalEntry] = r.index;
        for (auto [unit, entry] : entries)
            if (unit == u && indexOfEntry.count(entry)) keys.insert({u, indexOfEntry[entry]});
    }
    return keys;
}

// The units stop making results; once the program has taken all they hold (30 s at most), it
// is asked to end with SIGTERM and ends cleanly.
void drainThenTerminate(SimResults& results, pid_t pid) {
    for (int u = 1; u <= kUnits; ++u) results.setRate(u, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto unread = [&] {
        int n = 0;
        for (int u = 1; u <= kUnits; ++u) n += results.unread(u);
        return n;
    };
    while (unread() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(unread(), 0);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitEnd(pid, 30000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void runKills(int signal, int rounds, uint32_t seed) {
    Home h;
    UnitSimulator sim(h.simBase, h.ports);
    for (int u = 1; u <= kUnits; ++u) ASSERT_TRUE(sim.addUnit(u, (u - 1) % 4));
    SimResults results(sim);
    SimResultConfig cfg;
    cfg.layout = 1;
    cfg.waves = true;
    cfg.ratePerSecond = 2;
    cfg.minSamples = 200;
    cfg.maxSamples = 1000;
    for (int u = 1; u <= kUnits; ++u) {
        cfg.seed = seed + uint32_t(u);
        ASSERT_TRUE(results.attach(u, cfg));
    }
    Watch watch;
    watch.install(sim);
    sim.start();

    std::mt19937 rng(seed);
    int status = 0;
    for (int round = 0; round < rounds; ++round) {
        watch.newRun();
        pid_t pid = startProgram(h.home.path());
        ASSERT_GT(pid, 0);
        // Anywhere from start-up to full collection.
        std::this_thread::sleep_for(std::chrono::milliseconds(700 + rng() % 2300));
        kill(pid, signal);
        ASSERT_TRUE(waitEnd(pid, 30000, &status)) << "round " << round;
        if (signal == SIGTERM) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        // Down for a while: the units go on making results.
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + rng() % 800));
    }
    // A last run that ends cleanly once the units have nothing left.
    watch.newRun();
    pid_t pid = startProgram(h.home.path());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    ASSERT_NO_FATAL_FAILURE(drainThenTerminate(results, pid));
    sim.stop();

    // What the units handed over, by running index.
    std::set<Key> handed, skipped;
    {
        std::lock_guard lock(watch.mutex);
        handed = runningIndexes(watch.handed, results);
        skipped = runningIndexes(watch.skipped, results);
    }
    // Once the program has collected from the units, every later start goes on where
    // collection stopped: nothing waiting in a unit is passed over again.
    {
        std::lock_guard lock(watch.mutex);
        EXPECT_GE(watch.firstCollectingRun, 0);
        for (auto [run, n] : watch.skippedInRun)
            EXPECT_TRUE(run <= watch.firstCollectingRun || n == 0)
                << n << " entries passed over at the start of run " << run;
    }
    size_t produced = 0;
    for (int u = 1; u <= kUnits; ++u) produced += results.log(u).size();
    EXPECT_EQ(handed.size() + skipped.size(), produced) << "every result taken or passed over";
    EXPECT_GT(handed.size(), size_t(kUnits * 4));

    const auto rows = databaseRows(h.data);
    const auto lines = csvRows(h.data);
    for (const Key& k : handed) {
        EXPECT_EQ(rows.count(k), 1u) << "database, unit " << k.first << " index " << k.second;
        EXPECT_EQ(lines.count(k), 1u) << "CSV, unit " << k.first << " index " << k.second;
    }
    // A result the program had read and journalled just before a kill, whose write-back never
    // went out, is passed over by the next synchronisation and still stored from the journal:
    // then once, in both places.
    for (const Key& k : skipped) {
        EXPECT_LE(rows.count(k), 1u) << "unit " << k.first << " index " << k.second;
        EXPECT_EQ(lines.count(k), rows.count(k)) << "unit " << k.first << " index " << k.second;
    }
    for (const Key& k : rows) EXPECT_TRUE(handed.count(k) || skipped.count(k));
    EXPECT_EQ(rows.size(), lines.size());
}

}  // namespace

TEST(KillRestart, SecondCopyOnTheSameHomeEndsAndWritesNothing) {
    Home h;
    UnitSimulator sim(h.simBase, h.ports);
    for (int u = 1; u <= kUnits; ++u) ASSERT_TRUE(sim.addUnit(u, (u - 1) % 4));
    SimResults results(sim);
    SimResultConfig cfg;
    cfg.layout = 1;
    cfg.ratePerSecond = 4;
    for (int u = 1; u <= kUnits; ++u) {
        cfg.seed = 50 + uint32_t(u);
        ASSERT_TRUE(results.attach(u, cfg));
    }
    sim.start();
    pid_t first = startProgram(h.home.path());
    ASSERT_GT(first, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    pid_t second = startProgram(h.home.path());
    ASSERT_GT(second, 0);
    int status = 0;
    ASSERT_TRUE(waitEnd(second, 20000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    // The first copy goes on alone; it ends cleanly once the units have nothing left.
    ASSERT_NO_FATAL_FAILURE(drainThenTerminate(results, first));
    sim.stop();
    const auto rows = databaseRows(h.data);
    const auto lines = csvRows(h.data);
    EXPECT_GT(rows.size(), size_t(kUnits));
    for (const Key& k : rows) EXPECT_EQ(rows.count(k), 1u) << k.first << " " << k.second;
    EXPECT_EQ(rows.size(), lines.size());
    for (const Key& k : lines) EXPECT_EQ(lines.count(k), 1u) << k.first << " " << k.second;
}

TEST(KillRestart, KilledAtRandomMomentsLosesNoHandedOverResult) {
    runKills(SIGKILL, 4, 21);
}

TEST(KillRestart, TerminatedByASignalClosesLikeExitAndLosesNothing) {
    runKills(SIGTERM, 3, 37);
}

// SIGTERM while modal boxes are open (a start-up warning, the message of a data folder made
// inside show(), both followed by the start-up question of the data folder maintenance) or while
// the wait dialog of collection's start runs for units that do not answer: the program ends
// with status 0 within 5 s, Forms.zin holds the main window's place, and every result the units
// handed over is in the database.
TEST(KillRestart, SignalUnderModalBoxesEndsTheProgram) {
    enum class Kind { StartWarning, MessageFromShow, BoxesInARow, WaitDialog };
    const struct {
        Kind kind;
        const char* name;
    } cases[] = {{Kind::StartWarning, "start-up warning"},
                 {Kind::MessageFromShow, "message from show()"},
                 {Kind::BoxesInARow, "warning, message and question in a row"},
                 {Kind::WaitDialog, "wait dialog"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Home h;
        IniFile ini(home::file("Ostelin.zin"));
        if (c.kind == Kind::StartWarning || c.kind == Kind::BoxesInARow)
            ini.writeString("TWinComms", "RetryCount", "abc");
        if (c.kind == Kind::MessageFromShow || c.kind == Kind::BoxesInARow) {
            // A data folder that does not exist yet: made at start, with its message.
            h.data = h.home.path() / "NewData";
            WriteDataFolder(h.data);
        }
        if (c.kind == Kind::BoxesInARow) {
            ini.writeInteger("Maintenance", "AtStart", 1);
            ini.writeInteger("Maintenance", "Flg1", 1);
        }
        std::unique_ptr<UnitSimulator> sim;
        std::unique_ptr<SimResults> results;
        Watch watch;
        if (c.kind == Kind::WaitDialog) {
            // Silent units: each one's layout check waits out its retries.
            ini.writeInteger("TWinComms", "Timeout", 400);
            ini.writeInteger("TWinComms", "RetryCount", 4);
        } else {
            sim = std::make_unique<UnitSimulator>(h.simBase, h.ports);
            for (int u = 1; u <= kUnits; ++u) ASSERT_TRUE(sim->addUnit(u, (u - 1) % 4));
            results = std::make_unique<SimResults>(*sim);
            SimResultConfig cfg;
            cfg.layout = 1;
            cfg.ratePerSecond = 2;
            for (int u = 1; u <= kUnits; ++u) {
                cfg.seed = uint32_t(u);
                ASSERT_TRUE(results->attach(u, cfg));
            }
            watch.install(*sim);
            sim->start();
        }
        watch.newRun();
        pid_t pid = startProgram(h.home.path());
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        int status = 0;
        EXPECT_TRUE(waitEnd(pid, 5000, &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        if (sim) sim->stop();
        EXPECT_GT(IniFile(home::file("Forms.zin")).readInteger("Main", "FormWidth", -1), 0);
        if (!results) continue;
        std::set<Key> handed;
        {
            std::lock_guard lock(watch.mutex);
            handed = runningIndexes(watch.handed, *results);
        }
        const auto rows = std::filesystem::exists(h.data) ? databaseRows(h.data)
                                                          : std::multiset<Key>{};
        for (const Key& k : handed)
            EXPECT_EQ(rows.count(k), 1u) << "unit " << k.first << " index " << k.second;
    }
}
