// The I/V amplifier calibration's work without the dialog: the up-down positions of the four
// panels of each amplifier group, the record a settings or preset write sends, the range
// limit, leaving calibration, and the automatic offset of the three current groups.
//
// Groups are numbered 1 to 4 (U phase, W phase, DC current, DC voltage), as the dialog's
// group boxes; panels 0 range, 1 hard offset, 2 soft offset, 3 gain.
#pragma once

#include <cstdint>
#include <functional>

#include "link/AmpCalibrationRecord.h"

class TWinComms;

// The four panel values of one group as the dialog shows them.
struct AmpGroupValues {
    double Range = 0;       // 0.00 to 500.00
    int HardOffset = 0;     // 0 to 4095
    double SoftOffset = 0;  // -300.00 to 300.00
    int Gain = 0;           // 0 to 255
};

class TAmpCalibration {
public:
    enum Panel { RangePanel, HardPanel, SoftPanel, GainPanel };
    static constexpr int kGroups = 4;

    // The up-down limits of a panel.
    static int MinPosition(int panel);
    static int MaxPosition(int panel);
    // The value a position stands for ((position + 30000) / 100 for a range, / 100 for a soft
    // offset) and its text ("%1.2f" for range and soft offset, "%1.0f" for the others).
    static double ValueOf(int panel, int position);
    static const char* FormatOf(int panel);
    // The position of a value typed in the number pad (value x 10^decimals, cut toward zero;
    // minus 30000 for a range).
    static int PositionOf(int panel, double value);
    // A value nudged 0.0001 away from zero, then cut toward zero.
    static int Truncate(double value);

    // The positions of a group read from a preset or a monitor record: the range cut to a
    // whole number (12.7 shows 12.00).
    static void PresetPositions(const AmpCalibrationRecord& preset, int group, int positions[4]);
    // The group's values in a record for a settings or preset write (check byte 0).
    static void PutGroup(AmpCalibrationRecord& record, int group, const AmpGroupValues& v);
    static AmpGroupValues GroupOf(const AmpCalibrationRecord& record, int group);

    // The range limit: two words at "R000024" as one Q16 value; false when the read failed.
    static bool ReadRangeLimit(TWinComms& link, int unit, double& limit);
    // Leaves calibration: command 14 to "C000324"; after 50 ms the register is read; a value
    // other than 0 is written back and read again 50 ms later, three times at most. False when
    // a write or read failed. waitMs: the pause (50 ms on a unit).
    static bool LeaveCalibration(TWinComms& link, int unit, int waitMs = 50);
};

// The automatic offset of the three current groups: each group's hard offset walks by its
// step toward the point where the measured current crosses zero; the step halves at every
// crossing. A group whose offset would leave 0..4095 stops red; one that reaches 0 (or whose
// step has run out) stops green.
class TAutoOffset {
public:
    enum class Mark { None, Red, Green };
    struct Hooks {
        // The four measured values (mode 6); false when the read failed.
        std::function<bool(float values[4])> Read;
        // The hard offset position of current group 1..3, and setting it (which writes it).
        std::function<int(int group)> Position;
        std::function<void(int group, int position)> SetPosition;
    };

    void Start();  // every step 32
    void Stop();   // every step 0
    bool Running() const;
    int Step(int group) const { return step_[group - 1]; }
    Mark MarkOf(int group) const { return mark_[group - 1]; }
    // One tick: read A, move, read B, halve or stop. False when it found every step 0 (the
    // automatic offset has ended).
    bool Tick(const Hooks& hooks);

private:
    int step_[3] = {};
    Mark mark_[3] = {Mark::None, Mark::None, Mark::None};
};
