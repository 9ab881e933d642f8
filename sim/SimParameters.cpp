#include "sim/SimParameters.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "sim/SimUnit.h"

namespace {

void Write32(SimUnit& u, uint32_t word, uint32_t v) {
    u.write('R', word, uint16_t(v >> 16));
    u.write('R', word + 1, uint16_t(v));
}

// Four octets in two words, the first octet in the high byte of the first word.
void WriteOctets(SimUnit& u, uint32_t word, int a, int b, int c, int d) {
    u.write('R', word, uint16_t((a << 8) | b));
    u.write('R', word + 1, uint16_t((c << 8) | d));
}

}  // namespace

uint16_t SimPatternWord(uint32_t word, int seed) {
    return uint16_t((word * 2654435761u + uint32_t(seed) * 40503u) >> 16) | 1;
}

void SimFillPattern(SimUnit& u, int seed) {
    std::vector<uint16_t> w(48000);
    for (uint32_t i = 0; i < w.size(); ++i) w[i] = SimPatternWord(i, seed);
    u.writeBlock('R', 0, w);
    std::vector<uint16_t> v(16576);
    for (uint32_t i = 0; i < v.size(); ++i) v[i] = SimPatternWord(503000 + i, seed);
    u.writeBlock('R', 503000, v);
}

void SimDemoParameters(SimUnit& u, int seed) {
    // Serial ports: baud rate and device, each a pair of words, high word first.
    Write32(u, 100, 9600);
    Write32(u, 102, 0x20005);  // RS-232C CH1: printer
    Write32(u, 104, 19200);
    Write32(u, 106, 0x20001);  // RS-485: ZEV
    Write32(u, 108, 115200);
    Write32(u, 110, 0x10007);  // RS-232C CH2: PC App(ASCII)
    u.write('R', 685, 1);      // CH1 prints at program end
    u.write('R', 686, 0);

    // Fieldbus settings: DeviceNet, fieldbus chosen, static normal extension.
    u.write('R', 13, 2);
    u.write('R', 14, 0);
    u.write('R', 15, 1);
    WriteOctets(u, 16, 127, 0, 10, 50);
    WriteOctets(u, 18, 255, 0, 0, 0);
    WriteOctets(u, 20, 127, 0, 10, 1);
    u.write('R', 22, 2);
    u.write('R', 23, 0);
    u.write('R', 28, 1);
    u.write('R', 29, 1);
    char name[17] = {};
    std::snprintf(name, sizeof name, "ZEV-STATION-%02d", seed % 100);
    for (int k = 0; k < 8; ++k)
        u.write('R', 30 + uint32_t(k),
                uint16_t((uint8_t(name[2 * k]) << 8) | uint8_t(name[2 * k + 1])));

    // Static item codes: every data word empty (254), then a few items in banks 0 and 1.
    for (uint32_t w = 0; w < 8 * 16; ++w) {
        u.write('R', 400 + w, 254);
        u.write('R', 530 + w, 254);
    }
    for (int r = 0; r < 7; ++r) u.write('R', 400 + uint32_t(r), uint16_t(r + 1));  // common
    // Program 1: step 1 and 2 items, then a program item of kind 2.
    u.write('R', 416, uint16_t((1 << 10) | (1 << 4) | 2));
    u.write('R', 417, uint16_t((1 << 10) | (2 << 4) | 2));
    u.write('R', 418, uint16_t((1 << 10) | (2 << 4) | 1));
    for (int r = 0; r < 8; ++r) u.write('R', 530 + uint32_t(r), uint16_t(r + 1));
    u.write('R', 546, uint16_t((2 << 10) | (1 << 4) | 1));
    u.write('R', 547, uint16_t((2 << 10) | (2 << 4) | 1));

    // "Others": TR sampling interval, TR operation data count, integration reset, history
    // update and torque filter.
    u.write('R', 47246, 2);
    u.write('R', 47244, uint16_t(1 + seed % 16));  // TR mean times, 1 to 16
    u.write('R', 688, 1);
    u.write('R', 694, 0);
    u.write('R', 24, 1);
}
