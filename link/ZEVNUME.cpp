/*
 * Converts a tightening result between its structure and the stored 188-byte record, and derives
 * the judgement class. Each field is written and read by itself at its place in Offset, so neither
 * the padding of the structure nor the byte order of the machine reaches the stored bytes. toBytes
 * and fromBytes mirror each other line by line: a change to one needs the same change in the
 * other. Both expect a buffer of at least Size bytes and do not check it.
 */
#include "link/ZEVNUME.h"

#include <cstring>

#include "platform/Endian.h"

namespace {

// Copies a text field into its stored place: the bytes as they are, the last one forced to 0.
void putText(uint8_t* out, const char* text, size_t size) {
    // Reads size bytes from the source whatever its text length, so the source must be a full
    // field. A 24-byte field keeps at most 23 characters.
    std::memcpy(out, text, size);
    out[size - 1] = 0;
}

void getText(char* text, const uint8_t* in, size_t size) {
    std::memcpy(text, in, size);
    // Ends the text even if the stored bytes hold no zero.
    text[size - 1] = 0;
}

}  // namespace

void ZEVNUME::toBytes(uint8_t* out) const {
    using namespace endian;
    // The casts to unsigned keep the bit pattern, so negative numbers survive: an int16 of -1 is
    // stored as FF FF and read back as -1.
    putU32LE(out + Offset::RecNo, uint32_t(RecNo));
    putU16LE(out + Offset::SpNo, uint16_t(SpNo));
    putU16LE(out + Offset::NoJudgeMask, NoJudgeMask);
    putU16LE(out + Offset::PrNo, uint16_t(PrNo));
    putU16LE(out + Offset::Reserved, uint16_t(Reserved));
    putU32LE(out + Offset::EStep, uint32_t(EStep));
    putU32LE(out + Offset::EndItem, uint32_t(EndItem));
    // Four bytes per value: Values[11] lies at 20 + 44 = 64 and ends at 68, where TR begins.
    for (int i = 0; i < 12; ++i) putF32LE(out + Offset::Values + 4 * i, Values[i]);
    for (int i = 0; i < 3; ++i) putF32LE(out + Offset::TR + 4 * i, TR[i]);
    putF32LE(out + Offset::CycleTime, CycleTime);
    putF32LE(out + Offset::ITorque, ITorque);
    putU32LE(out + Offset::IN, uint32_t(IN));
    putU32LE(out + Offset::OUT, uint32_t(OUT));
    putU32LE(out + Offset::Indx, uint32_t(Indx));
    for (int i = 0; i < 4; ++i) putU16LE(out + Offset::JudgeBits + 2 * i, JudgeBits[i]);
    putU16LE(out + Offset::TJud, uint16_t(TJud));
    putU16LE(out + Offset::WaveCnt, uint16_t(WaveCnt));
    putText(out + Offset::ModelType, ModelType, sizeof ModelType);
    putText(out + Offset::SerialNo, SerialNo, sizeof SerialNo);
    putU32LE(out + Offset::StationNo, uint32_t(StationNo));
    putText(out + Offset::WorkPosName, WorkPosName, sizeof WorkPosName);
    // Offset 180 is not 8-aligned: the byte helpers write it without any alignment need.
    putF64LE(out + Offset::Dttm, Dttm);
}

ZEVNUME ZEVNUME::fromBytes(const uint8_t* in) {
    using namespace endian;
    ZEVNUME r;
    r.RecNo = getI32LE(in + Offset::RecNo);
    r.SpNo = getI16LE(in + Offset::SpNo);
    r.NoJudgeMask = getU16LE(in + Offset::NoJudgeMask);
    r.PrNo = getI16LE(in + Offset::PrNo);
    r.Reserved = getI16LE(in + Offset::Reserved);
    r.EStep = getI32LE(in + Offset::EStep);
    r.EndItem = getI32LE(in + Offset::EndItem);
    for (int i = 0; i < 12; ++i) r.Values[i] = getF32LE(in + Offset::Values + 4 * i);
    for (int i = 0; i < 3; ++i) r.TR[i] = getF32LE(in + Offset::TR + 4 * i);
    r.CycleTime = getF32LE(in + Offset::CycleTime);
    r.ITorque = getF32LE(in + Offset::ITorque);
    r.IN = getI32LE(in + Offset::IN);
    r.OUT = getI32LE(in + Offset::OUT);
    r.Indx = getI32LE(in + Offset::Indx);
    for (int i = 0; i < 4; ++i) r.JudgeBits[i] = getU16LE(in + Offset::JudgeBits + 2 * i);
    r.TJud = getI16LE(in + Offset::TJud);
    r.WaveCnt = getI16LE(in + Offset::WaveCnt);
    getText(r.ModelType, in + Offset::ModelType, sizeof r.ModelType);
    getText(r.SerialNo, in + Offset::SerialNo, sizeof r.SerialNo);
    r.StationNo = getI32LE(in + Offset::StationNo);
    getText(r.WorkPosName, in + Offset::WorkPosName, sizeof r.WorkPosName);
    r.Dttm = getF64LE(in + Offset::Dttm);
    return r;
}

// Several bits may be set at once, so the order of the tests is the priority: alarm, stop, limit,
// NG, OK. 0x81 gives 2 although its OK bit is set, and 0x03 gives 1.
int ZEVNUME::JudgeClass() const {
    // Only the low byte counts; bits 8 to 15 of TJud do not affect the class.
    unsigned j = unsigned(TJud) & 0xFF;
    if (j & 0x80) return 2;
    if (j & 0x40) return 3;
    if (j & 0x20) return 5;
    if (j & 0x02) return 1;
    if (j & 0x01) return 0;
    // Reached when none of the five bits is set, for example with TJud 0 or 0x04.
    return 4;
}
