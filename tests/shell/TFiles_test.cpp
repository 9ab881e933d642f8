/*
 * Checks the file helpers of TFiles against real files in a temporary home folder, and the text
 * copy helpers of TUtils against plain buffers. A test lays down bytes of a known pattern, calls
 * one helper and compares the result, the file size and what became of the caller's buffer. Output
 * buffers start with filler, so a value that was cleared can be told from one that was left alone.
 * The record cursor is the one helper here that keeps state between calls: it has to be opened
 * before it yields records. The append test also lowers a limit of the whole process and must put
 * it back.
 */
#include "shell/TFiles.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <vector>

#include "shell/TUtils.h"
#include "support/TempHome.h"

namespace {

// Byte i holds first + i, wrapping after 255, so with the default the value at offset k is k + 1
// and tells where a read began. The stream is a temporary, closed at the end of its statement, so
// the bytes are in the file on return. n = 0 leaves an empty file.
void writeBytes(const std::filesystem::path& p, size_t n, uint8_t first = 1) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(first + i);
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(n));
}

bool allZero(const std::vector<uint8_t>& b) {
    for (auto v : b)
        if (v) return false;
    return true;
}

}  // namespace

TEST(TFiles, ReadWholeFileBySize) {
    TempHome home;
    const size_t n = 16;
    struct Case {
        long fileSize;  // -1: no file
        bool ok;
    } cases[] = {{-1, false}, {0, false}, {15, false}, {16, true}, {17, true}};
    // The sizes lie on both sides of n = 16: one byte short fails like a missing or an empty file,
    // while 17 succeeds and delivers the first 16 bytes.
    for (auto& c : cases) {
        auto p = home.file("f.bin");
        // The cases share one path, so the file of the case before must go; otherwise size -1
        // would find one.
        std::filesystem::remove(p);
        if (c.fileSize >= 0) writeBytes(p, size_t(c.fileSize));
        // 0xEE is neither zero nor part of the pattern 1 to 16, so a failed read that left the
        // buffer alone would show up in allZero.
        std::vector<uint8_t> buf(n, 0xEE);
        EXPECT_EQ(TFiles::ReadWholeFile(p, buf.data(), n), c.ok) << c.fileSize;
        if (c.ok) {
            for (size_t i = 0; i < n; ++i) EXPECT_EQ(buf[i], uint8_t(1 + i));
        } else {
            EXPECT_TRUE(allZero(buf)) << "a failed read leaves zeros, size " << c.fileSize;
        }
    }
}

TEST(TFiles, WriteWholeFileReplaces) {
    TempHome home;
    auto p = home.file("w.bin");
    // The old content is longer than the new, so bytes left over from it would show as a size
    // above 3.
    writeBytes(p, 100);
    const char data[] = "abc";
    ASSERT_TRUE(TFiles::WriteWholeFile(p, data, 3));
    EXPECT_EQ(std::filesystem::file_size(p), 3u);
    // The parent folders do not exist and are not created for the caller; the write reports
    // failure.
    EXPECT_FALSE(TFiles::WriteWholeFile(home.file("no/such/dir.bin"), data, 3));
}

TEST(TFiles, WriteRecordCreatesAppendsAndKeepsContent) {
    TempHome home;
    auto p = home.file("r.bin");
    uint8_t a[4] = {1, 1, 1, 1}, b[4] = {2, 2, 2, 2}, c[4] = {3, 3, 3, 3};
    ASSERT_TRUE(TFiles::WriteRecord(p, a, 4, -1));  // missing file: created with one record
    EXPECT_EQ(std::filesystem::file_size(p), 4u);
    // Index -1 appends: the second record lands at offset 4, which the read of record 1 confirms
    // further down.
    ASSERT_TRUE(TFiles::WriteRecord(p, b, 4, -1));
    ASSERT_TRUE(TFiles::WriteRecord(p, c, 4, 0));  // overwrite record 0 only
    EXPECT_EQ(std::filesystem::file_size(p), 8u);
    uint8_t got[4];
    ASSERT_TRUE(TFiles::ReadRecord(p, got, 4, 0));
    EXPECT_EQ(0, std::memcmp(got, c, 4));
    ASSERT_TRUE(TFiles::ReadRecord(p, got, 4, 1));
    EXPECT_EQ(0, std::memcmp(got, b, 4));
    // A record beyond the end fails and leaves the buffer as it was.
    uint8_t keep[4] = {9, 9, 9, 9};
    EXPECT_FALSE(TFiles::ReadRecord(p, keep, 4, 2));
    EXPECT_EQ(keep[0], 9);
    EXPECT_FALSE(TFiles::ReadRecord(home.file("missing.bin"), keep, 4, 0));
    // A record written past the end extends the file.
    ASSERT_TRUE(TFiles::WriteRecord(p, a, 4, 3));
    // Record 3 of 4 bytes ends at 3 x 4 + 4 = 16. The file had two records, so record 2 is now a
    // gap that nobody wrote.
    EXPECT_EQ(std::filesystem::file_size(p), 16u);
}

TEST(TFiles, RecordCursor) {
    TempHome home;
    auto p = home.file("c.bin");
    // With the byte pattern, record 0 starts with 1 and record 1 with 11; the last 5 bytes are too
    // few for a third.
    writeBytes(p, 25);  // two whole records of 10 and a short one
    TFiles f;
    EXPECT_EQ(f.RecordCursor(p, TFiles::CursorNext, 10), nullptr) << "next before open";
    EXPECT_EQ(f.RecordCursor(home.file("none"), TFiles::CursorOpen, 10), nullptr);
    EXPECT_FALSE(f.CursorIsOpen());
    // The open is judged by CursorIsOpen, not by the returned pointer.
    f.RecordCursor(p, TFiles::CursorOpen, 10);
    ASSERT_TRUE(f.CursorIsOpen());
    // The size counts at the open; the 0 passed with CursorNext does not change it, as the step
    // from 1 to 11 shows.
    uint8_t* r = f.RecordCursor(p, TFiles::CursorNext, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0], 1);
    r = f.RecordCursor(p, TFiles::CursorNext, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0], 11);
    EXPECT_EQ(f.RecordCursor(p, TFiles::CursorNext, 0), nullptr) << "short record";
    // The count includes the attempt that met the short record: two delivered and one refused make
    // 3.
    EXPECT_EQ(f.RecordsRead(), 3);
    f.RecordCursor(p, TFiles::CursorClose, 0);
    EXPECT_FALSE(f.CursorIsOpen());
    EXPECT_EQ(f.RecordCursor(p, TFiles::CursorNext, 0), nullptr);
}

TEST(TUtils, CommaItemAndCopies) {
    // Items count from 0. A comma inside quotes does not divide, and the quotes are taken off; an
    // index past the last item gives an empty text.
    EXPECT_EQ(TUtils::CommaItem("1,\"a,b\",3", 1), "a,b");
    EXPECT_EQ(TUtils::CommaItem("1,\"a,b\",3", 3), "");
    EXPECT_EQ(TUtils::CommaItem("2,\"127.0.35.7\",\"Adapter A\"", 2), "Adapter A");

    // One byte more than the limit of 16: CopyText puts its terminator behind the 16 characters,
    // at dst[16], so a destination needs limit + 1 bytes.
    char dst[17];
    std::memset(dst, 'x', sizeof dst);
    EXPECT_EQ(TUtils::CopyText(dst, "ABCDEFGHIJKLMNOPQRST", 16), 16);
    EXPECT_EQ(std::string(dst), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(dst[16], '\0');
    EXPECT_EQ(TUtils::CopyText(dst, "ab", 16), 2);
    EXPECT_EQ(dst[2], '\0');
    // This byte held 'P' from the copy before, so a short text fills the rest of the field with
    // zeros and not just one terminator.
    EXPECT_EQ(dst[15], '\0');

    char field[16];
    std::memset(field, 'x', sizeof field);
    // The field size comes before the source length: 20 bytes offered, 16 taken.
    TUtils::CopyBytes(field, "ABCDEFGHIJKLMNOPQRST", 16, 20);
    EXPECT_EQ(std::string(field, 16), "ABCDEFGHIJKLMNOP");  // not terminated when full
    TUtils::CopyBytes(field, "abc", 16, 3);
    EXPECT_EQ(std::string(field, 4), std::string("abc\0", 4));
    EXPECT_EQ(field[15], '\0');
}

namespace {

std::string readText(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

// A record goes whole or not at all: a line left without its end is cut off before the next
// record, and a write that stops short (here at a file size limit) leaves the file as it was.
TEST(TFiles, AppendWholeNeverGluesOrTearsLines) {
    TempHome home;
    auto p = home.file("n.csv");
    ASSERT_TRUE(TFiles::AppendWhole(p, "a,1\r\n", "H\r\n"));
    ASSERT_TRUE(TFiles::AppendWhole(p, "b,2\r\n", "H\r\n"));
    EXPECT_EQ(readText(p), "H\r\na,1\r\nb,2\r\n");
    EXPECT_TRUE(TFiles::TailHasLine(p, "a,1"));
    // The match is on the whole line; the start of one is not enough.
    EXPECT_FALSE(TFiles::TailHasLine(p, "a,"));

    // A torn line (as a failure of another writer would leave it) never starts the next record.
    {
        // The inner block closes this stream, so the torn bytes are in the file before AppendWhole
        // looks at its end.
        std::ofstream f(p, std::ios::binary | std::ios::app);
        f << "c,3";
    }
    EXPECT_FALSE(TFiles::TailHasLine(p, "c,3"));
    ASSERT_TRUE(TFiles::AppendWhole(p, "d,4\r\n", "H\r\n"));
    EXPECT_EQ(readText(p), "H\r\na,1\r\nb,2\r\nd,4\r\n");
    // A file that is nothing but a torn line gets the header again.
    auto q = home.file("torn.csv");
    std::ofstream(q, std::ios::binary) << "xyz";
    ASSERT_TRUE(TFiles::AppendWhole(q, "e,5\r\n", "H\r\n"));
    EXPECT_EQ(readText(q), "H\r\ne,5\r\n");

    // A write that runs out of room part way is undone.
    const std::string before = readText(p);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which is
    // what the test needs to see.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Five bytes of room for a record of 33: the first part can be written and the rest cannot.
    // Lowering just the soft limit keeps the hard one, so the old value can be set again.
    small.rlim_cur = rlim_t(before.size() + 5);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int error = 0;
    const bool ok = TFiles::AppendWhole(p, "a long record that does not fit\r\n", "H\r\n", &error);
    // The limit and the handler belong to the whole process, so both are restored before the
    // checks; a check that reports a failure, or a later test, could otherwise hit the limit while
    // writing.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readText(p), before);
}

TEST(TFiles, ReadTextLines) {
    TempHome home;
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nc\r", {"a", "", "c"}},
    };
    // An empty file has no lines, a last line without a line break still counts, an empty line in
    // the middle is kept, and a lone "\r" at the end is dropped. The "stale" entry shows that the
    // list is replaced, not added to.
    for (auto& c : cases) {
        std::ofstream(home.file("t.txt"), std::ios::binary) << c.text;
        std::vector<std::string> lines{"stale"};
        EXPECT_TRUE(TFiles::ReadTextLines(home.file("t.txt"), lines)) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    std::vector<std::string> lines{"stale"};
    EXPECT_FALSE(TFiles::ReadTextLines(home.file("missing.txt"), lines));
    EXPECT_TRUE(lines.empty());
    lines = {"stale"};
    EXPECT_FALSE(TFiles::ReadTextLines(home.path(), lines));  // a folder
    EXPECT_TRUE(lines.empty());
}

TEST(TFiles, ReadExactFile) {
    TempHome home;
    // Unlike ReadWholeFile, a longer file is refused as well: 11 bytes fail where 10 are asked
    // for. On failure the vector ends up empty, losing the 1 it started with.
    for (long size : {-1L, 0L, 9L, 10L, 11L}) {
        auto p = home.file("f.bin");
        std::filesystem::remove(p);
        if (size >= 0) writeBytes(p, size_t(size));
        std::vector<uint8_t> data{1};
        EXPECT_EQ(TFiles::ReadExactFile(p, 10, data), size == 10) << size;
        EXPECT_EQ(data.size(), size == 10 ? 10u : 0u) << size;
        if (size == 10) {
            EXPECT_EQ(data[9], 10);
        }
    }
}
