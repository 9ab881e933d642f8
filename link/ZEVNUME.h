// The numerical result of one tightening: a fixed 188-byte little-endian record. It is stored
// whole (result database, latest-result tables), so its byte layout never changes. In memory it
// is a plain structure with named fields; toBytes/fromBytes are the only way to and from bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZEVNUME {
    static constexpr size_t Size = 188;

    // Byte offsets of the fields in the stored record.
    struct Offset {
        static constexpr size_t RecNo = 0;
        static constexpr size_t SpNo = 4;
        static constexpr size_t NoJudgeMask = 6;
        static constexpr size_t PrNo = 8;
        static constexpr size_t Reserved = 10;
        static constexpr size_t EStep = 12;
        static constexpr size_t EndItem = 16;
        static constexpr size_t Values = 20;
        static constexpr size_t TR = 68;
        static constexpr size_t CycleTime = 80;
        static constexpr size_t ITorque = 84;
        static constexpr size_t IN = 88;
        static constexpr size_t OUT = 92;
        static constexpr size_t Indx = 96;
        static constexpr size_t JudgeBits = 100;
        static constexpr size_t TJud = 108;
        static constexpr size_t WaveCnt = 110;
        static constexpr size_t ModelType = 112;
        static constexpr size_t SerialNo = 136;
        static constexpr size_t StationNo = 160;
        static constexpr size_t WorkPosName = 164;
        static constexpr size_t Dttm = 180;
    };

    // Indexes into Values: four groups (final, judge 1, judge 2, judge 3) of torque, time, angle.
    enum ValueIndex {
        FTorque = 0,
        FTime = 1,
        FAngle = 2,
        Torque1 = 3,
        Time1 = 4,
        Angle1 = 5,
        Torque2 = 6,
        Time2 = 7,
        Angle2 = 8,
        Torque3 = 9,
        Time3 = 10,
        Angle3 = 11,
    };
    // Indexes into TR.
    enum TrIndex { TrStd = 0, TrFnl = 1, TrFnlPercent = 2 };

    int32_t RecNo = 0;  // row number in the result database; 0 from the decoders
    int16_t SpNo = 0;   // unit (spindle) 1 to 32; 251/252 envelope records of the wave window
    uint16_t NoJudgeMask =
        0;             // set bit blanks a judge item (bits 9-15 final, 6-8 j1, 3-5 j2, 0-2 j3)
    int16_t PrNo = 0;  // program 1 to 31
    int16_t Reserved = 0;
    int32_t EStep = 0;    // step at which the tightening ended
    int32_t EndItem = 0;  // 0 "--", 1 Torque, 2 Angle, 3 Time, 4 IN, 5 Tr(F)%, 6 Tr(F)PH, 7 Tr(S)PH
    float Values[12] = {};  // see ValueIndex
    float TR[3] = {};       // TR(STD), TR(FNL), TR(FNL%)
    float CycleTime = 0;
    float ITorque = 0;
    int32_t IN = 0;
    int32_t OUT = 0;
    int32_t Indx = 0;  // the result's running index in the unit
    uint16_t JudgeBits[4] =
        {};                     // final, j1, j2, j3: low byte minus-NG bits, high byte plus-NG bits
    int16_t TJud = 0;           // bit 7 alarm, bit 6 stop, bit 5 limit, bit 1 NG, bit 0 OK
    int16_t WaveCnt = 0;        // number of wave samples
    char ModelType[24] = {};    // up to 16 characters, zero-terminated
    char SerialNo[24] = {};     // up to 16 characters, zero-terminated
    int32_t StationNo = 0;      // shown as Utility1
    char WorkPosName[16] = {};  // up to 8 characters, zero-terminated
    double Dttm = 0;            // days since 1899-12-30, time as fraction

    // Writes the 188-byte record.
    void toBytes(uint8_t* out) const;
    // Reads a 188-byte record. Text fields are kept zero-terminated whatever the bytes hold.
    static ZEVNUME fromBytes(const uint8_t* in);
    // Judgement class from TJud: 0 OK, 1 NG, 2 Alarm, 3 STOP, 4 ERROR, 5 LIMIT.
    int JudgeClass() const;

    bool operator==(const ZEVNUME&) const = default;
};

// The layout is contiguous: each field starts where the one before it ends.
static_assert(ZEVNUME::Offset::SpNo == ZEVNUME::Offset::RecNo + 4);
static_assert(ZEVNUME::Offset::NoJudgeMask == ZEVNUME::Offset::SpNo + 2);
static_assert(ZEVNUME::Offset::PrNo == ZEVNUME::Offset::NoJudgeMask + 2);
static_assert(ZEVNUME::Offset::Reserved == ZEVNUME::Offset::PrNo + 2);
static_assert(ZEVNUME::Offset::EStep == ZEVNUME::Offset::Reserved + 2);
static_assert(ZEVNUME::Offset::EndItem == ZEVNUME::Offset::EStep + 4);
static_assert(ZEVNUME::Offset::Values == ZEVNUME::Offset::EndItem + 4);
static_assert(ZEVNUME::Offset::TR == ZEVNUME::Offset::Values + 12 * 4);
static_assert(ZEVNUME::Offset::CycleTime == ZEVNUME::Offset::TR + 3 * 4);
static_assert(ZEVNUME::Offset::ITorque == ZEVNUME::Offset::CycleTime + 4);
static_assert(ZEVNUME::Offset::IN == ZEVNUME::Offset::ITorque + 4);
static_assert(ZEVNUME::Offset::OUT == ZEVNUME::Offset::IN + 4);
static_assert(ZEVNUME::Offset::Indx == ZEVNUME::Offset::OUT + 4);
static_assert(ZEVNUME::Offset::JudgeBits == ZEVNUME::Offset::Indx + 4);
static_assert(ZEVNUME::Offset::TJud == ZEVNUME::Offset::JudgeBits + 4 * 2);
static_assert(ZEVNUME::Offset::WaveCnt == ZEVNUME::Offset::TJud + 2);
static_assert(ZEVNUME::Offset::ModelType == ZEVNUME::Offset::WaveCnt + 2);
static_assert(ZEVNUME::Offset::SerialNo == ZEVNUME::Offset::ModelType + 24);
static_assert(ZEVNUME::Offset::StationNo == ZEVNUME::Offset::SerialNo + 24);
static_assert(ZEVNUME::Offset::WorkPosName == ZEVNUME::Offset::StationNo + 4);
static_assert(ZEVNUME::Offset::Dttm == ZEVNUME::Offset::WorkPosName + 16);
static_assert(ZEVNUME::Size == ZEVNUME::Offset::Dttm + 8);
static_assert(ZEVNUME::Size == 188);
