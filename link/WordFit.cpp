/*
 * Tests values against the 16-bit or 32-bit words they are sent in and collects those that do not
 * fit. The three record functions walk their fields through ScaledFits and Q16Fits, which repeat
 * the arithmetic of the send and leave the limit check to fits32. Each misfit becomes a name with
 * a range text, and Describe joins these into lines for a message. An empty list means that every
 * value tested fits. Nothing is changed or kept between calls.
 */
#include "link/WordFit.h"

#include <cmath>
#include <cstdint>

#include "link/ProgramImage.h"
#include "link/ToolRecord.h"
#include "link/TorqueAdjustTable.h"

namespace wordfit {

namespace {

// The fraction is dropped before the comparison, as the send drops it: 2147483647.9 fits,
// 2147483648.0 does not. Infinities and NaN are refused first.
bool fits32(double scaled) {
    if (!std::isfinite(scaled)) return false;
    const double t = std::trunc(scaled);
    return t >= -2147483648.0 && t <= 2147483647.0;
}

// Counts how often the divisor can be divided by ten: 100 gives 2, 1 gives 0. The result matches
// the scale only for powers of ten.
int placesOf(int divisor) {
    int places = 0;
    for (int d = divisor; d >= 10; d /= 10) ++places;
    return places;
}

// A whole number of units of 1/divisor as text with its decimals (no locale involved).
std::string fixedText(long long units, int divisor) {
    const int places = placesOf(divisor);
    const bool negative = units < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the lowest long long,
    // where a signed negation would overflow.
    const unsigned long long m = negative ? 0ull - (unsigned long long)units : units;
    std::string digits = std::to_string(m);
    if (places > 0) {
        // Zeros are added until one digit stands before the point: 5 units of 1/100 go from "5" to
        // "005" and then to "0.05".
        if (digits.size() <= size_t(places))
            digits.insert(0, size_t(places) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(places), ".");
    }
    return (negative ? "-" : "") + digits;
}

struct Field {
    const char* name;
    float ToolRecord::*member;
};

// These fields are sent x 100. Gear_rate gets a second test x 1000 in ToolRecordValues.
constexpr Field kScaled100[] = {
    {"Full_scale", &ToolRecord::Full_scale},
    {"Gear_rate", &ToolRecord::Gear_rate},
    {"Maxmum_stroke", &ToolRecord::Maxmum_stroke},
    {"Trq_Curnt_Gain", &ToolRecord::Trq_Curnt_Gain},
    {"Trq_Curnt_Offset", &ToolRecord::Trq_Curnt_Offset},
    {"TrqInpMax", &ToolRecord::TrqInpMax},
};

// The members hold plain values, not yet multiplied by 65536; Q16Fits applies the factor. The name
// is the text shown to the user and leaves out the member's suffix.
constexpr Field kQ16[] = {
    {"orgn_spd", &ToolRecord::orgn_spd_Q16},
    {"creep_spd", &ToolRecord::creep_spd_Q16},
    {"kp_id", &ToolRecord::kp_id_Q16},
    {"ki_id", &ToolRecord::ki_id_Q16},
    {"kp_iq", &ToolRecord::kp_iq_Q16},
    {"ki_iq", &ToolRecord::ki_iq_Q16},
    {"kp_omega", &ToolRecord::kp_omega_Q16},
    {"ki_omega", &ToolRecord::ki_omega_Q16},
    {"stp_spd1", &ToolRecord::stp_spd1_Q16},
    {"stp_spd_rate", &ToolRecord::stp_spd_rate_Q16},
    {"acc_rps_stp1", &ToolRecord::acc_rps_stp1_Q16},
    {"acc_rps_rate", &ToolRecord::acc_rps_rate_Q16},
    {"ki_pos", &ToolRecord::ki_pos_Q16},
    {"ratd_crnt", &ToolRecord::ratd_crnt_Q16},
    {"max_ratd_crnt", &ToolRecord::max_ratd_crnt_Q16},
    {"max_spd", &ToolRecord::max_spd_Q16},
    {"Ke", &ToolRecord::Ke_Q16},
    {"La", &ToolRecord::La_Q16},
    {"spd_Imax", &ToolRecord::spd_Imax_Q16_if},
    {"i_Smax", &ToolRecord::i_Smax_Q16_if},
};

}  // namespace

bool ScaledFits(double value, int divisor) {
    if (!std::isfinite(value) || divisor <= 0) return false;
    // The nudge away from zero keeps binary rounding from losing a unit: 0.29 x 100 is
    // 28.999999999999996 and would be cut to 28, while 0.2901 x 100 is cut to 29. It must stay the
    // same as in the send, or the two would disagree at the limits.
    const double nudged = value + (value >= 0 ? 0.0001 : -0.0001);
    return fits32(nudged * divisor);
}

bool Q16Fits(double value) {
    // No nudge here: 32767.99999 still fits, 32768 gives 2147483648 and does not.
    return fits32(value * 65536.0);
}

bool WordFits(double value, bool isSigned) {
    if (!std::isfinite(value)) return false;
    // Cutting first means that -0.5 passes as an unsigned word, since it becomes zero, and 65535.9
    // passes as 65535.
    const double t = std::trunc(value);
    return isSigned ? t >= -32768.0 && t <= 32767.0 : t >= 0.0 && t <= 65535.0;
}

std::string ScaledRange(int divisor) {
    return fixedText(-2147483648ll, divisor) + " to " + fixedText(2147483647ll, divisor);
}

// The upper limit is cut, not rounded, because the rounded 32768.00 would itself not fit.
std::string Q16Range() {
    // The largest 16.16 value is 32767.99998; shown with the two decimals of the windows.
    return "-32768.00 to 32767.99";
}

std::string WordRange(bool isSigned) {
    return isSigned ? "-32768 to 32767" : "0 to 65535";
}

// Gear_rate is listed once at most: the x 1000 entry is added only if the x 100 test passed. A
// rate of 3000000 fits x 100 (300000000) but not x 1000 (3000000000), so it is reported with the
// narrower range.
std::vector<Unfit> ToolRecordValues(const ToolRecord& record) {
    std::vector<Unfit> out;
    for (const Field& f : kScaled100)
        if (!ScaledFits(record.*f.member, 100)) out.push_back({f.name, ScaledRange(100)});
    // The fine gear rate travels x 1000; the transmit sends the gear rate in its place.
    if (!ScaledFits(record.Gear_rate, 1000) && ScaledFits(record.Gear_rate, 100))
        out.push_back({"Gear_rate", ScaledRange(1000)});
    for (const Field& f : kQ16)
        if (!Q16Fits(record.*f.member)) out.push_back({f.name, Q16Range()});
    return out;
}

std::vector<Unfit> TorqueAdjustValues(const TorqueAdjustTable& table) {
    std::vector<Unfit> out;
    for (int i = 0; i < TorqueAdjustTable::Rows; ++i) {
        const std::string row = "No " + std::to_string(i + 1);
        if (!ScaledFits(table.first[i], 100))
            out.push_back({row + " ZEV Torque", ScaledRange(100)});
        if (!ScaledFits(table.second[i], 100))
            out.push_back({row + " Def Torque", ScaledRange(100)});
    }
    // Curve points are named from 0, unlike the rows above, which are named from 1.
    for (int i = 0; i < TorqueAdjustTable::CurvePoints; ++i)
        if (!ScaledFits(table.curve[i], 100)) {
            out.push_back({"Curve point " + std::to_string(i), ScaledRange(100)});
            break;  // one named point tells enough
        }
    return out;
}

std::vector<Unfit> ProgramImageValues(const ProgramImage& image) {
    static const char* const kBlocks[4] = {"Final", "Judge1", "Judge2", "Judge3"};
    std::vector<Unfit> out;
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < 21; ++k)
            if (!ScaledFits(image.limits[b].values[k], 100))
                out.push_back(
                    {std::string(kBlocks[b]) + " " + std::to_string(k + 1), ScaledRange(100)});
    for (int n = 0; n < ProgramImage::StepCount; ++n) {
        const ProgramStep& s = image.steps[n];
        // Built anew for every step, because the entries hold copies of that step's values next to
        // their labels.
        const struct {
            const char* name;
            float value;
        } values[] = {{"Speed", s.speed},
                      {"Torque", s.torque},
                      {"Time", s.time},
                      {"Angle", s.angle},
                      {"TR(STD)", s.trStandard},
                      {"TR(FNL)", s.trFinal},
                      {"TR(FNL)%", s.trFinalPercent},
                      {"Current limit", s.currentLimit}};
        for (const auto& v : values)
            if (!ScaledFits(v.value, 100))
                out.push_back({"Step " + std::to_string(n + 1) + " " + v.name, ScaledRange(100)});
    }
    return out;
}

std::string Describe(const std::vector<Unfit>& values) {
    std::string out;
    for (const Unfit& u : values) {
        // The break goes before every line but the first, so the text has no trailing newline and
        // an empty list gives an empty string.
        if (!out.empty()) out += '\n';
        out += u.field + ": " + u.range;
    }
    return out;
}

}  // namespace wordfit
