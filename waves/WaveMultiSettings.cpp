/*
 * Converts the multi-spindle settings between the struct and their raw block, field by field at
 * fixed offsets, and carries that block to and from disk. toBytes and fromBytes mirror each other,
 * so a field changed in one has to change in the other at the same offset. Load and Defaults both
 * end in fromBytes, so file bytes and built-in defaults enter the struct by the same path; Save
 * goes out through toBytes. Values pass through as stored, without clamping.
 */
#include "waves/WaveMultiSettings.h"

#include <cstring>
#include <string_view>

#include "platform/Endian.h"
#include "platform/FileReplace.h"

namespace {
using O = WaveMultiSettings::Offset;

int32_t i32(const uint8_t* b, size_t at) {
    return endian::getI32LE(b + at);
}
uint32_t u32(const uint8_t* b, size_t at) {
    return endian::getU32LE(b + at);
}
// The cast keeps the bit pattern: -1 is stored as four FF bytes and comes back as -1 through i32.
void put(uint8_t* b, size_t at, int32_t v) {
    endian::putU32LE(b + at, uint32_t(v));
}
void putU(uint8_t* b, size_t at, uint32_t v) {
    endian::putU32LE(b + at, v);
}
// Slots lie page after page: page 1, slot 2 starts at (1 * 32 + 2) * 16 = 544. The caller keeps
// page and slot in range.
size_t filterAt(int page, int slot) {
    return O::Filters + size_t(page * WaveMultiSettings::SlotsPerPage + slot) * SlotFilter::Size;
}
}  // namespace

WaveMultiSettings::Block WaveMultiSettings::toBytes() const {
    // The writes below cover the whole block: 1024 bytes of filters, 56 of flags, colours and
    // reserved words, and 768 of zone table make 1848.
    Block out{};
    uint8_t* b = out.data();
    for (int p = 0; p < Pages; ++p)
        for (int s = 0; s < SlotsPerPage; ++s) {
            const SlotFilter& f = Filters[p][s];
            const size_t at = filterAt(p, s);
            put(b, at, f.Unit);
            put(b, at + 4, f.Program);
            put(b, at + 8, f.WorkPosition);
            // Reserved words are written too, so that loading and saving a file gives back the
            // same bytes.
            put(b, at + 12, f.Reserved);
        }
    put(b, O::Reserved1024, Reserved1024[0]);
    put(b, O::Reserved1024 + 4, Reserved1024[1]);
    put(b, O::PJ_JudgeFrameDisp, PJ_JudgeFrameDisp);
    put(b, O::PJ_ZoneLineDisp, PJ_ZoneLineDisp);
    put(b, O::PJ_BlockingPointDisp, PJ_BlockingPointDisp);
    put(b, O::JudgeRangeDisp, JudgeRangeDisp);
    put(b, O::ZoneLineDisp, ZoneLineDisp);
    put(b, O::Reserved1052, Reserved1052);
    put(b, O::DisplayRefreshing, DisplayRefreshing);
    put(b, O::Reserved1060, Reserved1060);
    putU(b, O::DataLineColor, DataLineColor);
    putU(b, O::JudgeRangeColor, JudgeRangeColor);
    putU(b, O::ZoneLineColor, ZoneLineColor);
    putU(b, O::BlockingPointColor, BlockingPointColor);
    for (int u = 0; u < 32; ++u) {
        // The entry of unit u + 1: unit 3 (u = 2) starts at 1080 + 2 * 24 = 1128, with the table
        // number in the first 4 of its 24 bytes.
        const size_t at = O::ZoneTable + size_t(u) * ZoneTableEntry::Size;
        put(b, at, ZoneTable[u].TableNumber);
        // Copied as plain bytes, so no byte order applies to them.
        std::memcpy(b + at + 4, ZoneTable[u].Reserved.data(), ZoneTable[u].Reserved.size());
    }
    return out;
}

WaveMultiSettings WaveMultiSettings::fromBytes(const Block& block) {
    const uint8_t* b = block.data();
    WaveMultiSettings m;
    for (int p = 0; p < Pages; ++p)
        for (int s = 0; s < SlotsPerPage; ++s) {
            SlotFilter& f = m.Filters[p][s];
            const size_t at = filterAt(p, s);
            f.Unit = i32(b, at);
            f.Program = i32(b, at + 4);
            f.WorkPosition = i32(b, at + 8);
            f.Reserved = i32(b, at + 12);
        }
    m.Reserved1024[0] = i32(b, O::Reserved1024);
    m.Reserved1024[1] = i32(b, O::Reserved1024 + 4);
    m.PJ_JudgeFrameDisp = i32(b, O::PJ_JudgeFrameDisp);
    m.PJ_ZoneLineDisp = i32(b, O::PJ_ZoneLineDisp);
    m.PJ_BlockingPointDisp = i32(b, O::PJ_BlockingPointDisp);
    m.JudgeRangeDisp = i32(b, O::JudgeRangeDisp);
    m.ZoneLineDisp = i32(b, O::ZoneLineDisp);
    m.Reserved1052 = i32(b, O::Reserved1052);
    m.DisplayRefreshing = i32(b, O::DisplayRefreshing);
    m.Reserved1060 = i32(b, O::Reserved1060);
    m.DataLineColor = u32(b, O::DataLineColor);
    m.JudgeRangeColor = u32(b, O::JudgeRangeColor);
    m.ZoneLineColor = u32(b, O::ZoneLineColor);
    m.BlockingPointColor = u32(b, O::BlockingPointColor);
    for (int u = 0; u < 32; ++u) {
        const size_t at = O::ZoneTable + size_t(u) * ZoneTableEntry::Size;
        m.ZoneTable[u].TableNumber = i32(b, at);
        std::memcpy(m.ZoneTable[u].Reserved.data(), b + at + 4, m.ZoneTable[u].Reserved.size());
    }
    return m;
}

WaveMultiSettings WaveMultiSettings::Defaults() {
    return fromBytes(WaveSettingDefaults::WaveMultiSettings());
}

bool WaveMultiSettings::Load(const std::filesystem::path& path) {
    Block b{};
    // Runs on failure as well, since b then holds the defaults: the former settings are replaced
    // either way, and the result tells only where the new ones came from.
    const bool ok = WaveSettingDefaults::LoadWaveMultiSettings(path, b);
    *this = fromBytes(b);
    return ok;
}

bool WaveMultiSettings::Save(const std::filesystem::path& path) const {
    const Block b = toBytes();
    // The view carries an explicit size because the block contains zero bytes, and it points into
    // b, which has to outlive the call.
    return filereplace::ReplaceFile(
        path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}
