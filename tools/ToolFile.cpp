/*
 * Converts a ToolRecord to and from ini text, driven by one table that ties a section and key name
 * to a field offset and a storage kind. Read walks the table, turns text into the bytes of a fresh
 * record and hands that over at the end. Write walks it in the same order, puts the formatted
 * fields into the ini content already in the file, then replaces the file in one go. Both switch
 * on the kind, so a new kind needs a case in each, while a new field of a known kind needs just a
 * table row.
 */
#include "tools/ToolFile.h"

#include <charconv>
#include <cstddef>
#include <cstring>
#include <system_error>

#include "platform/FileReplace.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"

namespace {

// The section names are part of the file format, odd spelling included: under a corrected name the
// keys of existing files would not be found and would read as 0.
constexpr const char* kTool = "Tool parametor";
constexpr const char* kBasic = "Basic parametor";
constexpr const char* kGain = "Gain parametor";
constexpr const char* kMotor = "Motor parameter";

// How a field is laid out in the record and spelled in the file. The kind must match the field's
// real width, as the bytes are copied unchecked: 2 for the single-word kinds, 4 for Float and
// Long, 16 for Name, and two adjacent 16-bit words for Decimal.
enum class Kind {
    Float,    // float field, written with `decimals`
    Scaled,   // word = (value ± 0.0001) x factor, written as word / factor with 2 decimals
    UWord,    // unsigned 16-bit
    SWord,    // signed 16-bit
    Long,     // signed 32-bit
    Name,     // 16-byte text
    Decimal,  // digits and decimals pair
};

// One key of the file and where its value lives. Scaled needs a non-zero factor, since Write
// divides by it; decimals matters for Float alone.
struct Key {
    const char* section;
    const char* name;
    Kind kind;
    size_t offset;
    int decimals = 0;         // Float
    int factor = 0;           // Scaled
    bool signedWord = false;  // Scaled: the word is signed
};

#define AT(field) offsetof(ToolRecord, field)

// Every key in the order in which the writer writes it.
const Key kKeys[] = {
    {kTool, "Full_scale", Kind::Float, AT(Full_scale), 2},
    {kTool, "Gear_rate", Kind::Float, AT(Gear_rate), 2},
    {kTool, "CAL_voltage", Kind::Scaled, AT(CAL_voltage), 0, 100},
    {kTool, "CAL_alowance", Kind::UWord, AT(CAL_alowance)},
    {kTool, "ZERO_alowance", Kind::UWord, AT(ZERO_alowance)},
    {kTool, "Lead", Kind::Scaled, AT(Lead), 0, 100},
    {kTool, "Maxmum_stroke", Kind::Float, AT(Maxmum_stroke), 2},
    {kTool, "Override_rate", Kind::Scaled, AT(Override_rate), 0, 10, true},
    {kTool, "Full_scale_out", Kind::Scaled, AT(Full_scale_out), 0, 100, true},
    {kTool, "Offset_gear", Kind::UWord, AT(Offset_gear)},
    {kTool, "CAL_mode", Kind::UWord, AT(CAL_mode)},
    {kTool, "ZERO_mode", Kind::UWord, AT(ZERO_mode)},
    {kTool, "Origin_mode", Kind::UWord, AT(Origin_mode)},
    {kTool, "Motor_EEPROM_pos", Kind::UWord, AT(Motor_EEPROM_pos)},
    {kTool, "acc_time", Kind::UWord, AT(acc_time)},
    {kTool, "Tool_type_name", Kind::Name, AT(Tool_type_name)},
    {kTool, "Motor_type_name", Kind::Name, AT(Motor_type_name)},
    {kTool, "Model_number", Kind::Name, AT(Model_number)},
    {kTool, "Trq-Curnt_Gain", Kind::Float, AT(Trq_Curnt_Gain), 2},
    {kTool, "Trq-Curnt_Offset", Kind::Float, AT(Trq_Curnt_Offset), 2},
    {kTool, "Encoder_Pulse", Kind::Long, AT(Encoder_Pulse)},
    {kTool, "OverrideUuseFlag", Kind::UWord, AT(OverrideUuseFlag)},
    {kTool, "TDKind", Kind::UWord, AT(TDKind)},
    {kTool, "TrqInpMax", Kind::Float, AT(TrqInpMax), 2},
    {kTool, "TrqCoef", Kind::Scaled, AT(TrqCoef), 0, 100},
    {kTool, "SpdInpMax", Kind::UWord, AT(SpdInpMax)},
    {kTool, "LoadCorrectionFlg", Kind::SWord, AT(LoadCorrectionFlg)},
    {kTool, "LoadCorrectionA", Kind::Decimal, AT(LoadCorrectionA)},
    {kTool, "LoadCorrectionB", Kind::Decimal, AT(LoadCorrectionB)},
    {kTool, "LoadCorrectionC", Kind::Decimal, AT(LoadCorrectionC)},
    {kBasic, "orgn_drct", Kind::SWord, AT(orgn_drct)},
    {kBasic, "orgn_spd_Q16", Kind::Float, AT(orgn_spd_Q16), 0},
    {kBasic, "creep_spd_Q16", Kind::Float, AT(creep_spd_Q16), 0},
    {kBasic, "orgn_snsr_lgic", Kind::UWord, AT(orgn_snsr_lgic)},
    {kBasic, "target", Kind::UWord, AT(target)},
    {kGain, "kp_id_Q16", Kind::Float, AT(kp_id_Q16), 2},
    {kGain, "ki_id_Q16", Kind::Float, AT(ki_id_Q16), 2},
    {kGain, "kp_iq_Q16", Kind::Float, AT(kp_iq_Q16), 2},
    {kGain, "ki_iq_Q16", Kind::Float, AT(ki_iq_Q16), 2},
    {kGain, "crnt_gain_dly", Kind::UWord, AT(crnt_gain_dly)},
    {kGain, "spd_gain_dly", Kind::UWord, AT(spd_gain_dly)},
    {kGain, "kp_omega_Q16", Kind::Float, AT(kp_omega_Q16), 3},
    {kGain, "ki_omega_Q16", Kind::Float, AT(ki_omega_Q16), 3},
    {kGain, "stp_spd1_Q16", Kind::Float, AT(stp_spd1_Q16), 3},
    {kGain, "stp_spd_rate_Q16", Kind::Float, AT(stp_spd_rate_Q16), 2},
    {kGain, "acc_rps_stp1_Q16", Kind::Float, AT(acc_rps_stp1_Q16), 2},
    {kGain, "acc_rps_rate_Q16", Kind::Float, AT(acc_rps_rate_Q16), 2},
    {kGain, "ki_pos_Q16", Kind::Float, AT(ki_pos_Q16), 2},
    {kGain, "pos_itg_time", Kind::UWord, AT(pos_itg_time)},
    {kGain, "itg_pos_lmt", Kind::Long, AT(itg_pos_lmt)},
    {kGain, "in_position", Kind::Long, AT(in_position)},
    {kGain, "E_thrmal_snstv", Kind::UWord, AT(E_thrmal_snstv)},
    {kGain, "thrs_rgn_thrm", Kind::UWord, AT(thrs_rgn_thrm)},
    {kGain, "thrs_pb_thrm", Kind::UWord, AT(thrs_pb_thrm)},
    {kGain, "SoftServoOffTime", Kind::UWord, AT(SoftServoOffTime)},
    {kMotor, "Encoder_type", Kind::UWord, AT(Encoder_type)},
    {kMotor, "mag_pole_N", Kind::UWord, AT(mag_pole_N)},
    {kMotor, "enc_offset", Kind::SWord, AT(enc_offset)},
    {kMotor, "ratd_crnt_Q16", Kind::Float, AT(ratd_crnt_Q16), 2},
    {kMotor, "max_ratd_crnt_Q16", Kind::Float, AT(max_ratd_crnt_Q16), 2},
    {kMotor, "max_spd_Q16", Kind::Float, AT(max_spd_Q16), 2},
    {kMotor, "Ke_Q16", Kind::Float, AT(Ke_Q16), 3},
    {kMotor, "La_Q16", Kind::Float, AT(La_Q16), 5},
    {kMotor, "enc_base_reso", Kind::UWord, AT(enc_base_reso)},
    {kMotor, "enc_magnify", Kind::UWord, AT(enc_magnify)},
    {kMotor, "spd_Imax_Q16_if", Kind::Float, AT(spd_Imax_Q16_if), 2},
    {kMotor, "i_Smax_Q16_if", Kind::Float, AT(i_Smax_Q16_if), 2},
};

#undef AT

// Copies the bytes with memcpy, as reading through a cast pointer could break the aliasing rules.
// T must have the size of the field at the offset.
template <class T>
T get(const ToolRecord& r, size_t at) {
    T v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + at, sizeof v);
    return v;
}
// The reverse of get: a T wider than the field would overwrite what follows it.
template <class T>
void put(ToolRecord& r, size_t at, T v) {
    std::memcpy(reinterpret_cast<char*>(&r) + at, &v, sizeof v);
}

// A text of the file as a number (point decimal separator); 0 when it is not one.
double number(const IniFile& ini, const Key& k) {
    return ini.readFloat(k.section, k.name, 0.0);
}

}  // namespace

uint16_t ToolFile::ScaledWord(double value, int factor) {
    // The nudge away from zero makes up for decimals that binary cannot hold exactly: 1.15 x 100
    // comes out just under 115 and would be cut to 114, while 1.1501 x 100 = 115.01 gives 115.
    const double nudged = value >= 0 ? value + 0.0001 : value - 0.0001;
    // The range test on this product is a negated one, so a NaN, which fails both comparisons,
    // gives 0 too.
    const double scaled = nudged * factor;
    // Outside the 32-bit range the text was no sensible value: such a value reads as 0.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;
    // Goes through int32_t because converting a negative double straight to an unsigned type is
    // undefined. With factor 10, -1.5 becomes -15.001, then -15, then the word 65521.
    return uint16_t(static_cast<int32_t>(scaled));
}

std::string ToolFile::FixedText(double value, int decimals) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // A value with more digits than the buffer holds gives "0". A finite float with the table's
    // decimals fits, as it needs at most 46 characters.
    if (res.ec != std::errc()) return "0";
    return std::string(buf, res.ptr);
}

bool ToolFile::Read(const std::filesystem::path& path, ToolRecord& record) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    IniFile ini(path);
    if (ini.unreadable()) return false;
    // Filled aside, so the caller's record changes in one step at the end; the zeros remain in
    // fields that have no key.
    ToolRecord r{};
    for (const Key& k : kKeys) {
        switch (k.kind) {
            case Kind::Float:
                put<float>(r, k.offset, float(number(ini, k)));
                break;
            case Kind::Scaled:
                put<uint16_t>(r, k.offset, ScaledWord(number(ini, k), k.factor));
                break;
            case Kind::UWord:
            case Kind::SWord:
                // One case serves both word kinds, as the bits are the same: -1 is stored as
                // 0xFFFF, and get<int16_t> in Write makes it -1 again.
                put<uint16_t>(r, k.offset, uint16_t(ini.readInteger(k.section, k.name, 0)));
                break;
            case Kind::Long:
                put<int32_t>(r, k.offset, int32_t(ini.readInteger(k.section, k.name, 0)));
                break;
            case Kind::Name: {
                const std::string text = ini.readString(k.section, k.name, "");
                char field[16] = {};
                // A text of 16 or more bytes fills the field with no terminating NUL, so code that
                // reads the field has to bound its length, as Write does with strnlen. A shorter
                // text is padded with zeros.
                std::memcpy(field, text.data(), std::min<size_t>(text.size(), 16));
                std::memcpy(reinterpret_cast<char*>(&r) + k.offset, field, 16);
                break;
            }
            case Kind::Decimal: {
                std::string text = ini.readString(k.section, k.name, "");
                int16_t digits = 0, decimals = 0;
                // The third argument picks the direction: 0 here for text to numbers, 1 in Write
                // for numbers to text. The decimals go into the word right after the digits.
                TDBase::ConvertDecimalText(text, digits, 0, decimals);
                put<int16_t>(r, k.offset, digits);
                put<int16_t>(r, k.offset + 2, decimals);
                break;
            }
        }
    }
    record = r;
    return true;
}

bool ToolFile::Write(const std::filesystem::path& path, const ToolRecord& record,
                     std::string* err) {
    IniFile ini(path);
    // Going on with an unreadable file would replace it without the unknown keys and sections it
    // may hold.
    if (ini.unreadable()) {
        if (err) *err = "the file exists but cannot be read";
        return false;
    }
    // Keeps the changes in memory, so that a failure midway leaves the old file as it was;
    // ReplaceFile below does the actual writing.
    ini.holdWrites(true);
    for (const Key& k : kKeys) {
        std::string value;
        switch (k.kind) {
            case Kind::Float:
                // Digits finer than the listed decimals are lost: 0.126 with 2 decimals is kept as
                // "0.13".
                value = FixedText(get<float>(record, k.offset), k.decimals);
                break;
            case Kind::Scaled: {
                const uint16_t w = get<uint16_t>(record, k.offset);
                // The sign must be restored before dividing: word 65521 with factor 10 is "-1.50"
                // when signed but "6552.10" otherwise.
                const double v = k.signedWord ? double(int16_t(w)) : double(w);
                // Two decimals carry the factors 10 and 100 without loss: word 115 with factor 100
                // becomes "1.15", from which ScaledWord makes 115 again. A factor such as 1000
                // would lose digits.
                value = FixedText(v / k.factor, 2);
                break;
            }
            case Kind::UWord:
                value = std::to_string(get<uint16_t>(record, k.offset));
                break;
            case Kind::SWord:
                value = std::to_string(get<int16_t>(record, k.offset));
                break;
            case Kind::Long:
                value = std::to_string(get<int32_t>(record, k.offset));
                break;
            case Kind::Name: {
                const char* field = reinterpret_cast<const char*>(&record) + k.offset;
                value.assign(field, strnlen(field, 16));
                break;
            }
            case Kind::Decimal: {
                int16_t digits = get<int16_t>(record, k.offset);
                int16_t decimals = get<int16_t>(record, k.offset + 2);
                TDBase::ConvertDecimalText(value, digits, 1, decimals);
                break;
            }
        }
        if (!ini.writeString(k.section, k.name, value)) {
            if (err) *err = std::string("cannot write the key ") + k.name;
            return false;
        }
    }
    return filereplace::ReplaceFile(path, ini.contents(), err);
}
