/*
 * Reads and writes the record's fields as little-endian values at byte offsets, checking each
 * offset against the record's end. A read that would pass the end gives 0 or an empty text, and
 * such a write does nothing. Sanitize uses these same accessors to bring a record from outside
 * into range.
 */
#include "programs/AutoCondition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Endian.h"

bool AutoCondition::SetBytes(const uint8_t* data, size_t n) {
    if (!data || n < Size) return false;
    std::memcpy(bytes_.data(), data, Size);
    return true;
}

int32_t AutoCondition::I32(size_t offset) const {
    if (offset + 4 > Size) return 0;
    return endian::getI32LE(bytes_.data() + offset);
}

float AutoCondition::F32(size_t offset) const {
    if (offset + 4 > Size) return 0;
    float v = endian::getF32LE(bytes_.data() + offset);
    return std::isfinite(v) ? v : 0.0f;
}

std::string AutoCondition::Text(size_t offset) const {
    if (offset + TextField > Size) return {};
    const char* p = reinterpret_cast<const char*>(bytes_.data() + offset);
    return std::string(p, strnlen(p, TextField));
}

void AutoCondition::SetI32(size_t offset, int32_t v) {
    if (offset + 4 <= Size) endian::putU32LE(bytes_.data() + offset, uint32_t(v));
}

void AutoCondition::SetF32(size_t offset, float v) {
    if (offset + 4 <= Size) endian::putF32LE(bytes_.data() + offset, v);
}

void AutoCondition::SetText(size_t offset, const std::string& text) {
    if (offset + TextField > Size) return;
    std::memset(bytes_.data() + offset, 0, TextField);
    std::memcpy(bytes_.data() + offset, text.data(), std::min(text.size(), TextField - 1));
}

void AutoCondition::Zero(size_t from, size_t to) {
    to = std::min(to, Size);
    if (from < to) std::memset(bytes_.data() + from, 0, to - from);
}

void AutoCondition::Sanitize(int fallbackCourse) {
    int32_t course = I32(Course);
    // The fallback is normalised as well: whatever the caller passes, the course ends up as 0 or
    // 1.
    if (course != 0 && course != 1) SetI32(Course, fallbackCourse == 1 ? 1 : 0);
    // Every float field: the offsets that are not integers or texts.
    static constexpr size_t ints[] = {
        Course,       ScrewMat,    LeavSock,     LeavTemp, LeavTrue, FreeSock, FreeTemp, FreeSync,
        FreeSyncOut1, FreeSyncInp, FreeSyncOut2, FreeTrue, S1Kind,   S2Kind,   S2Judge,  S2Judge2,
        S2Judge3,     S2RevJudge,  S3Kind,       S3Out1,   S3Inp,    S3Out2,   S3Judge,  S4Kind};
    // Four-byte steps meet every field because all offsets are multiples of 4; offsets 4-16 and
    // 28-40 lie inside the two texts and are skipped.
    for (size_t off = 0; off < Size; off += 4) {
        if (off >= ScrewSize && off < ScrewSize + TextField) continue;
        if (off >= ToolType && off < ToolType + TextField) continue;
        bool isInt = false;
        for (size_t i : ints) isInt = isInt || i == off;
        // Not a no-op: F32 gives 0 for NaN or infinity, so writing its result back replaces those
        // and keeps finite values.
        if (!isInt) SetF32(off, F32(off));
    }
    for (size_t j : IntJudges)
        if (I32(j) < 0 || I32(j) > 4) SetI32(j, 0);
    // Only the range is tested: 2.5 stays, 4.5 becomes 0.
    for (size_t j : FloatJudges) {
        float v = F32(j);
        if (!(v >= 0.0f && v <= 4.0f)) SetF32(j, 0.0f);
    }
}
