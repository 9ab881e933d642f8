/*
 * Turns the wave window's settings into a fixed 904-byte little-endian block and back, and loads
 * and saves that block as a file. toBytes and fromBytes go through the same offsets field by
 * field, so a change to one needs the matching change in the other, or stored values come back in
 * the wrong fields. Input too short for a whole block ends in Defaults, so loading yields usable
 * settings and reports no error. Numbers pass through the endian helpers, which keeps the host's
 * byte order and struct padding out of the format.
 */
#include "waves/WaveSettings.h"

#include <fstream>
#include <iterator>

#include "platform/Endian.h"
#include "platform/FileReplace.h"

namespace {
// Red goes into the low byte, as in the stored colours: rgb(255, 128, 0) gives 255 + 128 * 256 =
// 33023, or 0x000080FF.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}

constexpr uint32_t kSlotColours[WaveSettings::Slots] = {
    rgb(255, 128, 128), rgb(255, 255, 128), rgb(128, 255, 128), rgb(0, 255, 128),
    rgb(128, 255, 255), rgb(0, 128, 255),   rgb(255, 128, 192), rgb(255, 128, 255),
    rgb(255, 0, 0),     rgb(255, 255, 0),   rgb(128, 255, 0),   rgb(0, 255, 64),
    rgb(0, 255, 255),   rgb(0, 128, 192),   rgb(128, 128, 192), rgb(255, 0, 255),
    rgb(128, 64, 64),   rgb(255, 128, 64),  rgb(0, 255, 0),     rgb(0, 128, 128),
    rgb(0, 64, 128),    rgb(128, 128, 255), rgb(128, 0, 64),    rgb(255, 0, 128),
    rgb(128, 0, 0),     rgb(255, 128, 0),   rgb(0, 128, 0),     rgb(0, 128, 64),
    rgb(0, 0, 255),     rgb(0, 0, 160),     rgb(128, 0, 128),   rgb(128, 0, 255)};

constexpr uint32_t kPostJudgeColours[WaveSettings::PostJudgeItems] = {
    rgb(0, 255, 0),     rgb(0, 255, 255),   rgb(0, 255, 0),     rgb(255, 255, 0),
    rgb(255, 0, 255),   rgb(0, 255, 255),   rgb(255, 128, 128), rgb(255, 255, 128),
    rgb(128, 255, 128), rgb(128, 255, 255), rgb(0, 128, 255)};

// The cast keeps the bit pattern, so a negative value survives the round trip through getI32: -1
// is stored as FF FF FF FF.
void putI32(uint8_t* p, int32_t v) {
    endian::putU32LE(p, uint32_t(v));
}
int32_t getI32(const uint8_t* p) {
    return endian::getI32LE(p);
}
}  // namespace

// Line widths, display flags and chart scales are left at the zeros of their member initialisers,
// so a new slot starts hidden with the thinnest pen.
WaveSettings WaveSettings::Defaults(int /*mode*/) {
    WaveSettings s;
    for (int i = 0; i < Slots; ++i) s.Slot[i].Colour = int32_t(kSlotColours[i]);
    // Setting the low byte is enough, because the array starts zeroed and the block is
    // little-endian: 01 00 reads as 1.
    s.Reserved532[0] = 1;  // the first word of the block is 1
    for (int i = 0; i < PostJudgeItems; ++i) {
        s.PostJudgeColour[i] = int32_t(kPostJudgeColours[i]);
        s.PostJudgeUse[i] = 1;
    }
    return s;
}

std::string WaveSettings::DefaultBlock(int mode) {
    return Defaults(mode).toBytes();
}

std::string WaveSettings::toBytes() const {
    // Sized up front because the fields are written at absolute offsets and not appended.
    std::string out(Size, '\0');
    auto* b = reinterpret_cast<uint8_t*>(out.data());
    for (int i = 0; i < Slots; ++i) {
        uint8_t* p = b + Offset::Slots + size_t(i) * SlotStyle::Size;
        putI32(p, Slot[i].LineWidth);
        putI32(p + 4, Slot[i].Colour);
        putI32(p + 8, Slot[i].Display);
    }
    for (int i = 0; i < Charts; ++i) {
        // The last chart, i = 6, starts at 384 + 6 * 20 = 504 and ends at 524, where the zone line
        // fields begin.
        uint8_t* p = b + Offset::Scales + size_t(i) * ChartScale::Size;
        endian::putF32LE(p, Scale[i].YMin);
        endian::putF32LE(p + 4, Scale[i].YMax);
        endian::putF32LE(p + 8, Scale[i].XMin);
        endian::putF32LE(p + 12, Scale[i].XMax);
        endian::putU16LE(p + 16, uint16_t(Scale[i].XMode));
        endian::putU16LE(p + 18, uint16_t(Scale[i].XAll));
    }
    for (int i = 0; i < 2; ++i) {
        endian::putU16LE(b + Offset::ZoneLineDisplay + 2 * size_t(i), uint16_t(ZoneLineDisplay[i]));
        b[Offset::ZoneLineWidth + size_t(i)] = ZoneLineWidth[i];
        putI32(b + Offset::ZoneLineColour + 4 * size_t(i), ZoneLineColour[i]);
    }
    std::copy(Reserved528.begin(), Reserved528.end(), b + Offset::Reserved528);
    std::copy(Reserved532.begin(), Reserved532.end(), b + Offset::Reserved532);
    putI32(b + Offset::JudgeDisplay, JudgeDisplay);
    putI32(b + Offset::PostJudgeDisplay, PostJudgeDisplay);
    for (int i = 0; i < PostJudgeItems; ++i) {
        putI32(b + Offset::PostJudgeColour + 4 * size_t(i), PostJudgeColour[i]);
        putI32(b + Offset::PostJudgeUse + 4 * size_t(i), PostJudgeUse[i]);
    }
    putI32(b + Offset::BackColour, BackColour);
    std::copy(Reserved900.begin(), Reserved900.end(), b + Offset::Reserved900);
    return out;
}

WaveSettings WaveSettings::fromBytes(const uint8_t* b, size_t size, int mode) {
    // This one test covers the reads below, whose last byte is 903. The values are taken as
    // stored, without range checks, so code that needs a bounded value has to clamp it, as the pen
    // width code does.
    if (!b || size < Size) return Defaults(mode);
    WaveSettings s;
    for (int i = 0; i < Slots; ++i) {
        const uint8_t* p = b + Offset::Slots + size_t(i) * SlotStyle::Size;
        s.Slot[i] = {getI32(p), getI32(p + 4), getI32(p + 8)};
    }
    for (int i = 0; i < Charts; ++i) {
        const uint8_t* p = b + Offset::Scales + size_t(i) * ChartScale::Size;
        // The braces fill ChartScale in declaration order, so reordering its members would swap
        // the limits without a compiler error.
        s.Scale[i] = {endian::getF32LE(p),      endian::getF32LE(p + 4),  endian::getF32LE(p + 8),
                      endian::getF32LE(p + 12), endian::getI16LE(p + 16), endian::getI16LE(p + 18)};
    }
    for (int i = 0; i < 2; ++i) {
        s.ZoneLineDisplay[i] = endian::getI16LE(b + Offset::ZoneLineDisplay + 2 * size_t(i));
        s.ZoneLineWidth[i] = b[Offset::ZoneLineWidth + size_t(i)];
        s.ZoneLineColour[i] = getI32(b + Offset::ZoneLineColour + 4 * size_t(i));
    }
    std::copy(b + Offset::Reserved528, b + Offset::Reserved528 + 2, s.Reserved528.begin());
    std::copy(b + Offset::Reserved532, b + Offset::Reserved532 + 260, s.Reserved532.begin());
    s.JudgeDisplay = getI32(b + Offset::JudgeDisplay);
    s.PostJudgeDisplay = getI32(b + Offset::PostJudgeDisplay);
    for (int i = 0; i < PostJudgeItems; ++i) {
        s.PostJudgeColour[i] = getI32(b + Offset::PostJudgeColour + 4 * size_t(i));
        s.PostJudgeUse[i] = getI32(b + Offset::PostJudgeUse + 4 * size_t(i));
    }
    s.BackColour = getI32(b + Offset::BackColour);
    std::copy(b + Offset::Reserved900, b + Offset::Reserved900 + 4, s.Reserved900.begin());
    return s;
}

const char* WaveSettings::FileName(int mode) {
    return mode == 0 ? "WaveSetting.zdt" : "WaveSettingView.zdt";
}

WaveSettings WaveSettings::Load(const std::filesystem::path& file, int mode) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Defaults(mode);
    std::string data(Size, '\0');
    in.read(data.data(), std::streamsize(Size));
    // The byte count decides, so a file cut short is rejected as a whole. Bytes past the first 904
    // are never read.
    if (size_t(in.gcount()) < Size) return Defaults(mode);
    return fromBytes(reinterpret_cast<const uint8_t*>(data.data()), Size, mode);
}

bool WaveSettings::Save(const std::filesystem::path& file, std::string* err) const {
    return filereplace::ReplaceFile(file, toBytes(), err);
}
