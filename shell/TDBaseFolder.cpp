// TDBase: data folder maintenance, managed file kinds, file memos, disk space and the day of the
// result files.
#include <sys/statvfs.h>

#include <climits>
#include <cstring>
#include <fstream>

#include "platform/CommaText.h"
#include "platform/DateTime.h"
#include "platform/FileReplace.h"
#include "platform/Home.h"
#include "platform/ResultFileRelease.h"
#include "shell/TDBase.h"

namespace {

std::string homeFolder(const char* sub) {
    std::string f = home::dir().string();
    if (f.empty() || f.back() != '/') f += '/';
    return f + sub + "/";
}

}  // namespace

void TDBase::MaintainDataFolder() {
    const std::string pattern = DataFolder() + "*.mdb";
    bool deleted = false;
    if (Maintenance.Flg1) {
        double now = datetime::now();
        for (auto& e : FindFiles(pattern)) {
            if (e.Directory) continue;
            // Times count in days, so with a limit of 30 a file aged exactly 30 days stays and one
            // of 30.1 days goes.
            if (now > e.Time + Maintenance.SpecifiedDays) {
                std::error_code ec;
                // The pump lets go of a day file it keeps open before it goes.
                resultfiles::Release(DataFolder() + e.Name);
                std::filesystem::remove(DataFolder() + e.Name, ec);
                deleted = true;
            }
        }
    }
    // Lists the folder anew after the age rule and removes at most one file per call, the oldest,
    // even if the total stays above the limit. A single file is kept whatever its size.
    if (Maintenance.Flg2) {
        uint64_t sum = 0;
        int count = 0;
        const TSearchRec* oldest = nullptr;
        auto all = FindFiles(pattern);
        for (auto& e : all) {
            if (e.Directory) continue;
            ++count;
            sum += e.Size;
            if (!oldest || e.Time < oldest->Time) oldest = &e;
        }
        // With a limit of 2, files of 2,999,999 bytes give 2 and nothing goes; 3,000,000 bytes
        // give 3 and the oldest goes.
        uint64_t totalMB = sum / 1000000;  // MB of 1,000,000 bytes, cut to a whole number
        // Compared as signed numbers: a limit below 0 is below every total, 0 MB included.
        if (int64_t(Maintenance.TotalFileSize) < int64_t(totalMB) && oldest && count > 1) {
            std::error_code ec;
            resultfiles::Release(DataFolder() + oldest->Name);
            std::filesystem::remove(DataFolder() + oldest->Name, ec);
            deleted = true;
        }
    }
    if (deleted) CleanFileMemos(1);
}

// Mode 0 fills the table with the data folder as set at that moment; modes 1 (folder) and 2
// (extension) read what the last fill stored. kind is compared whole, so a sum of bits such as 3
// matches no row and gives an empty text.
std::string TDBase::FileKindText(int mode, int kind) {
    if (mode == 0) {
        fileKinds_ = {
            {1, DataFolder(), "mdb"},         {2, homeFolder("Program"), "zpg"},
            {4, homeFolder("Backup"), "zbk"}, {8, homeFolder("Tool"), "ztl"},
            {16, homeFolder("Tool"), "ztm"},  {32, homeFolder("Tool"), "zti"},
        };
        return "";
    }
    for (auto& k : fileKinds_) {
        if (k.bit != kind) continue;
        if (mode == 1) return k.folder;
        if (mode == 2) return k.extension;
    }
    return "";
}

void TDBase::CleanFileMemos(int kind) {
    std::string ext = FileKindText(2, kind);
    if (ext.empty()) return;
    std::filesystem::path memo = home::file("FileManage") / (ext + ".zls");
    std::vector<std::string> lines;
    {
        std::ifstream in(memo, std::ios::binary);
        if (!in) return;  // missing or unreadable: nothing to clean, nothing written
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        // A read that broke off holds only part of the lines, and saving those would lose the
        // rest.
        if (in.bad()) return;
    }
    bool changed = false;
    // Runs from the end so that an erase moves only lines already checked.
    for (size_t i = lines.size(); i-- > 0;) {
        std::string file = commatext::item(lines[i], 0);
        std::string text = commatext::item(lines[i], 1);
        std::error_code ec;
        if (text.empty() || file.empty() || !std::filesystem::exists(file, ec)) {
            lines.erase(lines.begin() + long(i));
            changed = true;
        }
    }
    if (!changed) return;
    filereplace::ReplaceFileLines(memo, lines);  // a failed save is ignored
}

bool TDBase::GetDiskSpace(const std::string& path, int32_t* total, int32_t* free) const {
    // The file system of the path, or of its nearest existing parent folder.
    std::filesystem::path p =
        path.empty() ? std::filesystem::path(".") : std::filesystem::path(path);
    struct statvfs st;
    // Climbs one level per failure, from /a/b/c to /a/b and on; the root is its own parent, which
    // ends the loop. On false the outputs stay untouched.
    while (::statvfs(p.c_str(), &st) != 0) {
        if (!p.has_parent_path() || p.parent_path() == p) return false;
        p = p.parent_path();
    }
    const uint64_t mb = 1048576;
    // MB here are 1,048,576 bytes; larger totals are held at 2147483647 instead of wrapping.
    auto clampMB = [&](uint64_t bytes) {
        return int32_t(std::min<uint64_t>(bytes / mb, INT32_MAX));
    };
    if (total) *total = clampMB(uint64_t(st.f_blocks) * st.f_frsize);
    if (free) *free = clampMB(uint64_t(st.f_bavail) * st.f_frsize);
    return true;
}

// Counts a result to the day before until the day turns at hour h. With h = 6, 05:50 is still
// yesterday; from 06:00 to 06:05 so is a result with the serial of the previous call, until a new
// serial sets newDayFlag_ and the rest of that window stays on today. The answer depends on
// earlier calls, so results must come in order.
double TDBase::ResultFileDate(double time, const ZEVNUME& rec) {
    double result = time;
    std::string serial(rec.SerialNo, strnlen(rec.SerialNo, sizeof rec.SerialNo));
    if (FolderSetting.FileUpdateCheck) {
        datetime::Parts p = datetime::decode(time);
        int h = FolderSetting.FileUpdateTime;
        if (p.hour < h) {
            result = time - 1;
            newDayFlag_ = false;
        } else if (p.hour == h && p.minute <= 5) {
            if (!newDayFlag_) {
                if (serial == rememberedSerial_)
                    result = time - 1;
                else
                    newDayFlag_ = true;
            }
        } else {
            newDayFlag_ = false;
        }
    }
    rememberedSerial_ = serial;
    return result;
}
