// TDBase: the main settings file Ostelin.zin, FolderSetting.zin and ReceiveSetting.zdt.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "link/TRouting.h"
#include "link/TWinComms.h"
#include "platform/CommaText.h"
#include "platform/FileReplace.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/TUtils.h"
#include "shell/TValueFormat.h"

namespace {

const char* const kMain = "Ostelin.zin";
const char* const kFolder = "FolderSetting.zin";
const char* const kReceive = "ReceiveSetting.zdt";

// Ties a [Forms] key to the TDBase string it fills through a pointer to member. Load and save walk
// the same table, so a new format needs one row here and no change in either branch.
struct FormatKey {
    const char* key;
    std::string TDBase::*member;
    const char* def;
};
// CheckFormat hands the default back without testing it, so each default must itself be a format
// that TValueFormat accepts.
const FormatKey kFormats[] = {
    {"SpeedFormat", &TDBase::SpeedFormat, "%1.0f"},
    {"TorqueFormat", &TDBase::TorqueFormat, "%1.2f"},
    {"AngleFormat", &TDBase::AngleFormat, "%1.1f"},
    {"TimeFormat", &TDBase::TimeFormat, "%1.2f"},
    {"TrSFormat", &TDBase::TrSFormat, "%1.2f"},
    {"TrFFormat", &TDBase::TrFFormat, "%1.2f"},
    {"TrPFormat", &TDBase::TrPFormat, "%1.2f"},
    {"LimFormat", &TDBase::LimFormat, "%1.2f"},
};

// The same scheme for the whole numbers of [Maintenance]. The member pointer is typed int32_t, so
// a field of another type cannot be listed in this table.
struct MaintenanceKey {
    const char* key;
    int32_t MaintenanceSettings::*member;
    int def;
};
// The defaults count for keys absent from the file: without a SpecifiedDays line the value is 100,
// not the 0 left by the memset in MainSettings.
const MaintenanceKey kMaintenance[] = {
    {"AtStart", &MaintenanceSettings::AtStart, 0},
    {"RegularTime", &MaintenanceSettings::RegularTime, 0},
    {"Flg1", &MaintenanceSettings::Flg1, 0},
    {"Flg2", &MaintenanceSettings::Flg2, 0},
    {"SpecifiedDays", &MaintenanceSettings::SpecifiedDays, 100},
    {"TotalFileSize", &MaintenanceSettings::TotalFileSize, 10000},
    {"OptimizationStarting", &MaintenanceSettings::OptimizationStarting, 0},
    {"OptimizationFileType", &MaintenanceSettings::OptimizationFileType, 1},
};

const char* const kCsv = "CSV save";

// Builds the key of one unit: "No%2.2d" with 7 gives "No07", and "%2.2d" gives "07". The text in
// form is used as a printf format, so it must hold exactly one int conversion. The result is cut
// at 15 characters.
std::string unitKey(const char* form, int u) {
    char b[16];
    std::snprintf(b, sizeof b, form, u);
    return b;
}

// Reads one text into a fixed field of n bytes (at most n - 1 characters kept).
void readField(IniFile& ini, const char* section, const std::string& key, const std::string& def,
               char* field, int n) {
    TUtils::CopyText(field, ini.readString(section, key, def).c_str(), n - 1);
}

// Host routes of the units: each unit whose adapter is present gets a host route, through
// that adapter, to the address its frames actually go to (the group index included); the
// address is computed here, never taken from the text in the file. Adapters that are missing
// and failing route operations are skipped; communication works without routes.
class Routes {
public:
    // Deletes (add false) or adds (add true) the host route of one unit's Communication line.
    void apply(int unit, int group, const std::string& line, bool add) {
        // Items count from 0, so item 2 is the third part of a line written as channel, address,
        // adapter. A unit without a line or without an adapter name yields an empty text and gets
        // no route operation.
        std::string adapter = commatext::item(line, 2);
        if (adapter.empty()) return;
        if (add)
            routing_.AddUnitRoute(unit, group, adapter.c_str());
        else
            routing_.DeleteUnitRoute(unit, group, adapter.c_str());
    }

private:
    TRouting routing_;
};

}  // namespace

// ---------------------------------------------------------------- display formats

std::string TDBase::CheckFormat(const std::string& format, const std::string& def) {
    // MainSettings compares the result with the text it passed in to learn whether the default
    // took its place, so a usable format must come back unchanged.
    return TValueFormat::Valid(format) ? format : def;
}

std::string TDBase::FormatValue(const std::string& format, double value) {
    return TValueFormat(format).Text(value);
}

// ---------------------------------------------------------------- main settings

void TDBase::MainSettings(int mode) {
    // Mode 0 loads everything from the file into the members, mode 1 writes the members back. The
    // keys and sections of the two branches have to match, or a saved value would not be found at
    // the next load.
    IniFile ini(home::file(kMain));
    if (mode == 0) {
        // Both levels start from the one stored value. The save branch has no line for this key,
        // so a UserLevel changed while running is not written by this method.
        UserLevel = StartUserLevel = ini.readInteger("System", "UserLevel", 0);
        OperationHistoryOn = ini.readBool("System", "OperationHistory", true);
        // Clears the whole struct first, so a field without a row in kMaintenance is zero after a
        // load rather than left from before.
        std::memset(&Maintenance, 0, sizeof Maintenance);
        for (auto& k : kMaintenance)
            Maintenance.*k.member = ini.readInteger("Maintenance", k.key, k.def);
        // A rejected text is reported in SettingProblems with the key and the default taken
        // instead. The member then holds the default, and since saving writes the members, the
        // next save puts the default in the file in place of the rejected text.
        for (auto& k : kFormats) {
            const std::string text = ini.readString("Forms", k.key, k.def);
            this->*k.member = CheckFormat(text, k.def);
            if (this->*k.member != text)
                SettingProblems.push_back(std::string(kMain) + " [Forms] " + k.key + "=" + text +
                                          ": not a usable display format; " + k.def +
                                          " is used");
        }

        // Zeroes the fixed text fields too, so no remains of an earlier, longer name stay behind
        // the end of a shorter one.
        std::memset(&CsvSetting, 0, sizeof CsvSetting);
        CsvSettings& c = CsvSetting;
        c.Numerical = ini.readInteger(kCsv, "Numerical", 0);
        c.Wave = ini.readInteger(kCsv, "Wave", 0);
        readField(ini, kCsv, "WaveCSVFileName", "WAV_[YEAR]-[MON]-[DAY]_[SPNO]_[IDX].csv",
                  c.WaveCSVFileName, sizeof c.WaveCSVFileName);
        c.SampleCSV_Use = ini.readInteger(kCsv, "SampleCSV_Use", 0);
        c.SampleCSV_ZeroSuppress = ini.readInteger(kCsv, "SampleCSV_ZeroSuppress", 0);
        c.SampleCSV_AbsoluteValue = ini.readInteger(kCsv, "SampleCSV_AbsoluteValue", 0);
        const char* titles[2] = {"Torque", "Angle"};
        // Index 0 describes the first column and index 1 the second: Torque with data 0, 3
        // decimals and seconds 2, then Angle with data 1, 2 decimals and seconds 1.
        const int data[2] = {0, 1}, decimals[2] = {3, 2}, seconds[2] = {2, 1};
        for (int i = 0; i < 2; ++i) {
            // The array counts from 0 but the keys from 1, so Sample[0] belongs to
            // SampleCSV_Title1, SampleCSV_Data1 and so on.
            std::string n = std::to_string(i + 1);
            readField(ini, kCsv, "SampleCSV_Title" + n, titles[i], c.Sample[i].Title,
                      sizeof c.Sample[i].Title);
            c.Sample[i].Data = ini.readInteger(kCsv, "SampleCSV_Data" + n, data[i]);
            c.Sample[i].Decimals = ini.readInteger(kCsv, "SampleCSV_Decimal" + n, decimals[i]);
            c.Sample[i].Seconds = ini.readInteger(kCsv, "SampleCSV_Second" + n, seconds[i]);
        }
        c.SampleCSV_TimeUnit = ini.readInteger(kCsv, "SampleCSV_TimeUnit", 0);
        // Default: sample.csv in the home folder (this system has no drive C: to put it on).
        readField(ini, kCsv, "SampleCSV_FileName", home::file("sample.csv").string(),
                  c.SampleCSV_FileName, sizeof c.SampleCSV_FileName);

        std::memset(WorkPositionNames, 0, sizeof WorkPositionNames);
        // Units run from 1 to 32 in the file and from 0 to 31 in the array: the name under No01
        // lands in WorkPositionNames[0].
        for (int u = 1; u <= 32; ++u)
            readField(ini, "WorkPositionName", unitKey("No%2.2d", u), "", WorkPositionNames[u - 1],
                      sizeof WorkPositionNames[0]);
        return;
    }
    // Modes other than 0 and 1 end here without a key being read or written.
    if (mode != 1) return;
    // A file that exists but could not be read is left alone (IniFile refuses the writes).
    ini.writeBool("System", "OperationHistory", OperationHistoryOn);
    for (auto& k : kMaintenance) ini.writeInteger("Maintenance", k.key, Maintenance.*k.member);
    for (auto& k : kFormats) ini.writeString("Forms", k.key, this->*k.member);
    const CsvSettings& c = CsvSetting;
    // Stops at the size of the field when it holds no terminator, so a field filled to its last
    // byte does not run on into the next member.
    auto text = [](const char* field, size_t n) { return std::string(field, strnlen(field, n)); };
    ini.writeInteger(kCsv, "Numerical", c.Numerical);
    ini.writeInteger(kCsv, "Wave", c.Wave);
    ini.writeString(kCsv, "WaveCSVFileName", text(c.WaveCSVFileName, sizeof c.WaveCSVFileName));
    ini.writeInteger(kCsv, "SampleCSV_Use", c.SampleCSV_Use);
    ini.writeInteger(kCsv, "SampleCSV_ZeroSuppress", c.SampleCSV_ZeroSuppress);
    ini.writeInteger(kCsv, "SampleCSV_AbsoluteValue", c.SampleCSV_AbsoluteValue);
    for (int i = 0; i < 2; ++i) {
        std::string n = std::to_string(i + 1);
        ini.writeString(kCsv, "SampleCSV_Title" + n,
                        text(c.Sample[i].Title, sizeof c.Sample[i].Title));
        ini.writeInteger(kCsv, "SampleCSV_Data" + n, c.Sample[i].Data);
        ini.writeInteger(kCsv, "SampleCSV_Decimal" + n, c.Sample[i].Decimals);
        ini.writeInteger(kCsv, "SampleCSV_Second" + n, c.Sample[i].Seconds);
    }
    ini.writeInteger(kCsv, "SampleCSV_TimeUnit", c.SampleCSV_TimeUnit);
    ini.writeString(kCsv, "SampleCSV_FileName",
                    text(c.SampleCSV_FileName, sizeof c.SampleCSV_FileName));
    for (int u = 1; u <= 32; ++u)
        ini.writeString("WorkPositionName", unitKey("No%2.2d", u),
                        text(WorkPositionNames[u - 1], sizeof WorkPositionNames[0]));
}

// ---------------------------------------------------------------- communication settings

void TDBase::CommunicationSettings(UnitCommEntry (&table)[32], int32_t& groupIndex, int mode) {
    // Both modes work in one order: take away the routes of the stored lines, load or save the
    // table, then add routes for the lines now in force. Even a plain load therefore renews the
    // routes. Other modes must leave before that, as they would otherwise touch the routes.
    if (mode != 0 && mode != 1) return;
    IniFile ini(home::file(kMain));
    Routes routes;
    // The group the existing routes were made with. It has to be read before the save overwrites
    // GroupIndex, because the deletion works out the addresses from it.
    const int oldGroup = ini.readInteger("Communication", "GroupIndex", 0);
    if (mode == 0) {
        // Resets whole entries, so members that the loop below does not fill hold their initial
        // values.
        for (auto& e : table) e = UnitCommEntry{};
        groupIndex = ini.readInteger("Communication", "GroupIndex", 0);
    }
    for (int u = 1; u <= 32; ++u) {
        std::string line = ini.readString("Communication", unitKey("%2.2d", u), "");
        // Uses the line still in the file, which names the old adapter. After the writes below
        // that name would be lost and the old route could no longer be addressed.
        routes.apply(u, oldGroup, line, false);
        if (mode == 0) {
            std::string channel = commatext::item(line, 0);
            char* end = nullptr;
            long v = std::strtol(channel.c_str(), &end, 10);
            // The whole item must be a number: "5" gives channel 5, while "5x" and an empty item
            // give 0.
            table[u - 1].Channel = (!channel.empty() && end && *end == '\0') ? int32_t(v) : 0;
            TUtils::CopyText(table[u - 1].Adapter, commatext::item(line, 2).c_str(),
                             sizeof table[u - 1].Adapter - 1);
        }
    }
    if (mode == 1) {
        int ip1 = 0, ip2 = 0, ip3 = 0;
        // Supplies the first three numbers of the address text. The unit number becomes the
        // fourth, so unit 7 gets an address ending in 7.
        TWinComms::ReadLanAddress(ip1, ip2, ip3, nullptr);
        for (int u = 1; u <= 32; ++u) {
            const UnitCommEntry& e = table[u - 1];
            std::string adapter(e.Adapter, strnlen(e.Adapter, sizeof e.Adapter));
            // Stays empty for a unit without an adapter, whose line then reads 0,"","" when its
            // channel is 0.
            char address[64] = "";
            if (!adapter.empty())
                std::snprintf(address, sizeof address, "%d.%d.%d.%d", ip1, ip2, ip3, u);
            // Puts the text in quotes and doubles the quotes inside it, so that a comma in an
            // adapter name does not start a new item: a"b becomes "a""b".
            auto quoted = [](const std::string& s) {
                std::string q = "\"";
                for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
                return q + "\"";
            };
            ini.writeString(
                "Communication", unitKey("%2.2d", u),
                std::to_string(e.Channel) + "," + quoted(address) + "," + quoted(adapter));
        }
        ini.writeInteger("Communication", "GroupIndex", groupIndex);
    }
    // A load puts the routes back under the group they had, a save uses the group just written.
    const int newGroup = mode == 0 ? oldGroup : groupIndex;
    // A loop of its own, so that all 32 units have been through the deletion before the first
    // route is added. The lines are read again from ini because a save has changed them since the
    // first loop.
    for (int u = 1; u <= 32; ++u)
        routes.apply(u, newGroup, ini.readString("Communication", unitKey("%2.2d", u), ""), true);
}

// ---------------------------------------------------------------- folder settings

bool TDBase::FolderSettings(FFOLDER& record, int mode) {
    // Mode 0 fills the record from the file, mode 1 writes it back, and other modes leave the
    // record as it is.
    IniFile ini(home::file(kFolder));
    if (mode == 0) {
        std::string def = home::dir().string();
        // Makes the default end in "/Data/" without a doubled slash. The test for empty comes
        // first because back() must not be called on an empty string.
        if (def.empty() || def.back() != '/') def += '/';
        def += "Data/";
        readField(ini, "Folder", "DataSave", def, record.DataSave, sizeof record.DataSave);
        record.WriteStepCheck = ini.readInteger("Folder", "WriteStepCheck", 0);
        record.WriteStopRemainderSize = ini.readInteger("Folder", "WriteStopRemainderSize", 0);
        record.FileUpdateCheck = ini.readInteger("Folder", "FileUpdateCheck", 0);
        record.FileUpdateTime = ini.readInteger("Folder", "FileUpdateTime", 0);
    } else if (mode == 1) {
        // Bounded by the size of the field, so a path that fills DataSave completely needs no
        // terminator.
        ini.writeString(
            "Folder", "DataSave",
            std::string(record.DataSave, strnlen(record.DataSave, sizeof record.DataSave)));
        ini.writeInteger("Folder", "WriteStepCheck", record.WriteStepCheck);
        ini.writeInteger("Folder", "WriteStopRemainderSize", record.WriteStopRemainderSize);
        ini.writeInteger("Folder", "FileUpdateCheck", record.FileUpdateCheck);
        ini.writeInteger("Folder", "FileUpdateTime", record.FileUpdateTime);
    }
    return true;
}

// ---------------------------------------------------------------- receive settings

bool TDBase::ReceiveSettings(int mode) {
    const auto path = home::file(kReceive);
    // The file is a bare block of 32 equal records without a header; unit u, counted from 0,
    // starts at byte u * Size.
    constexpr size_t kBytes = 32 * SpindleReceiveSetting::Size;
    if (mode == 0) {
        uint8_t bytes[kBytes];
        // A missing file or one of the wrong size leaves these zeros in place, and all 32 units
        // are then loaded from zeroed records.
        std::memset(bytes, 0, kBytes);
        bool unreadable = false;
        struct stat st;
        // Sorts out what may happen at the next save. A missing file or one of the wrong size may
        // be replaced; a file that is there but cannot be opened or read sets the flag that blocks
        // saving.
        if (::stat(path.c_str(), &st) == 0) {
            if (st.st_size == off_t(kBytes)) {
                if (!ReadWholeFile(path, bytes, kBytes)) unreadable = true;
            } else if (FILE* f = std::fopen(path.c_str(), "rb")) {
                std::fclose(f);  // readable, only of the wrong size: replaced at the next save
                SettingProblems.push_back(
                    std::string(kReceive) + ": " + std::to_string(st.st_size) + " bytes instead of " +
                    std::to_string(kBytes) +
                    "; every unit is off (not collected) until the receive settings are saved");
            } else {
                unreadable = true;
            }
        } else if (errno != ENOENT) {
            // Reached for instance when a folder on the path denies access. ENOENT alone counts as
            // a first start without settings.
            unreadable = true;
        }
        // Taken after the file work, so other users of the block wait just for the copy. The
        // settings and the unreadable flag change under the same lock and thus stay in step.
        std::lock_guard lock(receiveMutex_);
        for (int u = 0; u < 32; ++u)
            receiveBlock_[u].fromBytes(bytes + u * SpindleReceiveSetting::Size);
        receiveFileUnreadable_ = unreadable;
    } else if (mode == 1) {
        uint8_t bytes[kBytes];
        {
            // Takes a consistent copy under the lock and lets go before the slower file
            // replacement.
            std::lock_guard lock(receiveMutex_);
            // The flag comes from the last load, so another mode 0 call that can read the file
            // opens the way for saving again.
            if (receiveFileUnreadable_) return true;  // never replace a file we could not read
            for (int u = 0; u < 32; ++u)
                receiveBlock_[u].toBytes(bytes + u * SpindleReceiveSetting::Size);
        }
        // Replaced whole: a reader or a crash never meets half a block.
        filereplace::ReplaceFile(path,
                                 std::string_view(reinterpret_cast<const char*>(bytes), kBytes));
    }
    return true;
}
