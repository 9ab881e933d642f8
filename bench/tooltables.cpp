// Tool table look-up in a large tree (run on every tool type change) and program collation
// with the shipped check list (run on every program check). Prints median times and ratios
// against baselines measured in the same run: reading one known table, and loading the check
// list's lines alone.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/Home.h"
#include "shell/TDBase.h"
#include "shell/TFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 100;
constexpr int kTablesPerFolder = 10;
// An odd count leaves one middle sample, with 20 runs on either side of it.
constexpr int kRuns = 41;

// Folder and table number together make each name unique in the tree: folder 99, table 9 gives
// T099_09. main builds both the files and the names it looks up from here, so the two can't drift
// apart.
std::string tableName(int folder, int n) {
    char b[32];
    std::snprintf(b, sizeof b, "T%03d_%02d", folder, n);
    return b;
}

// A tool table of about fifty key lines, as a real one holds.
void writeTable(const fs::path& p, const std::string& type) {
    static const char* const keys[] = {
        "Full_scale",    "Gear_rate",     "CAL_voltage",  "CAL_alowance",     "ZERO_alowance",
        "Lead",          "Maxmum_stroke", "Offset_gear",  "CAL_mode",         "ZERO_mode",
        "Origin_mode",   "acc_time",      "TDKind",       "TrqInpMax",        "TrqCoef",
        "SpdInpMax",     "orgn_drct",     "orgn_spd_Q16", "creep_spd_Q16",    "kp_id_Q16",
        "ki_id_Q16",     "kp_iq_Q16",     "ki_iq_Q16",    "kp_omega_Q16",     "ki_omega_Q16",
        "stp_spd1_Q16",  "ki_pos_Q16",    "itg_pos_lmt",  "in_position",      "E_thrmal_snstv",
        "thrs_rgn_thrm", "thrs_pb_thrm",  "target",       "acc_rps_rate_Q16", "pos_itg_time",
    };
    // Binary mode keeps the line ends exactly as written. In text mode Windows would turn each
    // \r\n into \r\r\n.
    std::ofstream out(p, std::ios::binary);
    out << "; tool table " << type << "\r\n";
    out << "Tool_type_name      , " << type << "\r\n";
    out << "Motor_type_file     , Motor.txt\r\n";
    int i = 0;
    for (const char* k : keys) {
        std::string key = k;
        // Pads the key to 20 characters so that the commas line up. The max means a longer key
        // would be kept whole instead of being cut.
        key.resize(std::max<size_t>(key.size(), 20), ' ');
        // The counter goes up before it is used, so the values run from 1.25 for the first key to
        // 43.75 for the 35th and no two keys share one.
        out << key << ", " << (++i * 1.25) << "\r\n";
    }
}

// Times each call on its own and takes the median, so a few slow calls, such as a first one with
// cold caches, hardly move the result. f returns nothing here; callers collect success through a
// captured flag.
template <class F>
double medianMillis(F&& f) {
    std::vector<double> t;
    for (int r = 0; r < kRuns; ++r) {
        auto t0 = bench::Clock::now();
        f();
        t.push_back(bench::millisSince(t0));
    }
    return bench::median(t);
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / "ostelin-bench-tooltables";
    fs::remove_all(dir);
    home::set(dir);
    const fs::path folder = TDBase::ToolTableFolder();
    fs::create_directories(folder);
    {
        // The name matches the Motor_type_file line that writeTable puts in every table. The
        // enclosing block closes the stream, so the file is complete on disk before any table is
        // read.
        std::ofstream m(folder / "Motor.txt", std::ios::binary);
        m << "enc_base_reso       , 2048\r\nenc_magnify         , 4\r\n"
             "ratd_crnt_Q16       , 4.2\r\n";
    }
    for (int f = 0; f < kFolders; ++f) {
        char sub[16];
        std::snprintf(sub, sizeof sub, "S%03d", f);
        fs::create_directories(folder / sub);
        for (int n = 0; n < kTablesPerFolder; ++n)
            writeTable(folder / sub / (tableName(f, n) + ".tlst"), tableName(f, n));
    }
    // The two ends of the tree: T000_00 lies in S000 and T099_09 in S099, the first and last
    // folders by name.
    const std::string first = tableName(0, 0), last = tableName(kFolders - 1, kTablesPerFolder - 1);
    char lastFolder[16];
    std::snprintf(lastFolder, sizeof lastFolder, "S%03d", kFolders - 1);
    // Has to follow the naming of the loop above, here S099/T099_09.tlst, because the baseline
    // opens this path directly without any search.
    const fs::path lastPath = folder / lastFolder / (last + ".tlst");

    ToolRecord rec;
    bool ok = true;
    // The flag is combined with &=, so a single failure in any of the runs stays recorded to the
    // end.
    const double read = medianMillis([&] { ok &= TDBase::ReadToolTableFile(lastPath, rec); });
    const double findFirst = medianMillis([&] { ok &= TDBase::FindToolTableEntry(first, rec); });
    const double findLast = medianMillis([&] { ok &= TDBase::FindToolTableEntry(last, rec); });
    // The result is inverted because no table has this name: finding one would be the failure. The
    // search can't stop early on a match, which makes this the full walk.
    const double findNone = medianMillis([&] { ok &= !TDBase::FindToolTableEntry("None", rec); });
    std::printf("tool tables: %d tables in %d subfolders (median of %d runs)%s\n",
                kFolders * kTablesPerFolder, kFolders, kRuns, ok ? "" : "  (A LOOK-UP FAILED)");
    std::printf("  baseline ReadToolTableFile of a known path    %8.3f ms\n", read);
    std::printf("  FindToolTableEntry, first folder's table      %8.3f ms  (%5.1f x baseline)\n",
                findFirst, findFirst / read);
    std::printf(
        "  FindToolTableEntry, last folder's table       %8.3f ms  (%5.1f x baseline)"
        "  goal < 20 ms: %s\n",
        findLast, findLast / read, findLast < 20 ? "met" : "NOT MET");
    std::printf("  FindToolTableEntry, no such table (full walk) %8.3f ms  (%5.1f x baseline)\n",
                findNone, findNone / read);

    // Collation of two program images with the shipped program check list.
    const fs::path list = fs::path(OSTELIN_SHIPPED_DIR) / "ProgramCheck.zls";
    ProgramImage a, b;
    for (int s = 0; s < 32; ++s) {
        // Both images get the same values, speeds 100 to 131 among them, so the only differences
        // are the ones set on purpose below.
        a.steps[s].speed = b.steps[s].speed = 100.0f + float(s);
        a.steps[s].torque = b.steps[s].torque = 10.5f;
        a.steps[s].torqueCondition.letters = b.steps[s].torqueCondition.letters = 0x123;
    }
    std::strcpy(a.toolType, "NR-50");
    std::strcpy(b.toolType, "NR-50");
    // Step 5 now has a torque of 11.0 against 10.5 in the first image, and one limit value is set
    // in the second image only.
    b.steps[5].torque = 11.0f;
    b.limits[1].values[4] = 3.0f;
    std::vector<std::string> lines, text;
    bool listRead = true;
    const double load = medianMillis([&] { listRead &= TFiles::ReadTextLines(list, text); });
    const double collate = medianMillis([&] { TDBase::CollateByCheckList(list, a, lines, b); });
    // Has to be taken before the next measurement, which passes the same vector for the comparison
    // of equal images.
    const size_t differences = lines.size();
    // Passing one image on both sides gives the cost of going through the list when nothing
    // differs.
    const double same = medianMillis([&] { TDBase::CollateByCheckList(list, a, lines, a); });
    std::printf("program collation with ProgramCheck.zls (%zu lines, median of %d runs)%s\n",
                text.size(), kRuns, listRead ? "" : "  (LIST NOT READ)");
    std::printf("  baseline loading the list's lines             %8.3f ms\n", load);
    std::printf(
        "  two differing images (%zu difference lines)    %8.3f ms  (%5.1f x baseline)"
        "  goal < 1 ms: %s\n",
        differences, collate, collate / load, collate < 1 ? "met" : "NOT MET");
    std::printf("  two equal images                              %8.3f ms  (%5.1f x baseline)\n",
                same, same / load);
    fs::remove_all(dir);
    // Only a wrong look-up result or an unread check list makes the exit code 1. A missed time
    // goal is printed as NOT MET and leaves it at 0.
    return ok && listRead ? 0 : 1;
}
