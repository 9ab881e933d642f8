// Monitor, wave and debug operations of TWinComms: the voltage wave, the extra wave channels
// and wave parameters, live monitor values, the communication, rotary switch and LED tests,
// the step trace, the voltage, and the serial and LAN line monitors.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "link/LinkUi.h"
#include "link/OpsWords.h"
#include "link/TWinComms.h"

using namespace opswords;

namespace {

// Takes a 32-bit value spread over two words, with 16 fraction bits: a joined value of 98304 gives
// 98304 / 65536 = 1.5.
double Q16(const short* w) {
    return double(Join32(w)) / 65536.0;
}

// A pause of the voltage-wave poll, in short slices between which the window side processes
// its pending messages, so the program keeps painting through the minute a recording may take.
void PauseProcessing(int ms) {
    constexpr int kSlice = 10;
    // The deadline is fixed once, so time spent handling messages counts towards the pause instead
    // of lengthening it. Messages are handled at least once, even for a pause of 0 ms.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        LinkUi().ProcessMessages();
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds(0)) return;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(kSlice)));
    }
}

}  // namespace

// Returns 0 on success, 1 when a transfer fails, 2 when the unit reports more points than the
// record holds, and 3 when it reports none. The record is cleared first, so no points of an
// earlier wave survive a failure.
int TWinComms::ReadVoltageWave(int unit, VoltageWaveRecord& record) {
    record = VoltageWaveRecord{};
    short head[8] = {};
    if (!ReadWords(unit, 1, head, "R536000", 8)) return 1;
    const int points = uint16_t(head[1]);
    if (points == 0) return 3;
    if (points > VoltageWaveRecord::MaxPoints) return 2;
    // The second read starts again at the header, so the buffer holds 8 header words plus two
    // words per point: 100 points need 208 words. The count from the first read sizes both the
    // buffer and the loop.
    std::vector<short> w(8 + 2 * size_t(points));
    if (!ReadWords(unit, 1, w.data(), "R536000", int(w.size()))) return 1;
    std::memcpy(record.header, w.data(), sizeof record.header);
    if (record.header[0] == 0) record.header[0] = 1;
    for (int i = 0; i < points; ++i) record.points[i] = float(Q16(w.data() + 8 + 2 * i));
    // The value read here is not used, but a failed read still makes the call return 1, with the
    // record already filled.
    short last = 0;
    if (!ReadWords(unit, 1, &last, "R047192", 1)) return 1;
    return 0;
}

// Writes 1 to D008594 and polls the same word until it reads 0. Returns 0 when that happens, 1
// when a transfer fails and 2 when the time limit runs out.
int TWinComms::StartVoltageWave(int unit) {
    const auto start = std::chrono::steady_clock::now();
    short one = 1;
    if (!WriteWords(unit, 1, &one, "D008594", 1)) return 1;
    // The limit is tested only before a read, so the call can overrun it by one read and one
    // pause. The clock starts before the write, whose duration therefore counts too.
    while (std::chrono::steady_clock::now() - start <
           std::chrono::milliseconds(Timing.VoltageWaveLimit)) {
        short v = 0;
        if (!ReadWords(unit, 1, &v, "D008594", 1)) return 1;
        // Every read is followed by the pause, also the one that saw the recording done: the
        // unit is given that time before its recording is fetched.
        PauseProcessing(Timing.VoltageWavePoll);
        if (v == 0) return 0;
    }
    return 2;
}

// A dir of 0 reads and 1 writes; any other dir transfers nothing and still returns true. A stored
// 0 is reported as 1, as ReadVoltageWave does with the first header word.
bool TWinComms::TransferVoltageWaveSetting(int unit, int& value, int dir) {
    short w = 0;
    if (dir == 0) {
        if (!ReadWords(unit, 1, &w, "R536005", 1)) return false;
        value = w == 0 ? 1 : w;
        return true;
    }
    if (dir != 1) return true;
    w = short(value);
    return WriteWords(unit, 1, &w, "R536005", 1);
}

// Both values share one word: exp1 = 3 and exp2 = 5 are written as 0x0305 and read back as 3 and
// 5. The unsigned casts keep a high byte of 0x80 or more from reading back negative.
bool TWinComms::TransferWaveChannels(int unit, int& exp1, int dir, int& exp2) {
    short w = 0;
    if (dir == 0) {
        if (!ReadWords(unit, 1, &w, "R047145", 1)) return false;
        exp1 = uint16_t(w) >> 8;
        exp2 = uint16_t(w) & 0xFF;
        return true;
    }
    if (dir != 1) return true;
    // The word keeps exp1's low byte in its high byte, as it always did; a value whose
    // multiple of 256 leaves the int range is refused (nothing is written).
    if (exp1 < kMinWaveChannels1 || exp1 > kMaxWaveChannels1) return false;
    w = short(uint16_t(exp1 * 256 + (exp2 & 0xFF)));
    return WriteWords(unit, 1, &w, "R047145", 1);
}

bool TWinComms::TransferWaveParameters(int unit, short words[4], int dir) {
    if (dir == 0) return ReadWords(unit, 1, words, "R047200", 4);
    if (dir == 1) return WriteWords(unit, 1, words, "R047200", 4);
    return true;
}

bool TWinComms::ReadMonitorValues(int unit, MonitorValueBlock& block) {
    short w[22] = {};
    if (!ReadWords(unit, 1, w, "C000326", 22)) return false;
    MonitorValueBlock b;
    // Each call on the cursor takes the next words, so the order of the calls is the layout of the
    // 22 words. Leaving one out or swapping calls of different width shifts the fields that
    // follow.
    WordCursor c(w, 0);
    c.Words(b.words0);
    c.Q16(b.motorSpeed);
    c.Bits(b.encoderPosition);
    c.Q16(b.current);
    c.Scaled(b.torque, 100);
    c.Word(b.word12);
    c.Word(b.driverStatus);
    c.Bits(b.angleOrigin);
    c.Word(b.word16);
    c.Word(b.word17);
    c.Q16(b.temperature);
    c.Q16(b.value20);
    block = b;
    return true;
}

// Kinds 0 and 1 write to the same word with different offsets: a value of 3 is sent as 4 or as 24.
// Kind 2 fills two words, so value must have room for both, and kind 3 zeroes those two in the
// unit.
bool TWinComms::TransferCommTest(int unit, short* value, int kind) {
    short w = 0;
    switch (kind) {
        case 0:
            w = short(value[0] + 1);
            return WriteWords(unit, 1, &w, "C000483", 1);
        case 1:
            w = short(value[0] + 21);
            return WriteWords(unit, 1, &w, "C000483", 1);
        case 2:
            return ReadWords(unit, 1, value, "C000484", 2);
        case 3: {
            short zeros[2] = {};
            return WriteWords(unit, 1, zeros, "C000484", 2);
        }
        default:
            return false;
    }
}

bool TWinComms::ReadRotarySwitch(int unit, int out[3]) {
    short w[2] = {};
    if (!ReadWords(unit, 1, w, "C000018", 2)) return false;
    // The low byte of the second word carries two 4-bit values: 0x25 gives out[0] = 2 and out[1] =
    // 5.
    out[0] = (uint16_t(w[1]) >> 4) & 0x0F;
    out[1] = uint16_t(w[1]) & 0x0F;
    out[2] = w[0];
    return true;
}

// Converts the 32 entries of four words in place. Words 2 and 3 of an entry hold a float
// afterwards if its flag byte is non-zero; otherwise they keep the raw bits, so readers must check
// the flag.
bool TWinComms::ReadTrace(int unit, short block[128]) {
    if (!ReadWords(unit, 1, block, "D008702", 128)) return false;
    for (int i = 0; i < 32; ++i) {
        short* e = block + 4 * i;
        const unsigned flag = uint16_t(e[1]) & 0xFF;
        const int32_t raw = Join32(e + 2);
        float v;
        // The low seven bits take precedence over 0x80: with flag 0x81 a raw 1234 becomes 12.34,
        // with 0x80 alone it becomes 1234.0.
        if (flag & 0x7F)
            v = float(double(raw) / 100.0);
        else if (flag & 0x80)
            v = float(raw);
        else
            continue;
        std::memcpy(e + 2, &v, 4);
    }
    return true;
}

// Here 1 reads and 2 writes, unlike the 0 and 1 of the dir parameters above; any other kind does
// nothing and returns true.
bool TWinComms::TransferLedTest(int unit, int& value, int kind) {
    short w = 0;
    if (kind == 1) {
        if (!ReadWords(unit, 1, &w, "D008578", 1)) return false;
        value = w;
        return true;
    }
    if (kind != 2) return true;
    w = short(value);
    return WriteWords(unit, 1, &w, "D008578", 1);
}

bool TWinComms::ReadVoltage(int unit, double& volts) {
    short w[2] = {};
    if (!ReadWords(unit, 1, w, "C000294", 2)) return false;
    volts = Q16(w);
    return true;
}

// Modes 0 and 3 return 1 on success. Modes 1 and 2 return the number of characters copied, or 0
// with text and position untouched when nothing is new. Failures give -1. The caller passes the
// returned position as from in the next call.
int TWinComms::ReadSerialMonitor(int unit, int mode, char* text, unsigned& position, int from) {
    const int kRing = 256;
    switch (mode) {
        case 0: {
            short w[3] = {short(from), 0, 0};
            return WriteWords(unit, 1, w, "C001000", 3) ? 1 : -1;
        }
        case 1:
        case 2: {
            short pos[2] = {};
            if (!ReadWords(unit, 1, pos, "C001001", 2)) return -1;
            const int write = uint16_t(pos[mode - 1]);
            // Positions from the unit or the caller outside the ring are not used as indexes.
            if (write >= kRing || from < 0 || from >= kRing) return -1;
            if (write == from) return 0;
            short ring[kRing / 2];
            if (!ReadWords(unit, 1, ring, mode == 1 ? "C001003" : "C001131", kRing / 2)) return -1;
            char bytes[kRing];
            std::memcpy(bytes, ring, kRing);
            SwapBytes(bytes, kRing);
            // Equal positions have already returned, so count is 1 to 255 and text needs up to 256
            // bytes with the terminator. Across the wrap, from = 250 and write = 4 give 4 - 250 +
            // 256 = 10 characters: bytes 250 to 255, then 0 to 3.
            const int count = write - from + (from >= write ? kRing : 0);
            for (int i = 0, k = from; i < count; ++i, k = (k + 1) % kRing) text[i] = bytes[k];
            text[count] = '\0';
            position = unsigned(write);
            return count;
        }
        case 3: {
            short zero = 0;
            return WriteWords(unit, 1, &zero, "C001000", 1) ? 1 : -1;
        }
        default:
            return -1;
    }
}

// LanMonitorPosition carries the read position from call to call, so the caller passes none. Modes
// 0 and 4 set it back to 0 before their write, even if that write then fails. A return of 0 means
// success, nothing new or an unknown mode.
int TWinComms::ReadLanMonitor(int unit, int mode, char* text) {
    const int kRing = 16384;
    switch (mode) {
        case 0: {
            LanMonitorPosition = 0;
            short w[4] = {0, 0, 0, 1};
            return WriteWords(unit, 1, w, "D017000", 4) ? 0 : -1;
        }
        case 1:
        case 6: {
            const unsigned remembered = LanMonitorPosition;
            short head[3] = {};
            if (!ReadWords(unit, 1, head, "D017000", 3)) return -1;
            const unsigned write = uint16_t(head[0]);
            if (write >= unsigned(kRing) || LanMonitorPosition >= unsigned(kRing)) return -1;
            if (write == LanMonitorPosition) return 0;
            // Across the wrap, a remembered 16380 and a write position of 5 give 5 + 16384 - 16380
            // = 9 characters. The most is 16383, so text needs up to 16384 bytes with the
            // terminator.
            const int count = write > LanMonitorPosition ? int(write - LanMonitorPosition)
                                                         : int(write + kRing - LanMonitorPosition);
            std::vector<short> ring(kRing / 2);
            if (!ReadWords(unit, 1, ring.data(), "D017010", kRing / 2)) return -1;
            std::vector<char> bytes(kRing);
            std::memcpy(bytes.data(), ring.data(), kRing);
            SwapBytes(bytes.data(), kRing);
            unsigned p = LanMonitorPosition;
            for (int i = 0; i < count; ++i) {
                text[i] = bytes[p];
                p = (p + 1) % kRing;
            }
            text[count] = '\0';
            // Mode 6 leaves the position where it was, so the next read delivers the same
            // characters again; mode 1 consumes them.
            LanMonitorPosition = mode == 6 ? remembered : p;
            return count;
        }
        case 2:
        case 3: {
            short v = mode == 2 ? 0 : 1;
            return WriteWords(unit, 1, &v, "D017003", 1) ? 0 : -1;
        }
        // Zeroes the first three words only, so the word at D017003 that modes 2 and 3 set keeps
        // its value, whereas mode 0 sets it to 1.
        case 4: {
            LanMonitorPosition = 0;
            short w[3] = {};
            return WriteWords(unit, 1, w, "D017000", 3) ? 0 : -1;
        }
        case 5: {
            short v = 0;
            if (!ReadWords(unit, 1, &v, "D017003", 1)) return -1;
            // Only text[0] is set, to the low byte of the word; no terminator follows, so this is
            // not a string.
            text[0] = char(v & 0xFF);
            return 0;
        }
        default:
            return 0;
    }
}
