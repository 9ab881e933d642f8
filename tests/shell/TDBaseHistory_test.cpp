#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>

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
        EXPECT_EQ(inode(), before);  // the inner end writes nothing
        EXPECT_EQ(history().size(), 495u);
    }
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
