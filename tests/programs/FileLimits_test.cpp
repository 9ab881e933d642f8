// Readers refuse a file far larger than any valid file of its kind before reading it, and
// still read a valid file. The large files are sparse: their size costs no disk.
#include "platform/FileLimits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/IniFile.h"
#include "programs/TProgramEditor.h"
#include "shell/TDBase.h"
#include "shell/TFiles.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {
// A file that starts with text and is then grown (sparse) to size bytes.
void Grown(const fs::path& p, const std::string& text, uint64_t size) {
    std::ofstream(p, std::ios::binary) << text;
    fs::resize_file(p, size);
}
}  // namespace

TEST(FileLimits, OversizedFilesAreRefusedBeforeReading) {
    TempHome home;
    auto db = std::make_unique<TDBase>();
    struct Case {
        const char* name;
        uint64_t limit;
        std::function<bool(const fs::path&)> reads;  // true when the reader accepted the file
    };
    const Case cases[] = {
        {"x.zpg", filelimits::ProgramFile,
         [&](const fs::path& p) {
             TProgramEditor e;
             return e.ReadProgramFile(p, *db);
         }},
        {"lines.txt", filelimits::SettingsFile,
         [](const fs::path& p) {
             std::vector<std::string> lines;
             return TFiles::ReadTextLines(p, lines) && !lines.empty();
         }},
        {"s.zin", filelimits::SettingsFile,
         [](const fs::path& p) {
             IniFile ini(p);
             return !ini.unreadable() && ini.readString("System", "A", "") == "1";
         }},
    };
    const std::string program = std::string(TProgramEditor::FileHeader) + "\r\nTOOL\r\n1,1\r\n";
    for (const Case& c : cases) {
        const fs::path p = home.file(c.name);
        const std::string text = std::string(c.name) == "x.zpg"   ? program
                                 : std::string(c.name) == "s.zin" ? "[System]\r\nA=1\r\n"
                                                                  : "a line\r\n";
        Grown(p, text, text.size());
        EXPECT_TRUE(c.reads(p)) << c.name << ": a valid file is read";
        Grown(p, text, c.limit + 1);
        EXPECT_FALSE(c.reads(p)) << c.name << ": one byte over the limit";
    }
}
