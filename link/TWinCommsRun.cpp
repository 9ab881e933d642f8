// Clock, I/O bits, PC I/O mode, unit and run status, start and stop of programs, resets, date
// format, sensor commands and version words.
#include "link/LinkStore.h"
#include "link/OpsWords.h"
#include "link/SpindleReceiveSetting.h"
#include "link/TWinComms.h"

namespace {

// Reads (dir 0) or writes (dir 1) the one-word setting at address; any other dir does nothing.
bool TransferWord(TWinComms& c, int unit, int& value, const char* address, int dir) {
    // A read sign-extends the word into value: a stored 0xFFFF comes back as -1. When the read
    // fails, value keeps what it held.
    short w = 0;
    if (dir == 0) {
        if (!c.ReadWords(unit, 1, &w, address, 1)) return false;
        value = w;
        return true;
    }
    if (dir == 1) {
        // Only the low 16 bits go out: 40000 is sent as 0x9C40, which a later read returns as
        // -25536.
        w = short(uint16_t(value));
        return c.WriteWords(unit, 1, &w, address, 1);
    }
    return true;
}

// One word per unit, then two trailing words at indexes 32 and 33. The block is written from
// D000018, so those two land at D000050 and D000051.
constexpr int kRunBlockWords = 34;
// Lies below the program number, which is multiplied by 4 and so begins at bit 2.
constexpr int kStartBit = 2;
constexpr int kEmergencyStop = 128;

}  // namespace

// The clock is read from C000013 but written to C000010, and a write takes two steps: the three
// date words first, then a 1 to C000009, sent only once the date words got through.
bool TWinComms::TransferClock(int unit, double& value, int dir) {
    short w[3] = {};
    if (dir == 0) {
        if (!ReadWords(unit, 1, w, "C000013", 3)) return false;
        ControllerDateToDateTime(w, value);  // a clock never set reads as the fallback date
        return true;
    }
    if (dir == 1) {
        // A value that cannot be converted ends the call before anything is sent.
        if (!DateTimeToControllerDate(value, w)) return false;
        if (!WriteWords(unit, 1, w, "C000010", 3)) return false;
        short latch = 1;
        return WriteWords(unit, 1, &latch, "C000009", 1);
    }
    return true;
}

// Kind 0 moves both pairs, 1 only C000118, 2 only C000166; any other kind moves nothing and still
// returns true. If the second pair fails on a read, bits[0] has already been replaced.
bool TWinComms::TransferIoBits(int unit, int bits[2], int dir, int kind) {
    if (dir != 0 && dir != 1) return true;
    int next = 0;
    struct Part {
        bool wanted;
        const char* address;
    } parts[2] = {{kind == 0 || kind == 1, "C000118"}, {kind == 0 || kind == 2, "C000166"}};
    for (const Part& p : parts) {
        if (!p.wanted) continue;
        short w[2] = {};
        if (dir == 0) {
            if (!ReadWords(unit, 1, w, p.address, 2)) return false;
            bits[next] = opswords::Join32(w);
        } else {
            opswords::Split32(bits[next], w);
            if (!WriteWords(unit, 1, w, p.address, 2)) return false;
        }
        // Advances only for a pair that was moved, so a single pair always uses bits[0], even
        // C000166.
        ++next;
    }
    return true;
}

bool TWinComms::TransferPcIoMode(int unit, int& mode, int dir) {
    return TransferWord(*this, unit, mode, "D000000", dir);
}

int TWinComms::ReadUnitStatus(int unit, int& value) {
    // d[0] is D000001 here, while ReadRunStatus starts at D000000, so the same word sits one index
    // higher there.
    short d[12] = {};
    if (!ReadWords(unit, 1, d, "D000001", 12)) return 3;
    value = d[9];  // D000010
    const int error = uint16_t(d[1]);
    const int bits = uint16_t(d[0]);
    // The error word outranks the status bits and travels in the upper half: error 5 returns 5 *
    // 65536 + 2 = 327682. Compare the low 16 bits with 2 to recognise it.
    if (error != 0) return (error << 16) + 2;
    if (bits & 0x8000) return 1;
    if (d[11] == 99) return 5;
    if (bits & 0x4000) return 0;
    return 4;
}

// judgement is written only when 0 is returned; with any other result the caller's old value
// stays.
int TWinComms::ReadRunStatus(int unit, int& judgement) {
    short d[9] = {};
    if (!ReadWords(unit, 1, d, "D000000", 9)) return 3;
    const int error = uint16_t(d[2]);
    if (error != 0) return (error << 16) + 2;
    if (uint16_t(d[1]) & 0x8000) return 1;
    judgement = d[8];
    return 0;
}

// Returns 2 when the status could not be read and 1 for status 1. Everything else gives 0,
// including a unit that reports an error.
int TWinComms::CheckUnitBusy(int unit) {
    int value = 0;
    const int s = ReadUnitStatus(unit, value);
    return s == 3 ? 2 : s == 1 ? 1 : 0;
}

int TWinComms::StartProgram(int unit, int program) {
    // A program number outside 1..31 would reach other input bits (128 is the emergency stop).
    if (program < 1 || program > 31) return 2;
    short on = 1, off = 0;
    // Program 5 gives 5 * 4 + 2 = 22; the highest, 31, gives 126, just below the emergency stop
    // bit.
    int bits[2] = {program * 4 + kStartBit, 0};
    // The input bits are sent only if switching to PC control succeeded. Kind 1 sends bits[0]
    // alone.
    if (!WriteWords(unit, 1, &on, "D000000", 1) || !TransferIoBits(unit, bits, 1, 1)) {
        // Never leave the unit under PC control after a failed step.
        WriteWords(unit, 1, &off, "D000000", 1);
        return 2;
    }
    opswords::Pause(10);
    // A failure here also returns 2, although the start bits have already been delivered, so 2
    // does not prove that the program was not started.
    if (!WriteWords(unit, 1, &off, "D000000", 1)) return 2;
    return 0;
}

int TWinComms::EmergencyStop(int unit) {
    short on = 1, off = 0;
    int bits[2] = {kEmergencyStop, 0};
    if (!WriteWords(unit, 1, &on, "D000000", 1) || !TransferIoBits(unit, bits, 1, 1)) {
        WriteWords(unit, 1, &off, "D000000", 1);  // best effort: hand control back
        return 2;
    }
    if (!WriteWords(unit, 1, &off, "D000000", 1)) return 2;
    return 0;
}

namespace {

// Sends the broadcast run block bracketed by the PC I/O mode, each write three times (a
// broadcast is never answered); `between` runs after the block. True when every write left the
// program.
template <typename Between>
bool broadcastRunBlock(TWinComms& comms, const short (&block)[kRunBlockWords], Between between) {
    short on = 1, off = 0;
    bool ok = true;
    // The write stands before "&& ok" so that all three sends go out even after one has failed.
    for (int i = 0; i < 3; ++i)
        ok = comms.WriteWords(TWinComms::kAllUnits, 1, &on, "D000000", 1) && ok;
    for (int i = 0; i < 3; ++i)
        ok = comms.WriteWords(TWinComms::kAllUnits, 1, block, "D000018", kRunBlockWords) && ok;
    // Runs while the PC I/O mode is still on, and also when an earlier write failed.
    between();
    for (int i = 0; i < 3; ++i)
        ok = comms.WriteWords(TWinComms::kAllUnits, 1, &off, "D000000", 1) && ok;
    return ok;
}

}  // namespace

bool TWinComms::StartPrograms(const int programs[32], bool wait) {
    short block[kRunBlockWords] = {};
    // Index i belongs to unit i + 1, and 0 leaves that unit without a start bit. The mask 0x7C
    // keeps five program bits, so no number can reach bit 128.
    for (int i = 0; i < kUnits; ++i)
        block[i] = programs[i] != 0 ? short(((programs[i] * 4) & 0x7C) | kStartBit) : 0;
    block[32] = 0;
    block[33] = 1;
    int running = 0;
    const bool sent = broadcastRunBlock(*this, block, [&] {
        if (!wait) {
            opswords::Pause(50);
            return;
        }
        for (int i = 0; i < kUnits; ++i) {
            if (programs[i] == 0) continue;
            int judgement = 0;
            // Each chosen unit is asked once; one that reports an error or does not reply is not
            // counted.
            if (ReadRunStatus(i + 1, judgement) == 1) ++running;
        }
    });
    // With wait, one running unit is enough for true, and a call with no program chosen returns
    // false. Without it, the result tells only that the writes were sent.
    return sent && (!wait || running > 0);
}

bool TWinComms::StopPrograms(const int selected[32]) {
    short block[kRunBlockWords] = {};
    for (int i = 0; i < kUnits; ++i) block[i] = selected[i] != 0 ? short(kEmergencyStop) : 0;
    block[32] = 0;
    block[33] = 1;
    return broadcastRunBlock(*this, block, [] {});
}

// The unit argument is ignored: the code is broadcast to all units.
bool TWinComms::ResetErrors(int /*unit*/, int code) {
    short w = short(uint16_t(code));
    bool sent = true;
    for (int i = 0; i < 3; ++i) sent = WriteWords(kAllUnits, 1, &w, "C000017", 1) && sent;
    return sent;
}

// Unlike ResetErrors, this addresses units one by one, even for kAllUnits, where units not enabled
// in the settings are skipped.
bool TWinComms::WriteResetCommand(int unit, int code) {
    short w = short(uint16_t(code));
    if (unit >= 1 && unit <= kUnits) return WriteWords(unit, 1, &w, "C000017", 1);
    if (unit != kAllUnits) return false;
    for (int u = 1; u <= kUnits; ++u) {
        if (LinkReceiveValue(u, SpindleReceiveSetting::Enabled) != 0)
            WriteWords(u, 1, &w, "C000017", 1);  // failures are not reported
    }
    return true;
}

bool TWinComms::TransferDateFormat(int unit, int& format, int dir) {
    return TransferWord(*this, unit, format, "R000008", dir);
}

bool TWinComms::WriteSensorCommand(int unit, int kind) {
    // Kind 0 sends 1 and then 2, the second only if the first succeeded. An unknown kind sends
    // nothing and returns true.
    auto send = [&](short v) { return WriteWords(unit, 1, &v, "D000006", 1); };
    switch (kind) {
        case 0:
            return send(1) && send(2);
        case 1:
            return send(1);
        case 2:
            return send(2);
        case 3:
            return send(3);
        default:
            return true;
    }
}

bool TWinComms::ReadVersions(int unit, int& fpgaVersion, int& softwareVersion) {
    short w = 0;
    if (!ReadWords(unit, 1, &w, "R000010", 1)) return false;
    softwareVersion = w;
    // If this second read fails, softwareVersion has already been updated while fpgaVersion is
    // unchanged.
    if (!ReadWords(unit, 1, &w, "C000007", 1)) return false;
    fpgaVersion = w;
    return true;
}
