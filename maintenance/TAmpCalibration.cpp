/*
 * Converts amplifier calibration values between panel positions and record fields, exchanges a few
 * words with the unit, and runs a stepwise search for the current offsets. TAmpCalibration keeps
 * no state. TAutoOffset keeps a step and a mark for each current group: Start arms it, and each
 * Tick moves the offsets through the hooks until a call finds all steps at 0 and returns false.
 */
#include "maintenance/TAmpCalibration.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "link/TWinComms.h"

namespace {

void Pause(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Record positions of group g (0-based): range, hard offset and gain words, soft offset.
int RangeIndex(int g) {
    // Each group takes three positions: g = 0 starts at 7, g = 3 at 16.
    return 7 + 3 * g;
}

}  // namespace

int TAmpCalibration::MinPosition(int panel) {
    switch (panel) {
        case RangePanel:
            return -30000;
        case SoftPanel:
            return -30000;
        default:
            return 0;
    }
}

int TAmpCalibration::MaxPosition(int panel) {
    switch (panel) {
        case RangePanel:
            return 20000;
        case HardPanel:
            return 4095;
        case SoftPanel:
            return 30000;
        default:
            return 255;
    }
}

double TAmpCalibration::ValueOf(int panel, int position) {
    // The shift by 30000 lets 0.00 to 500.00 span the positions -30000 to 20000; position -28730
    // stands for 12.70.
    if (panel == RangePanel) return (position + 30000) / 100.0;
    if (panel == SoftPanel) return position / 100.0;
    return position;
}

const char* TAmpCalibration::FormatOf(int panel) {
    return panel == RangePanel || panel == SoftPanel ? "%1.2f" : "%1.0f";
}

int TAmpCalibration::Truncate(double value) {
    // The nudge makes up for values stored just short of a whole number: 2.99999 gives 3, while
    // 2.99 still gives 2.
    return int(value >= 0 ? value + 0.0001 : value - 0.0001);
}

int TAmpCalibration::PositionOf(int panel, double value) {
    if (panel == RangePanel) return int(value * 100) - 30000;
    if (panel == SoftPanel) return int(value * 100);
    return int(value);
}

void TAmpCalibration::PresetPositions(const AmpCalibrationRecord& r, int group, int p[4]) {
    const AmpGroupValues v = GroupOf(r, group);
    // A range of 12.7 is cut to 12 before scaling, giving 1200 - 30000 = -28800.
    p[RangePanel] = Truncate(v.Range) * 100 - 30000;
    p[HardPanel] = v.HardOffset;
    // The nudge comes before the scaling, so a float stored just under 1.15 gives position 115 and
    // not 114.
    const double soft = v.SoftOffset >= 0 ? v.SoftOffset + 0.0001 : v.SoftOffset - 0.0001;
    p[SoftPanel] = int(soft * 100);
    p[GainPanel] = v.Gain;
}

void TAmpCalibration::PutGroup(AmpCalibrationRecord& r, int group, const AmpGroupValues& v) {
    const int i = RangeIndex(group - 1);
    r.setValue(i, float(v.Range));
    // The gain sits in the high byte of the second word, with the low byte 0: gain 255 is stored
    // as 0xFF00, and GroupOf shifts it back down.
    r.setWords(i + 1, uint16_t(v.HardOffset), uint16_t((v.Gain & 0xFF) << 8));
    r.setValue(i + 2, float(v.SoftOffset));
}

AmpGroupValues TAmpCalibration::GroupOf(const AmpCalibrationRecord& r, int group) {
    const int i = RangeIndex(group - 1);
    AmpGroupValues v;
    v.Range = r.value(i);
    v.HardOffset = int16_t(r.firstWord(i + 1));
    v.Gain = r.secondWord(i + 1) >> 8;
    v.SoftOffset = r.value(i + 2);
    return v;
}

bool TAmpCalibration::ReadRangeLimit(TWinComms& link, int unit, double& limit) {
    short w[2] = {};
    if (!link.ReadWords(unit, 1, w, "R000024", 2)) return false;
    float v = 0;
    TWinComms::ConvertQ16(&v, w, 0);
    limit = v;
    return true;
}

bool TAmpCalibration::LeaveCalibration(TWinComms& link, int unit, int waitMs) {
    short code = 14;
    if (!link.WriteWords(unit, 1, &code, "C000324", 1)) return false;
    for (int reads = 0; reads < 3; ++reads) {
        Pause(waitMs);
        short v = 0;
        if (!link.ReadWords(unit, 1, &v, "C000324", 1)) return false;
        if (v == 0) return true;
        // The value just read is sent back before the next read. After the third read nothing is
        // written, as no read would follow.
        if (reads < 2 && !link.WriteWords(unit, 1, &v, "C000324", 1)) return false;
    }
    return true;  // the third read that is not 0 counts as finished
}

void TAutoOffset::Start() {
    for (int g = 0; g < 3; ++g) {
        // From 32 a step reaches 0 at its sixth halving (16, 8, 4, 2, 1, 0), which bounds the
        // number of crossings a group goes through.
        step_[g] = 32;
        mark_[g] = Mark::None;
    }
}

void TAutoOffset::Stop() {
    // The marks stay as they were; only Start clears them.
    for (int& s : step_) s = 0;
}

bool TAutoOffset::Running() const {
    return step_[0] != 0 || step_[1] != 0 || step_[2] != 0;
}

bool TAutoOffset::Tick(const Hooks& h) {
    if (!Running()) return false;
    float a[4] = {}, b[4] = {};
    const bool first = h.Read(a);
    if (first) {
        for (int g = 0; g < 3; ++g) {
            if (step_[g] == 0) continue;
            // A reading above 0 raises the position and any other lowers it: from 100 with step 32
            // it goes to 132 or 68.
            const int target = h.Position(g + 1) + (a[g] > 0 ? step_[g] : -step_[g]);
            const int kept = std::clamp(target, 0, 4095);
            // The limited position is set even when the group then stops: 4080 + 32 = 4112 is set
            // as 4095 and marked red.
            h.SetPosition(g + 1, kept);
            if (target != kept) {
                step_[g] = 0;
                mark_[g] = Mark::Red;
            }
        }
    }
    // A failed read skips its half of the tick; the second half needs both readings.
    if (h.Read(b) && first) {
        for (int g = 0; g < 3; ++g) {
            // A group stopped red in the first half has step 0 and is passed over, so it does not
            // turn green.
            if (step_[g] == 0) continue;
            // Opposite signs before and after the move mean that zero was passed: readings 0.4 and
            // -0.2 halve step 32 to 16.
            if ((a[g] > 0 && b[g] < 0) || (!(a[g] > 0) && b[g] > 0)) step_[g] >>= 1;
            if (b[g] == 0 || step_[g] == 0) {
                step_[g] = 0;
                mark_[g] = Mark::Green;
            }
        }
    }
    // This holds even when the last group has just stopped; the next call returns false.
    return true;
}
