// The Easy prog condition: everything the wizard knows about one job in one fixed 380-byte
// little-endian record. Bytes 0-135 hold the user's inputs (course, screw, tool, stage choices
// and values), bytes 136-379 the four-stage parameter set generated from them and reviewed in
// the confirmation grids.
//
// The record is kept as its raw bytes; fields are read and written by offset through the
// explicit little-endian helpers, never by casting. Readers are forgiving: a float that is
// not finite reads as 0, and a text field reads at most its 16 bytes (a field without a NUL
// is cut there).
//
// Hand-over to the program sheet: the wizard passes a complete record (inputs from the
// controls, parameter set from the grids) and the tool type text; the receiver copies the
// 380 bytes (Bytes() or the record by value) at once and keeps no reference to the wizard's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class AutoCondition {
public:
    static constexpr size_t Size = 380;
    static constexpr size_t InputSize = 136;  // bytes 0-135; the parameter set follows
    static constexpr size_t TextField = 16;   // a text field: 15 characters and a NUL

    // ---- inputs ----
    static constexpr size_t Course = 0;            // i32: 0 leave course, 1 free course
    static constexpr size_t ScrewSize = 4;         // char[16]
    static constexpr size_t ScrewMat = 20;         // i32: 0 Normal .. 3 High-tension2
    static constexpr size_t ScrewMaxTrq = 24;      // f32 Nm
    static constexpr size_t ToolType = 28;         // char[16]
    static constexpr size_t ToolMaxTrq = 44;       // f32 Nm
    static constexpr size_t ToolMinTrq = 48;       // f32 Nm
    static constexpr size_t ToolMaxSpd = 52;       // f32 rpm
    static constexpr size_t ToolFullScale = 56;    // f32 Nm (0 when the tool is not listed)
    static constexpr size_t LeavSock = 60;         // i32 choice 0-4
    static constexpr size_t LeavTemp = 64;         // i32 choice 0-2
    static constexpr size_t LeavTrue = 68;         // i32 choice 0
    static constexpr size_t LeavTarTrq = 72;       // f32 Nm
    static constexpr size_t LeavUppTrq = 76;       // f32 Nm
    static constexpr size_t LeavLowTrq = 80;       // f32 Nm
    static constexpr size_t FreeSock = 84;         // i32 choice 0-4
    static constexpr size_t FreeTemp = 88;         // i32 choice 0-3
    static constexpr size_t FreeTempTarTrq = 92;   // f32 Nm
    static constexpr size_t FreeTempInsAng = 96;   // f32 turns until seated
    static constexpr size_t FreeSync = 100;        // i32 choice 0-3
    static constexpr size_t FreeSyncTrq = 104;     // f32 Nm
    static constexpr size_t FreeSyncOut1 = 108;    // i32
    static constexpr size_t FreeSyncInp = 112;     // i32
    static constexpr size_t FreeSyncOut2 = 116;    // i32
    static constexpr size_t FreeTrue = 120;        // i32 choice 0-3
    static constexpr size_t FreeTrueTarTrq = 124;  // f32 Nm
    static constexpr size_t FreeTrueSngTrq = 128;  // f32 Nm
    static constexpr size_t FreeTrueTarAng = 132;  // f32 deg

    // ---- stage 1, socket match ----
    static constexpr size_t S1Kind =
        136;  // i32: 0 none, 1 plus, 2 minus, 3 minus/plus, 4 plus/minus
    static constexpr size_t S1Speed1 = 140, S1Angle1 = 144, S1Speed2 = 148, S1Angle2 = 152;
    static constexpr size_t S1TrqLimit = 156, S1TimeLimit = 160;
    // ---- stage 2, temporary tightening ----
    static constexpr size_t S2Kind = 164;  // i32: 0 none, 1 torque only, 2 angle, 3 reversal
    static constexpr size_t S2RunSpeed = 168, S2RunTrq = 172, S2SeatSpeed = 176, S2TarTrq = 180;
    static constexpr size_t S2Time = 184, S2SeatAngle = 188;
    static constexpr size_t S2Judge = 192, S2Judge2 = 196;  // i32 judge selections
    static constexpr size_t S2TrqUpp = 200, S2TrqLow = 204;
    static constexpr size_t S2Judge3 = 208;  // i32
    static constexpr size_t S2AngUpp = 212, S2AngLow = 216, S2TimeUpp = 220, S2TimeLow = 224;
    static constexpr size_t S2RevJudge = 228;  // i32
    static constexpr size_t S2RevUpp = 232, S2RevLow = 236;
    // ---- stage 3, synchronisation or stole ----
    static constexpr size_t S3Kind = 240;  // i32: 0 none, 1 torque keep, 2 torque off, 3 stole
    static constexpr size_t S3Speed = 244, S3Time1 = 248, S3Time2 = 252, S3StoleTrq1 = 256;
    static constexpr size_t S3SyncTrq = 260, S3StoleTrq2 = 264;
    static constexpr size_t S3Out1 = 268, S3Inp = 272, S3Out2 = 276, S3Judge = 280;  // i32
    static constexpr size_t S3TrqUpp = 284, S3TrqLow = 288;
    // ---- stage 4, true tightening ----
    static constexpr size_t S4Kind = 292;  // i32: 0 none, 1 torque, 2 angle, 3 yield
    static constexpr size_t S4AppSpeed = 296, S4AppTrq = 300, S4Speed = 304, S4TarTrq = 308;
    static constexpr size_t S4YieldTrq = 312, S4SnagTrq = 316, S4YieldRate = 320;
    static constexpr size_t S4Time = 324, S4Angle = 328, S4TrqLimit = 332;
    static constexpr size_t S4TrqJudge = 336, S4SnagJudge = 340;  // f32 judge selections
    static constexpr size_t S4TrqUpp = 344, S4TrqLow = 348;
    static constexpr size_t S4AngJudge = 352;  // f32 judge selection
    static constexpr size_t S4AngUpp = 356, S4AngLow = 360, S4TimeUpp = 364, S4TimeLow = 368;
    static constexpr size_t S4RateUpp = 372, S4RateLow = 376;

    // The four stage kinds in stage order.
    static constexpr size_t StageKind[4] = {S1Kind, S2Kind, S3Kind, S4Kind};
    // The judge selections (0 none, 1-3 Judge1-3, 4 Final): integers in stages 2 and 3,
    // integral floats in stage 4.
    static constexpr size_t IntJudges[5] = {S2Judge, S2Judge2, S2Judge3, S2RevJudge, S3Judge};
    static constexpr size_t FloatJudges[3] = {S4TrqJudge, S4SnagJudge, S4AngJudge};

    AutoCondition() { bytes_.fill(0); }

    const std::array<uint8_t, Size>& Bytes() const { return bytes_; }
    const uint8_t* Data() const { return bytes_.data(); }
    // Takes the first Size bytes of data (n must be at least Size; less leaves the record as it
    // was and gives false).
    bool SetBytes(const uint8_t* data, size_t n);

    int32_t I32(size_t offset) const;
    // A float that is not finite reads as 0.
    float F32(size_t offset) const;
    // At most 16 bytes, up to the first NUL.
    std::string Text(size_t offset) const;
    void SetI32(size_t offset, int32_t v);
    void SetF32(size_t offset, float v);
    // At most 15 characters and a NUL; the rest of the field is zero.
    void SetText(size_t offset, const std::string& text);
    // Zeroes bytes [from, to).
    void Zero(size_t from, size_t to);

    // Mends a record read from outside: a course other than 0 or 1 becomes fallbackCourse,
    // non-finite floats 0, judge selections outside 0-4 become 0.
    void Sanitize(int fallbackCourse);

    bool operator==(const AutoCondition& o) const { return bytes_ == o.bytes_; }

private:
    std::array<uint8_t, Size> bytes_;
};

static_assert(AutoCondition::FreeTrueTarAng + 4 == AutoCondition::InputSize);
static_assert(AutoCondition::S4RateLow + 4 == AutoCondition::Size);
static_assert(AutoCondition::ToolType - AutoCondition::ScrewSize == AutoCondition::TextField + 8);
static_assert(AutoCondition::S2RevLow + 4 == AutoCondition::S3Kind);
static_assert(AutoCondition::S3TrqLow + 4 == AutoCondition::S4Kind);
static_assert(AutoCondition::S1TimeLimit + 4 == AutoCondition::S2Kind);
