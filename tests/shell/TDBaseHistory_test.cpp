#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "shell/TDBase.h"
#include "support/RunUnprivileged.h"
#include "support/TempHome.h"

namespace {

void writeLines(const std::filesystem::path& p, int count) {
    std::ofstream out(p, std::ios::binary);
    for (int i = 1; i <= count; ++i) out << "\"old\",\"line " << i << "\",\"01\",\"x\"\r\n";
}

std::vector<std::string> history() {
    std::vector<std::string> lines;
    TDBase::ReadOperationHistory(lines);
    return lines;
}

}  // namespace

TEST(TDBaseHistory, KeepsTheNewest500Lines) {
    struct Case {
        int before;
        int after;
        const char* firstKept;  // the oldest line left
    } cases[] = {
        {0, 1, nullptr},
        {499, 500, "line 1\""},
        {500, 500, "line 2\""},
        {520, 500, "line 22\""},  // a hand-edited file is cut to its last 499 lines
    };
    for (auto& c : cases) {
        TempHome home;
        if (c.before) writeLines(home.file("OperationHistory.txt"), c.before);
        auto db = std::make_unique<TDBase>();
        db->AddOperationHistory("Program", 3, "WOH_TRANSMIT");
        auto lines = history();
        ASSERT_EQ(int(lines.size()), c.after) << c.before;
        EXPECT_NE(lines.back().find("\"Program\",\"03\",\"WOH_TRANSMIT\""), std::string::npos);
        if (c.firstKept) {
            EXPECT_NE(lines.front().find(c.firstKept), std::string::npos) << c.before;
        }
    }
}

TEST(TDBaseHistory, LineFields) {
    TempHome home;
    {
        std::ofstream lang(home.file("Language.zls"), std::ios::binary);
        lang << "[Main]\r\nWOH_CLEAR=wrong section\r\n[dbase]\r\nWOH_CLEAR=Cleared\r\n"
                "woh_regist=lower case key\r\nWOH_TRANSMIT=\r\n";
    }
    auto db = std::make_unique<TDBase>();
    struct Case {
        int unit;
        const char* code;
        const char* tail;
    } cases[] = {
        {0, "WOH_CLEAR", "\"--\",\"Cleared\""},
        {3, "WOH_TRANSMIT", "\"03\",\"WOH_TRANSMIT\""},  // empty text gives the code
        {255, "WOH_REGIST", "\"255\",\"WOH_REGIST\""},   // keys match exactly
    };
    for (auto& c : cases) db->AddOperationHistory("Tool \"A\"\nline", c.unit, c.code);
    auto lines = history();
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const std::string& l = lines[i];
        std::string tail = cases[i].tail;
        ASSERT_GE(l.size(), tail.size());
        EXPECT_EQ(l.substr(l.size() - tail.size()), tail);
        // "yyyy/mm/dd hh:nn:ss", then the caption on one line with its quotes doubled.
        ASSERT_GE(l.size(), 22u);
        EXPECT_EQ(l[0], '"');
        EXPECT_EQ(l[5], '/');
        EXPECT_EQ(l[11], ' ');
        EXPECT_EQ(l[14], ':');
        EXPECT_NE(l.find("\",\"Tool \"\"A\"\" line\",\""), std::string::npos) << l;
    }
    std::ifstream raw(home.file("OperationHistory.txt"), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(raw)), {});
    EXPECT_EQ(all.substr(all.size() - 2), "\r\n");
}

TEST(TDBaseHistory, SwitchedOffNeitherReadsNorWrites) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    db->OperationHistoryOn = false;
    db->AddOperationHistory("Program", 1, "WOH_TRANSMIT");
    EXPECT_FALSE(std::filesystem::exists(home.file("OperationHistory.txt")));
}

TEST(TDBaseHistory, UnreadableHistoryIsKept) {
    TempHome home;
    writeLines(home.file("OperationHistory.txt"), 10);
    auto before = std::filesystem::file_size(home.file("OperationHistory.txt"));
    ::chmod(home.file("OperationHistory.txt").c_str(), 0222);
    ASSERT_TRUE(runUnprivileged(home.path(), [] {
        auto db = std::make_unique<TDBase>();
        db->AddOperationHistory("Program", 1, "WOH_TRANSMIT");
    }));
    ::chmod(home.file("OperationHistory.txt").c_str(), 0644);
    EXPECT_EQ(std::filesystem::file_size(home.file("OperationHistory.txt")), before);
    EXPECT_EQ(history().size(), 10u);
}

// An operation on several units keeps its lines while its batch is open and writes them in one
// replace at its end: the file is not touched before, then holds the newest 500 lines with the
// units' lines last in their order. Batches nest; a store destroyed with a batch open writes
// what it kept.
TEST(TDBaseHistory, BatchWritesItsLinesInOneReplace) {
    TempHome home;
    const auto path = home.file("OperationHistory.txt");
    writeLines(path, 495);
    // The file is replaced whole (a new file renamed over it), so each write shows as a new
    // inode.
    auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    auto db = std::make_unique<TDBase>();
    DBase = db.get();
    const ino_t before = inode();
    {
        TDBase::OperationHistoryBatch outer;
        for (int u = 1; u <= 16; ++u) db->AddOperationHistory("Program", u, "WOH_TRANSMIT");
        {
            TDBase::OperationHistoryBatch inner;
            for (int u = 17; u <= 32; ++u) db->AddOperationHistory("Program", u, "WOH_TRANSMIT");
        }
        TDBase::FlushOperationHistory();
        EXPECT_EQ(inode(), before);  // the inner end writes nothing
        EXPECT_EQ(history().size(), 495u);
    }
    TDBase::FlushOperationHistory();
    EXPECT_NE(inode(), before);
    auto lines = history();
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_NE(lines.front().find("line 28\""), std::string::npos);
    for (int u = 1; u <= 32; ++u) {
        char tail[32];
        std::snprintf(tail, sizeof tail, "\"Program\",\"%02d\",\"WOH_TRANSMIT\"", u);
        EXPECT_NE(lines[size_t(500 - 32 + u - 1)].find(tail), std::string::npos) << u;
    }
    // A line outside any batch is written at once, as before.
    db->AddOperationHistory("Tool", 5, "WOH_TRANSMIT");
    EXPECT_NE(history().back().find("\"Tool\",\"05\""), std::string::npos);

    // Destroyed with a batch open: what it kept is written.
    db->BeginOperationHistory();
    db->AddOperationHistory("Backup", 7, "WOH_TRANSMIT");
    EXPECT_EQ(history().back().find("Backup"), std::string::npos);
    DBase = nullptr;
    db.reset();
    EXPECT_NE(history().back().find("\"Backup\",\"07\""), std::string::npos);
    EXPECT_EQ(history().size(), 500u);
}

namespace {

// A line as the store writes it: four quoted fields.
bool wholeLine(const std::string& l) {
    return l.size() > 8 && l.front() == '"' && l.back() == '"' &&
           std::count(l.begin(), l.end(), '"') == 8;
}

// The file as it is on the disk (no waiting for the writer).
std::vector<std::string> rawLines(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        EXPECT_TRUE(!l.empty() && l.back() == '\r') << l;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

}  // namespace

// Lines come from the window thread and from link threads at once, some in batches. Every line
// lands, each thread's in its order; the file keeps the newest 500 and is whole whenever a reader
// looks; a reader right after an operation sees its lines; the store's end writes everything.
TEST(TDBaseHistory, LinesFromSeveralThreadsLandInOrder) {
    TempHome home;
    const auto path = home.file("OperationHistory.txt");
    auto db = std::make_unique<TDBase>();
    constexpr int kThreads = 4, kLines = 180;  // 720 lines: the oldest are cut
    std::atomic<bool> writing{true};
    std::atomic<int> badReads{0}, reads{0};
    std::thread reader([&] {
        while (writing) {
            std::vector<std::string> lines;
            if (!TDBase::ReadOperationHistory(lines)) continue;
            ++reads;
            if (lines.size() > 500) ++badReads;
            for (auto& l : lines)
                if (!wholeLine(l)) ++badReads;
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 1; i <= kLines; ++i) {
                char caption[32];
                std::snprintf(caption, sizeof caption, "T%d #%03d", t, i);
                if (t == 0 && i % 30 == 1) {
                    // An operation on several units: its lines (and those that other threads
                    // add meanwhile) are handed in together.
                    db->BeginOperationHistory();
                    for (int u = 1; u <= 3; ++u)
                        db->AddOperationHistory("Batch", u, "WOH_TRANSMIT");
                    db->EndOperationHistory();
                }
                db->AddOperationHistory(caption, t + 1, "WOH_TRANSMIT");
            }
        });
    }
    for (auto& t : threads) t.join();
    writing = false;
    reader.join();
    EXPECT_EQ(badReads, 0) << reads << " reads";
    // A reader right after an operation sees its lines, last and in order.
    {
        db->BeginOperationHistory();
        for (int u = 1; u <= 32; ++u) db->AddOperationHistory("Program", u, "WOH_TRANSMIT");
        db->EndOperationHistory();
        std::vector<std::string> lines;
        ASSERT_TRUE(TDBase::ReadOperationHistory(lines));
        ASSERT_EQ(lines.size(), 500u);
        for (int u = 1; u <= 32; ++u) {
            char tail[32];
            std::snprintf(tail, sizeof tail, "\"Program\",\"%02d\"", u);
            EXPECT_NE(lines[size_t(500 - 32 + u - 1)].find(tail), std::string::npos) << u;
        }
    }

    db.reset();  // the end writes every line handed in
    const std::vector<std::string> lines = rawLines(path);
    ASSERT_EQ(lines.size(), 500u);
    int last[kThreads] = {};
    int count[kThreads] = {};
    for (auto& l : lines) {
        ASSERT_TRUE(wholeLine(l)) << l;
        int t = 0, i = 0;
        const size_t at = l.find("\",\"T");
        if (at == std::string::npos) continue;  // a batch line
        ASSERT_EQ(std::sscanf(l.c_str() + at + 4, "%d #%d", &t, &i), 2) << l;
        ASSERT_TRUE(t >= 0 && t < kThreads) << l;
        // Each thread's lines follow one another (the oldest of them may have been cut).
        if (last[t] != 0) {
            EXPECT_EQ(i, last[t] + 1) << l;
        }
        last[t] = i;
        ++count[t];
    }
    // Of each thread, the newest lines are kept (a thread that finished early may have been cut
    // out whole).
    int kept = 0;
    for (int t = 0; t < kThreads; ++t) {
        if (count[t] > 0) {
            EXPECT_EQ(last[t], kLines) << t;
        }
        kept += count[t];
    }
    EXPECT_GT(kept, 0);
}

// A write that fails is reported and changes nothing on the disk: a folder where the file
// should be, a home folder that cannot be written to. Later lines land once it can be written.
TEST(TDBaseHistory, FailedWriteIsReportedAndKeepsTheFile) {
    {
        TempHome home;
        const auto path = home.file("OperationHistory.txt");
        std::filesystem::create_directory(path);
        auto db = std::make_unique<TDBase>();
        EXPECT_EQ(db->TakeOperationHistoryFault(), "");
        db->AddOperationHistory("Program", 1, "WOH_TRANSMIT");
        const std::string fault = db->TakeOperationHistoryFault();
        EXPECT_NE(fault.find("OperationHistory.txt"), std::string::npos) << fault;
        EXPECT_EQ(db->TakeOperationHistoryFault(), "");  // reported once
        EXPECT_TRUE(std::filesystem::is_directory(path));
        std::filesystem::remove(path);
        db->AddOperationHistory("Program", 2, "WOH_TRANSMIT");
        auto lines = history();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("\"02\""), std::string::npos);
        EXPECT_EQ(db->TakeOperationHistoryFault(), "");
    }
    {
        TempHome home;
        const auto path = home.file("OperationHistory.txt");
        writeLines(path, 10);
        std::ifstream in(path, std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(in)), {});
        auto db = std::make_unique<TDBase>();
        ::chmod(home.path().c_str(), 0555);
        const auto elsewhere = std::filesystem::temp_directory_path() /
                               ("ostelin-history-child-" + std::to_string(::getpid()));
        std::filesystem::create_directories(elsewhere);
        const pid_t parent = ::getpid();
        // The child (or this process when not root) checks; a child says no by its exit code.
        auto check = [&](bool ok, const char* what) {
            if (ok) return;
            if (::getpid() != parent) ::_exit(3);
            ADD_FAILURE() << what;
        };
        EXPECT_TRUE(runUnprivileged(elsewhere, [&] {
            db->AddOperationHistory("Program", 1, "WOH_TRANSMIT");
            check(!db->TakeOperationHistoryFault().empty(), "no fault reported");
            std::ifstream again(path, std::ios::binary);
            check(std::string((std::istreambuf_iterator<char>(again)), {}) == before,
                  "the file changed");
        }));
        ::chmod(home.path().c_str(), 0755);
        std::filesystem::remove_all(elsewhere);
        db->AddOperationHistory("Program", 2, "WOH_TRANSMIT");
        auto lines = history();
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_NE(lines.back().find("\"02\""), std::string::npos);
    }
}

// Lines go to the history of the home folder they were added in: a change of home folder first
// writes what was handed in, and later lines go to the new folder's history.
TEST(TDBaseHistory, HomeChangeWritesTheLinesHandedInFirst) {
    auto first = std::make_unique<TempHome>();
    const auto firstFile = first->file("OperationHistory.txt");
    auto db = std::make_unique<TDBase>();
    db->BeginOperationHistory();
    for (int u = 1; u <= 32; ++u) db->AddOperationHistory("Program", u, "WOH_TRANSMIT");
    db->EndOperationHistory();
    TempHome second;  // the home folder changes
    EXPECT_EQ(rawLines(firstFile).size(), 32u);
    db->AddOperationHistory("Tool", 1, "WOH_TRANSMIT");
    db.reset();
    EXPECT_EQ(rawLines(firstFile).size(), 32u);
    const auto lines = rawLines(second.file("OperationHistory.txt"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"Tool\",\"01\""), std::string::npos);
}
