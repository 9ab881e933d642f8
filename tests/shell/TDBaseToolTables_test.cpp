/*
 * Checks how tool tables and motor type files, both plain "key,value" text, are turned into a
 * ToolRecord of fixed layout. A table is read first and names a motor file in the same folder,
 * which then fills the motor block; without a readable motor file the read returns false, yet the
 * tool fields stay filled. The tests write these files below the tool table folder of a TempHome,
 * so that object must exist before a helper is called. Later tests reach the same reader through a
 * search of the folder tree and through an installable chooser.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <map>
#include <type_traits>

#include "shell/TDBase.h"
#include "shell/ToolTableKeys.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// Creates missing parent folders, so tests can name nested paths directly. Binary mode keeps the
// line ends exactly as the two bytes written here.
void writeText(const fs::path& p, const std::vector<std::string>& lines) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    for (auto& l : lines) out << l << "\r\n";
}

// "key" padded with blanks to 20 characters, then ",value".
std::string line(const std::string& key, const std::string& value) {
    std::string k = key;
    // The maximum keeps a key longer than 20 characters whole, since a plain resize would cut it.
    // "Gear_rate" has 9 characters and gets 11 blanks.
    k.resize(std::max<size_t>(k.size(), 20), ' ');
    return k + "," + value;
}

// Call this only while a TempHome is alive, as the tests write and delete freely below it.
fs::path folder() {
    return TDBase::ToolTableFolder();
}

// A motor type file "M.txt" in the tool table folder.
void writeMotor(std::vector<std::string> extra = {}) {
    // The defaults give 2048 x 4 = 8192 encoder pulses. Extra lines are added after them, and
    // since the later line wins, repeating a key there overrides its default.
    std::vector<std::string> lines = {line("enc_base_reso", "2048"), line("enc_magnify", "4"),
                                      line("ratd_crnt_Q16", "3.5")};
    lines.insert(lines.end(), extra.begin(), extra.end());
    writeText(folder() / "M.txt", lines);
}

// Reads a table of the given lines (plus the motor type file line).
bool readTable(const std::vector<std::string>& lines, ToolRecord& rec,
               const std::string& name = "T.tlst") {
    // Call writeMotor first: the appended line names M.txt, and the read returns false when that
    // file is absent.
    std::vector<std::string> all = lines;
    all.push_back(line("Motor_type_file", "M.txt"));
    writeText(folder() / name, all);
    return TDBase::ReadToolTableFile(folder() / name, rec);
}

// A raw view of the record, so that fields can be checked by offset and gaps between them can be
// checked too.
const uint8_t* bytes(const ToolRecord& r) {
    return reinterpret_cast<const uint8_t*>(&r);
}

// The range is half open: byte "from" is tested and byte "to" is not.
bool zeroRange(const ToolRecord& r, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (bytes(r)[i]) return false;
    return true;
}

}  // namespace

// The key tables against the record: every key lands on its own field, with that field's
// width, and the conversion fits the field's kind.
TEST(ToolTableKeys, MatchTheToolRecordFields) {
    // What the record itself says about a field, to be compared with what the key tables claim.
    struct Field {
        size_t offset, size;
        ToolTableConversion kind;  // Whole stands for any whole-number field
    };
    std::map<std::string, Field> fields;
// Offset, size and kind come from the compiler's view of the member, so a field that is moved or
// retyped without its key table fails the test. Key and member are separate arguments because they
// can differ, as in "Trq-Curnt_Gain", where a hyphen cannot be part of a C++ name.
#define FIELD(key, member)                                                                     \
    fields[key] = {offsetof(ToolRecord, member), sizeof(ToolRecord::member),                   \
                   std::is_same_v<decltype(ToolRecord::member), float>                         \
                       ? ToolTableConversion::Float                                            \
                   : std::is_array_v<decltype(ToolRecord::member)> ? ToolTableConversion::Name \
                                                                   : ToolTableConversion::Whole}
    FIELD("Full_scale", Full_scale);
    FIELD("Gear_rate", Gear_rate);
    FIELD("CAL_voltage", CAL_voltage);
    FIELD("CAL_alowance", CAL_alowance);
    FIELD("ZERO_alowance", ZERO_alowance);
    FIELD("Lead", Lead);
    FIELD("Maxmum_stroke", Maxmum_stroke);
    FIELD("Full_scale_out", Full_scale_out);
    FIELD("Offset_gear", Offset_gear);
    FIELD("CAL_mode", CAL_mode);
    FIELD("ZERO_mode", ZERO_mode);
    FIELD("Origin_mode", Origin_mode);
    FIELD("Motor_EEPROM_pos", Motor_EEPROM_pos);
    FIELD("acc_time", acc_time);
    FIELD("Tool_type_name", Tool_type_name);
    FIELD("Motor_type_name", Motor_type_name);
    FIELD("Model_number", Model_number);
    FIELD("Trq-Curnt_Gain", Trq_Curnt_Gain);
    FIELD("Trq-Curnt_Offset", Trq_Curnt_Offset);
    FIELD("TDKind", TDKind);
    FIELD("TrqInpMax", TrqInpMax);
    FIELD("TrqCoef", TrqCoef);
    FIELD("SpdInpMax", SpdInpMax);
    FIELD("orgn_drct", orgn_drct);
    FIELD("orgn_spd_Q16", orgn_spd_Q16);
    FIELD("creep_spd_Q16", creep_spd_Q16);
    FIELD("orgn_snsr_lgic", orgn_snsr_lgic);
    FIELD("target", target);
    FIELD("kp_id_Q16", kp_id_Q16);
    FIELD("ki_id_Q16", ki_id_Q16);
    FIELD("kp_iq_Q16", kp_iq_Q16);
    FIELD("ki_iq_Q16", ki_iq_Q16);
    FIELD("crnt_gain_dly", crnt_gain_dly);
    FIELD("spd_gain_dly", spd_gain_dly);
    FIELD("kp_omega_Q16", kp_omega_Q16);
    FIELD("ki_omega_Q16", ki_omega_Q16);
    FIELD("stp_spd1_Q16", stp_spd1_Q16);
    FIELD("stp_spd_rate_Q16", stp_spd_rate_Q16);
    FIELD("acc_rps_stp1_Q16", acc_rps_stp1_Q16);
    FIELD("acc_rps_rate_Q16", acc_rps_rate_Q16);
    FIELD("ki_pos_Q16", ki_pos_Q16);
    FIELD("pos_itg_time", pos_itg_time);
    FIELD("itg_pos_lmt", itg_pos_lmt);
    FIELD("in_position", in_position);
    FIELD("E_thrmal_snstv", E_thrmal_snstv);
    FIELD("thrs_rgn_thrm", thrs_rgn_thrm);
    FIELD("thrs_pb_thrm", thrs_pb_thrm);
    FIELD("SoftServoOffTime", SoftServoOffTime);
    // A second key for a field listed above. The motor file uses this name and the tool table uses
    // Motor_EEPROM_pos.
    FIELD("EEPROM_position", Motor_EEPROM_pos);
    FIELD("Encoder_type", Encoder_type);
    FIELD("mag_pole_N", mag_pole_N);
    FIELD("enc_offset", enc_offset);
    FIELD("ratd_crnt_Q16", ratd_crnt_Q16);
    FIELD("max_ratd_crnt_Q16", max_ratd_crnt_Q16);
    FIELD("max_spd_Q16", max_spd_Q16);
    FIELD("Ke_Q16", Ke_Q16);
    FIELD("La_Q16", La_Q16);
    FIELD("enc_base_reso", enc_base_reso);
    FIELD("enc_magnify", enc_magnify);
    FIELD("spd_Imax_Q16_if", spd_Imax_Q16_if);
    FIELD("i_Smax_Q16_if", i_Smax_Q16_if);
#undef FIELD
    // Bytes no table or motor file fills.
    const std::pair<size_t, size_t> untouched[] = {{20, 22},   {92, 98},   {108, 164}, {166, 168},
                                                   {180, 196}, {246, 248}, {264, 280}, {286, 288}};
    // Counts entries over both tables. A key listed twice raises the count above the number of
    // fields, and one left out lowers it.
    size_t keys = 0;
    for (auto table : {ToolTableKeys(), MotorTypeKeys()}) {
        for (const ToolTableKey& k : table) {
            ++keys;
            const std::string name(k.key);
            // This must come before the lookup below, because operator[] on a map would quietly
            // add an unknown name.
            ASSERT_TRUE(fields.count(name)) << name;
            const Field& f = fields[name];
            EXPECT_EQ(k.offset, f.offset) << name;
            EXPECT_EQ(k.width, f.size) << name;
            // Hundredths are stored as whole numbers, so for the comparison with the field's type
            // they count as Whole.
            const ToolTableConversion kind = k.conversion == ToolTableConversion::Hundredths
                                                 ? ToolTableConversion::Whole
                                                 : k.conversion;
            EXPECT_EQ(kind, f.kind) << name;
            // An entry passes if it ends at or before the gap or starts at or after its end. For
            // the gap 20 to 22, a field of bytes 18 and 19 is fine, while one starting at 21 is
            // not.
            for (auto [from, to] : untouched)
                EXPECT_TRUE(k.offset + k.width <= from || k.offset >= to) << name;
        }
    }
    EXPECT_EQ(keys, fields.size());
    // The motor block starts at byte 280. EEPROM_position is excepted because it writes the field
    // shared with the tool table.
    for (const ToolTableKey& k : MotorTypeKeys())
        if (k.key != "EEPROM_position") {
            EXPECT_GE(k.offset, 280) << k.key;
        }
}

TEST(ToolTables, LineRulesAndConversions) {
    TempHome home;
    writeMotor();
    // Offset and width locate the field in ToolRecord, and expected holds its unsigned bits. 70000
    // leaves 70000 - 65536 = 4464 in 16 bits, and -1.5 in hundredths is -150, stored as 65386. The
    // two hundredths cases mark the rounding: 1.235 gives 123, so it is not half up on the decimal
    // text, and 1.239999 gives 124, so it is not cut off either.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        size_t offset;
        int width;
        int64_t expected;  // the field's bits (floats: value x 1000)
        bool isFloat;
    } cases[] = {
        {"13 characters are skipped", {"Gear_rate,2.5"}, 4, 4, 0, true},
        {"padded to 20 characters", {"Gear_rate,          2.5"}, 4, 4, 2500, true},
        {"blanks before the comma", {"Gear_rate           ,2.5"}, 4, 4, 2500, true},
        {"19 characters are skipped", {"Gear_rate,      2.5"}, 4, 4, 0, true},
        {"comment", {";Gear_rate,         2.5"}, 4, 4, 0, true},
        {"the later line wins",
         {line("Gear_rate", "2.5"), line("Gear_rate", "3.25")},
         4,
         4,
         3250,
         true},
        {"not a number", {line("Gear_rate", "2.5x")}, 4, 4, 0, true},
        {"a comma ends the value", {line("Gear_rate", "2,5")}, 4, 4, 2000, true},
        {"exponent", {line("TrqInpMax", "1.5e1")}, 100, 4, 15000, true},
        {"beyond float range", {line("TrqInpMax", "1e39")}, 100, 4, 0, true},
        {"keys match with case", {line("gear_rate", "2.5")}, 4, 4, 0, true},
        {"hundredths 1.235", {line("CAL_voltage", "1.235")}, 8, 2, 123, false},
        {"hundredths 1.239999", {line("CAL_voltage", "1.239999")}, 8, 2, 124, false},
        {"hundredths -1.5", {line("CAL_voltage", "-1.5")}, 8, 2, uint16_t(-150), false},
        {"hundredths not a number", {line("TrqCoef", "one")}, 104, 2, 0, false},
        {"whole", {line("CAL_alowance", "70")}, 10, 2, 70, false},
        {"whole keeps the low bits", {line("CAL_alowance", "70000")}, 10, 2, 70000 & 0xFFFF, false},
        {"whole negative", {line("orgn_drct", "-1")}, 164, 2, 0xFFFF, false},
        {"whole not a number", {line("CAL_alowance", "7.5")}, 10, 2, 0, false},
        {"whole 32 bits", {line("itg_pos_lmt", "-100000")}, 248, 4, uint32_t(-100000), false},
    };
    for (auto& c : cases) {
        ToolRecord rec;
        // A skipped line or an unusable value does not make the read fail; the field just stays
        // zero.
        EXPECT_TRUE(readTable(c.lines, rec)) << c.what;
        const uint8_t* p = bytes(rec) + c.offset;
        if (c.isFloat) {
            float v;
            // Copying the bytes avoids reading a float through a byte pointer, which the language
            // does not allow. The value is then compared in thousandths, so 3.25 becomes 3250.
            std::memcpy(&v, p, 4);
            EXPECT_EQ(int64_t(std::lround(v * 1000)), c.expected) << c.what;
        } else {
            // Bytes are joined with the lowest first and without a sign, so a stored -1 appears as
            // 0xFFFF. The top byte is widened to unsigned before the shift, because a set high bit
            // would not fit a signed int.
            int64_t v =
                c.width == 2
                    ? int64_t(p[0] | p[1] << 8)
                    : int64_t(uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24));
            EXPECT_EQ(v, c.expected) << c.what;
        }
    }
}

TEST(ToolTables, NamesAreCutTo16Bytes) {
    TempHome home;
    writeMotor();
    // A name may fill its 16 bytes completely and then has no closing zero. The accented letter
    // takes two bytes: after 15 letters it would need byte 17 and is dropped whole, after 14 it
    // just fits. Surrounding quotes are removed.
    struct Case {
        const char* value;
        const char* stored;  // 16 bytes, zero-filled
    } cases[] = {
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOP"},
        {"\"NR 50\"", "NR 50"},
        {"ABCDEFGHIJKLMNO\xC3\xA9", "ABCDEFGHIJKLMNO"},  // a character is never cut in two
        {"ABCDEFGHIJKLMN\xC3\xA9", "ABCDEFGHIJKLMN\xC3\xA9"},
    };
    for (auto& c : cases) {
        ToolRecord rec;
        // Puts rubbish into the neighbouring field, so the check on its first byte proves that the
        // read cleared it.
        std::memset(rec.Motor_type_name, 'x', 16);
        ASSERT_TRUE(readTable({line("Tool_type_name", c.value)}, rec)) << c.value;
        char expected[16] = {};
        std::memcpy(expected, c.stored, std::strlen(c.stored));
        // All 16 bytes are compared, since a string comparison could run past a full name and
        // would ignore what follows a short one.
        EXPECT_EQ(std::memcmp(rec.Tool_type_name, expected, 16), 0) << c.value;
        EXPECT_EQ(rec.Motor_type_name[0], 0) << c.value;  // the next field is its own
    }
}

TEST(ToolTables, MotorTypeFileFillsTheMotorBlock) {
    TempHome home;
    // Both files give an EEPROM position and a full scale. The position 7 must beat the table's 3,
    // while Full_scale is honoured only in the table.
    writeMotor({line("EEPROM_position", "7"), line("Full_scale", "9.5")});
    ToolRecord rec;
    ASSERT_TRUE(readTable({line("Motor_EEPROM_pos", "3"), line("Full_scale", "12.5")}, rec));
    EXPECT_EQ(rec.enc_base_reso, 2048);
    EXPECT_EQ(rec.enc_magnify, 4);
    EXPECT_EQ(rec.Encoder_Pulse, 8192);
    EXPECT_FLOAT_EQ(rec.ratd_crnt_Q16, 3.5f);
    EXPECT_EQ(rec.Motor_EEPROM_pos, 7);      // the motor file's position wins
    EXPECT_FLOAT_EQ(rec.Full_scale, 12.5f);  // a tool key means nothing in a motor file

    // Each factor taken as an unsigned 16-bit number.
    writeMotor({line("enc_base_reso", "65535"), line("enc_magnify", "2")});
    ASSERT_TRUE(readTable({}, rec));
    // 65535 x 2 = 131070. Had the first factor been taken as signed, it would be -1 and the
    // product -2. The cast compares the bits regardless of the field's sign.
    EXPECT_EQ(uint32_t(rec.Encoder_Pulse), 131070u);
}

TEST(ToolTables, MotorTypeFileThatCannotBeReadLeavesTheMotorBlockZero) {
    TempHome home;
    writeMotor();
    fs::create_directories(home.path() / "elsewhere");
    // This file has valid content, so a refusal is due to the way it is named and not to what is
    // in it.
    writeText(home.path() / "elsewhere" / "x", {line("enc_base_reso", "2048")});
    // Only a plain file name within the tool table folder is accepted. Names that are empty,
    // absolute, lead through another folder or mean a folder are treated like a missing file.
    for (const char* motor :
         {"missing.txt", "", "../elsewhere/x", "../x", "/etc/hostname", "sub/M.txt", "..", "."}) {
        writeText(folder() / "T.tlst",
                  {line("Full_scale", "12.5"), line("Motor_type_file", motor)});
        ToolRecord rec;
        // A leftover value that the read must clear, even though it never gets to a motor file.
        rec.enc_base_reso = 99;
        EXPECT_FALSE(TDBase::ReadToolTableFile(folder() / "T.tlst", rec)) << motor;
        // False does not mean that the record is empty: the tool fields were already filled from
        // the table. Only the motor block, bytes 280 to 319, stays zero.
        EXPECT_FLOAT_EQ(rec.Full_scale, 12.5f) << motor;
        EXPECT_TRUE(zeroRange(rec, 280, 320)) << motor;
        EXPECT_EQ(rec.Encoder_Pulse, 0) << motor;
    }
    // A table without a motor type file names none.
    writeText(folder() / "T.tlst", {line("Full_scale", "12.5")});
    ToolRecord rec;
    EXPECT_FALSE(TDBase::ReadToolTableFile(folder() / "T.tlst", rec));
    EXPECT_FLOAT_EQ(rec.Full_scale, 12.5f);
}

TEST(ToolTables, MissingTableGivesAZeroRecord) {
    TempHome home;
    ToolRecord rec;
    // Fills the record with a nonzero pattern, so that zeros afterwards prove a real reset. The
    // cast tells the compiler that overwriting a class object byte by byte is intended.
    std::memset(static_cast<void*>(&rec), 0x5A, sizeof rec);
    EXPECT_FALSE(TDBase::ReadToolTableFile(folder() / "none.tlst", rec));
    EXPECT_TRUE(zeroRange(rec, 0, sizeof rec));
    EXPECT_FALSE(TDBase::ReadToolTableFile(folder(), rec));  // a folder
}

TEST(ToolTables, TreeSearch) {
    TempHome home;
    writeMotor();
    // The gear rate serves as a label: it shows which of several files with the same name was
    // read.
    auto table = [](const fs::path& p, const char* gear) {
        writeText(p, {line("Gear_rate", gear), line("Motor_type_file", "M.txt")});
    };
    table(folder() / "a" / "b" / "Deep.tlst", "1");
    // In each folder the files come before the subfolders, so this Twin beats the one in "a".
    table(folder() / "Twin.tlst", "2");
    table(folder() / "a" / "Twin.tlst", "3");
    table(folder() / "b" / "Order.tlst", "4");
    // Subfolders are searched in name order, each to its full depth before the next. So this file
    // is found before "b/Order.tlst", although it lies one level deeper.
    table(folder() / "a" / "x" / "Order.tlst", "5");
    table(folder() / ".hidden" / "Hidden.tlst", "6");
    table(home.path() / "outside" / "Linked.tlst", "7");
    // Linked folders are not followed. That keeps the outside table from being found, and it is
    // also what lets the search end despite the loop made next.
    fs::create_directory_symlink(home.path() / "outside", folder() / "link");
    fs::create_directory_symlink(folder(), folder() / "a" / "loop");  // a loop back up

    // The type is a bare name without folder or extension, so "a/b/Deep" is not found although
    // that file exists.
    struct Case {
        const char* type;
        bool found;
        float gear;
    } cases[] = {
        {"Deep", true, 1},
        {"Twin", true, 2},
        {"Order", true, 5},
        {"Hidden", false, 0},
        {"Linked", false, 0},
        {"None", false, 0},
        {"../outside/Linked", false, 0},
        {"a/b/Deep", false, 0},
        {"", false, 0},
    };
    for (auto& c : cases) {
        ToolRecord rec;
        // A mark that must survive a failed search: unlike ReadToolTableFile on a missing file,
        // FindToolTableEntry leaves the record alone when nothing is found.
        rec.Gear_rate = -1;
        EXPECT_EQ(TDBase::FindToolTableEntry(c.type, rec), c.found) << c.type;
        EXPECT_FLOAT_EQ(rec.Gear_rate, c.found ? c.gear : -1.0f) << c.type;  // untouched
    }
    EXPECT_EQ(TDBase::FindToolTableFile(folder(), "Deep"), folder() / "a" / "b" / "Deep.tlst");
    // A starting folder that does not exist gives an empty path, not an exception.
    EXPECT_TRUE(TDBase::FindToolTableFile(folder() / "missing", "Deep").empty());
}

TEST(ToolTables, SelectThroughTheInstalledChoice) {
    TempHome home;
    writeMotor();
    writeText(folder() / "sub" / "Good.tlst",
              {line("Tool_type_name", "Good"), line("Motor_type_file", "M.txt")});
    writeText(folder() / "NoMotor.tlst", {line("Tool_type_name", "NoMotor")});
    writeText(home.path() / "Outside.tlst",
              {line("Tool_type_name", "Outside"), line("Motor_type_file", "M.txt")});

    fs::path choice;
    fs::path shownFolder;
    // The chooser stands in for a file dialog: it returns false for cancel, or true with the
    // chosen path. It is a static member holding references to this test's local variables, so it
    // has to be reset before the test ends.
    TDBase::ToolTableChooser = [&](const fs::path& start, fs::path& chosen) {
        shownFolder = start;
        if (choice.empty()) return false;
        chosen = choice;
        return true;
    };
    ToolRecord rec;
    rec.Gear_rate = 7;
    std::string path = "unchanged";
    // The result is 0 for a table that was read, 1 for nothing chosen and 2 for a chosen table
    // that could not be read completely. A cancel leaves both outputs as they were.
    EXPECT_EQ(TDBase::SelectToolTableEntry(&rec, &path), 1);  // cancelled
    EXPECT_EQ(shownFolder, folder());
    EXPECT_FLOAT_EQ(rec.Gear_rate, 7.0f);
    EXPECT_EQ(path, "unchanged");

    choice = folder() / "sub" / "Good.tlst";
    EXPECT_EQ(TDBase::SelectToolTableEntry(&rec, &path), 0);
    EXPECT_STREQ(rec.Tool_type_name, "Good");
    EXPECT_EQ(rec.Encoder_Pulse, 8192);
    // A file below the tool table folder is reported relative to it; one elsewhere, as in the next
    // case, by its whole path.
    EXPECT_EQ(path, "sub/Good.tlst");
    // Both outputs are optional: the record may be null and the path left out.
    EXPECT_EQ(TDBase::SelectToolTableEntry(nullptr), 0);

    choice = home.path() / "Outside.tlst";
    EXPECT_EQ(TDBase::SelectToolTableEntry(&rec, &path), 0);
    EXPECT_EQ(path, choice.string());

    choice = folder() / "NoMotor.tlst";
    rec.Gear_rate = 7;
    path = "unchanged";
    // Unlike a cancel, a failed read clears the whole record, including the tool name that was in
    // the table. The path still keeps its old value, so it changes only on success.
    EXPECT_EQ(TDBase::SelectToolTableEntry(&rec, &path), 2);
    EXPECT_TRUE(zeroRange(rec, 0, sizeof rec));
    EXPECT_EQ(path, "unchanged");

    // This also drops the references to local variables, so later tests cannot call a chooser
    // whose variables are gone.
    TDBase::ToolTableChooser = nullptr;  // no dialog: nothing can be chosen
    rec.Gear_rate = 7;
    EXPECT_EQ(TDBase::SelectToolTableEntry(&rec, &path), 1);
    EXPECT_FLOAT_EQ(rec.Gear_rate, 7.0f);
}
