// TDBase: tool tables (folder ToolTable, extension tlst) and the motor type files they name.
// The program only reads them. Each line "key, value" of 20 characters or more that does not
// begin with ";" sets one field of a ToolRecord; the key tables say where and how.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/CommaText.h"
#include "platform/Endian.h"
#include "platform/FileLimits.h"
#include "platform/Home.h"
#include "shell/TDBase.h"
#include "shell/TFiles.h"
#include "shell/ToolTableKeys.h"

// The record is filled byte by byte at the offsets of the key tables, in its little-endian form.
static_assert(std::endian::native == std::endian::little);

namespace {

using C = ToolTableConversion;

const ToolTableKey kToolKeys[] = {
    {"Full_scale", 0, 4, C::Float},         {"Gear_rate", 4, 4, C::Float},
    {"CAL_voltage", 8, 2, C::Hundredths},   {"CAL_alowance", 10, 2, C::Whole},
    {"ZERO_alowance", 12, 2, C::Whole},     {"Lead", 14, 2, C::Hundredths},
    {"Maxmum_stroke", 16, 4, C::Float},     {"Full_scale_out", 22, 2, C::Hundredths},
    {"Offset_gear", 24, 2, C::Whole},       {"CAL_mode", 26, 2, C::Whole},
    {"ZERO_mode", 28, 2, C::Whole},         {"Origin_mode", 30, 2, C::Whole},
    {"Motor_EEPROM_pos", 32, 2, C::Whole},  {"acc_time", 34, 2, C::Whole},
    {"Tool_type_name", 36, 16, C::Name},    {"Motor_type_name", 52, 16, C::Name},
    {"Model_number", 68, 16, C::Name},      {"Trq-Curnt_Gain", 84, 4, C::Float},
    {"Trq-Curnt_Offset", 88, 4, C::Float},  {"TDKind", 98, 2, C::Whole},
    {"TrqInpMax", 100, 4, C::Float},        {"TrqCoef", 104, 2, C::Hundredths},
    {"SpdInpMax", 106, 2, C::Whole},        {"orgn_drct", 164, 2, C::Whole},
    {"orgn_spd_Q16", 168, 4, C::Float},     {"creep_spd_Q16", 172, 4, C::Float},
    {"orgn_snsr_lgic", 176, 2, C::Whole},   {"target", 178, 2, C::Whole},
    {"kp_id_Q16", 196, 4, C::Float},        {"ki_id_Q16", 200, 4, C::Float},
    {"kp_iq_Q16", 204, 4, C::Float},        {"ki_iq_Q16", 208, 4, C::Float},
    {"crnt_gain_dly", 212, 2, C::Whole},    {"spd_gain_dly", 214, 2, C::Whole},
    {"kp_omega_Q16", 216, 4, C::Float},     {"ki_omega_Q16", 220, 4, C::Float},
    {"stp_spd1_Q16", 224, 4, C::Float},     {"stp_spd_rate_Q16", 228, 4, C::Float},
    {"acc_rps_stp1_Q16", 232, 4, C::Float}, {"acc_rps_rate_Q16", 236, 4, C::Float},
    {"ki_pos_Q16", 240, 4, C::Float},       {"pos_itg_time", 244, 2, C::Whole},
    {"itg_pos_lmt", 248, 4, C::Whole},      {"in_position", 252, 4, C::Whole},
    {"E_thrmal_snstv", 256, 2, C::Whole},   {"thrs_rgn_thrm", 258, 2, C::Whole},
    {"thrs_pb_thrm", 260, 2, C::Whole},     {"SoftServoOffTime", 262, 2, C::Whole},
};

const ToolTableKey kMotorKeys[] = {
    {"EEPROM_position", 32, 2, C::Whole}, {"Encoder_type", 280, 2, C::Whole},
    {"mag_pole_N", 282, 2, C::Whole},     {"enc_offset", 284, 2, C::Whole},
    {"ratd_crnt_Q16", 288, 4, C::Float},  {"max_ratd_crnt_Q16", 292, 4, C::Float},
    {"max_spd_Q16", 296, 4, C::Float},    {"Ke_Q16", 300, 4, C::Float},
    {"La_Q16", 304, 4, C::Float},         {"enc_base_reso", 308, 2, C::Whole},
    {"enc_magnify", 310, 2, C::Whole},    {"spd_Imax_Q16_if", 312, 4, C::Float},
    {"i_Smax_Q16_if", 316, 4, C::Float},
};

constexpr size_t kMotorBlock = 280;
constexpr size_t kMotorBlockSize = 40;
constexpr size_t kEncoderPulse = 92;
constexpr size_t kEncoderBase = 308;
constexpr size_t kEncoderMagnify = 310;
constexpr size_t kNameSize = 16;

uint8_t* bytesOf(ToolRecord& record) {
    return reinterpret_cast<uint8_t*>(&record);
}

// The text as a number; false when it is none (the whole text must be the number).
bool readDecimal(std::string_view text, double& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool readWhole(std::string_view text, int64_t& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = v;
    return true;
}

void storeBits(uint8_t* field, int width, uint64_t bits) {
    if (width == 2)
        endian::putU16LE(field, uint16_t(bits));
    else
        endian::putU32LE(field, uint32_t(bits));
}

// The characters of a line (UTF-8 continuation bytes are not counted).
size_t characterCount(const std::string& line) {
    return size_t(std::count_if(line.begin(), line.end(),
                                [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

// Stores one value into its field as the key's conversion says. A value that is no number
// leaves the field as it is.
void storeValue(const ToolTableKey& key, const std::string& value, uint8_t* record) {
    uint8_t* field = record + key.offset;
    switch (key.conversion) {
        case C::Float: {
            double v = 0;
            // A number beyond the float range is taken as no number, like a text.
            if (readDecimal(value, v) && std::fabs(v) <= std::numeric_limits<float>::max())
                endian::putF32LE(field, float(v));
            break;
        }
        case C::Whole: {
            int64_t v = 0;
            if (!readWhole(value, v)) v = 0;
            storeBits(field, key.width, uint64_t(v));
            break;
        }
        case C::Hundredths: {
            double v = 0;
            if (!readDecimal(value, v)) break;
            const double scaled = std::trunc((v >= 0 ? v + 0.0001 : v - 0.0001) * 100.0);
            if (std::fabs(scaled) < 9.0e18) storeBits(field, key.width, uint64_t(int64_t(scaled)));
            break;
        }
        case C::Name: {
            size_t n = std::min(value.size(), kNameSize);
            // Never cut a UTF-8 character in two.
            if (n < value.size())
                while (n > 0 && (uint8_t(value[n]) & 0xC0) == 0x80) --n;
            std::memset(field, 0, kNameSize);
            std::memcpy(field, value.data(), n);
            break;
        }
    }
}

// The text without the blanks and control characters around it.
std::string trimmed(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && uint8_t(text[b]) <= 32) ++b;
    while (e > b && uint8_t(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}

const ToolTableKey* findKey(std::span<const ToolTableKey> keys, const std::string& key) {
    for (const ToolTableKey& k : keys)
        if (k.key == key) return &k;
    return nullptr;
}

// Applies the lines of a tool table or motor type file: lines shorter than 20 characters and
// lines beginning with ";" are skipped, unknown keys ignored, a later line of a key wins.
// motorFile (optional) receives the value of the motor type file key.
void applyLines(const std::vector<std::string>& lines, std::span<const ToolTableKey> keys,
                uint8_t* record, std::string* motorFile) {
    for (const std::string& line : lines) {
        if (characterCount(line) < 20 || line[0] == ';') continue;
        const std::vector<std::string> items = commatext::split(line);
        if (items.empty()) continue;
        const std::string key = trimmed(items[0]);
        const std::string value = items.size() > 1 ? trimmed(items[1]) : std::string();
        if (motorFile && key == ToolTableMotorFileKey) {
            *motorFile = value;
            continue;
        }
        if (const ToolTableKey* k = findKey(keys, key)) storeValue(*k, value, record);
    }
}

// A name that stays inside its folder: not empty, no path separator, not "." or "..".
bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool searchFolder(const std::filesystem::path& folder, const std::string& fileName,
                  std::filesystem::path& found) {
    std::error_code ec;
    const std::filesystem::path candidate = folder / fileName;
    if (std::filesystem::is_regular_file(candidate, ec)) {
        found = candidate;
        return true;
    }
    // Subfolders in name order, so that the first hit does not depend on the file system;
    // symbolic links are not followed (a link back up would never end).
    std::vector<std::filesystem::path> subfolders;
    std::filesystem::directory_iterator it(folder, ec);
    for (std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code typeError;
        if (it->is_directory(typeError) && !it->is_symlink(typeError))
            subfolders.push_back(it->path());
    }
    std::sort(subfolders.begin(), subfolders.end());
    for (const auto& sub : subfolders)
        if (searchFolder(sub, fileName, found)) return true;
    return false;
}

}  // namespace

std::span<const ToolTableKey> ToolTableKeys() {
    return kToolKeys;
}

std::span<const ToolTableKey> MotorTypeKeys() {
    return kMotorKeys;
}

TDBase::ToolTableChooserFn TDBase::ToolTableChooser;

std::filesystem::path TDBase::ToolTableFolder() {
    return home::file("ToolTable");
}

bool TDBase::ReadMotorTypeFile(const std::string& fileName, ToolRecord& record) {
    std::vector<std::string> lines;
    const bool loaded =
        isPlainName(fileName) &&
        TFiles::ReadTextLines(ToolTableFolder() / fileName, lines, filelimits::ToolTableFile);
    uint8_t* bytes = bytesOf(record);
    std::memset(bytes + kMotorBlock, 0, kMotorBlockSize);
    applyLines(lines, MotorTypeKeys(), bytes, nullptr);
    return loaded;
}

bool TDBase::ReadToolTableFile(const std::filesystem::path& path, ToolRecord& record) {
    std::vector<std::string> lines;
    const bool loaded = TFiles::ReadTextLines(path, lines, filelimits::ToolTableFile);
    record = ToolRecord{};
    uint8_t* bytes = bytesOf(record);
    std::string motorFile;
    applyLines(lines, ToolTableKeys(), bytes, &motorFile);
    bool ok = loaded;
    // A table without a motor type file names none, so that reading fails as well.
    if (ok) ok = ReadMotorTypeFile(motorFile, record);
    const uint32_t pulses = uint32_t(endian::getU16LE(bytes + kEncoderBase)) *
                            uint32_t(endian::getU16LE(bytes + kEncoderMagnify));
    endian::putU32LE(bytes + kEncoderPulse, pulses);
    return ok;
}

std::filesystem::path TDBase::FindToolTableFile(const std::filesystem::path& folder,
                                                const std::string& toolType) {
    std::filesystem::path found;
    if (!isPlainName(toolType)) return found;
    searchFolder(folder, toolType + ".tlst", found);
    return found;
}

bool TDBase::FindToolTableEntry(const std::string& toolType, ToolRecord& record) {
    const std::filesystem::path path = FindToolTableFile(ToolTableFolder(), toolType);
    if (path.empty()) return false;
    return ReadToolTableFile(path, record);
}

int TDBase::SelectToolTableEntry(ToolRecord* record, std::string* path) {
    std::filesystem::path chosen;
    if (!ToolTableChooser || !ToolTableChooser(ToolTableFolder(), chosen) || chosen.empty())
        return 1;
    ToolRecord mine;
    if (!ReadToolTableFile(chosen, mine)) {
        if (record) *record = ToolRecord{};
        return 2;
    }
    if (record) *record = mine;
    if (path) {
        std::error_code ec;
        const auto folder = std::filesystem::weakly_canonical(ToolTableFolder(), ec);
        const auto file = std::filesystem::weakly_canonical(chosen, ec);
        const auto below = file.lexically_relative(folder);
        const bool inside = !ec && !below.empty() && *below.begin() != "..";
        *path = inside ? below.string() : chosen.string();
    }
    return 0;
}
