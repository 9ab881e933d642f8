// A writer killed at any moment leaves a sound result file that holds every result whose
// insert had returned.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "ResultFactory.h"
#include "platform/SqliteDb.h"
#include "results/TDBModule.h"
#include "support/TempHome.h"

using namespace testresults;

namespace {

const double kDay = at(2016, 5, 12, 8, 0, 0);

std::unique_ptr<ZEVWAVE> resultNo(int i) {
    return withWave(1 + i % 32, i, kDay + (i / 32) / 86400.0, i % 5 == 0 ? 0 : 1000);
}

// Child: inserts results first, first + 1, ... and reports each one whose insert returned true.
[[noreturn]] void writer(const std::string& file, int first, int reportFd) {
    TDBModule m;
    for (int i = first; i < first + 20000; ++i) {
        if (m.InsertResult(file, *resultNo(i))) {
            int32_t v = i;
            if (write(reportFd, &v, sizeof v) != sizeof v) _exit(2);
        }
    }
    _exit(0);
}

}  // namespace

TEST(ResultDbCrash, KilledWriterLosesNoReportedResultAndCorruptsNothing) {
    TempHome home;
    const std::string file = home.file("Data/2016-05-12-GX.mdb").string();
    std::mt19937 rng(11);
    std::set<int> reported;
    // Round 0 is killed almost at once (possibly while the file is being created); the others
    // after a number of reported results and a random delay, so the kill lands anywhere in an
    // insert.
    const int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writer(file, round * 100000, fds[1]);
        }
        close(fds[1]);
        const int target = round == 0 ? 0 : 20 + int(rng() % 60);
        int got = 0;
        int32_t v;
        while (got < target && read(fds[0], &v, sizeof v) == sizeof v) {
            reported.insert(v);
            ++got;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        kill(pid, SIGKILL);
        // Reports written before the kill are still in the pipe.
        while (read(fds[0], &v, sizeof v) == sizeof v) reported.insert(v);
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own in round " << round;
    }
    ASSERT_GT(reported.size(), 50u);

    SqliteDb raw;
    ASSERT_TRUE(raw.open(file));
    {
        SqliteDb::Rows rows;
        ASSERT_TRUE(raw.query({"PRAGMA integrity_check", {}}, rows));
        std::string verdict;
        ASSERT_TRUE(rows.textAt(0, verdict));
        EXPECT_EQ(verdict, "ok");
    }
    auto count = [&](const std::string& sql) {
        SqliteDb::Rows rows;
        int64_t n = -1;
        if (raw.query({sql, {}}, rows)) rows.integerAt(0, n);
        return n;
    };
    const int64_t before = count("SELECT COUNT(*) FROM Data");
    EXPECT_GE(before, int64_t(reported.size()));
    // At most the one insert in flight at each kill went in unreported.
    EXPECT_LE(before, int64_t(reported.size()) + kRounds);

    TDBModule m;
    for (int i : reported) {
        auto r = resultNo(i);
        ASSERT_TRUE(m.RecordExists(file, r->Nume)) << "reported result " << i << " missing";
        // Stored whole: its wave reads back.
        auto back = std::make_unique<ZEVWAVE>();
        ASSERT_TRUE(m.OpenQuery(file, m.KeyCondition(r->Nume))) << i;
        EXPECT_TRUE(m.GetRecord(*back)) << i;
        m.CloseQuery();
        EXPECT_EQ(back->Nume.WaveCnt, r->sampleCount()) << i;
    }
    // Storing everything again adds nothing.
    for (int i : reported) ASSERT_TRUE(m.InsertResult(file, *resultNo(i)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Data"), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT 1 FROM Data GROUP BY SpNo, Indx, Dttm "
                    "HAVING COUNT(*) > 1)"),
              0);
}
