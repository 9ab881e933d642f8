/*
 * Models the amplifiers by reacting to accesses to the unit's C words. A write that covers the
 * apply word copies one group of settings from memory into the state; a read that touches the
 * monitor block computes the measurements from that copy and writes them to the block. Settings
 * merely written, but not applied, therefore have no effect on what is measured. One mutex guards
 * the state between the hooks and the public methods.
 */
#include "sim/SimAmplifier.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "sim/SimCommands.h"

struct SimAmplifier::State {
    std::mutex mutex;
    uint16_t groups[4][6] = {};  // in force
    int zero[3] = {2100, 1990, 2050};
    bool never[3] = {};
    int applies = 0;
};

namespace {

// Stores v as signed 16.16 fixed point, high word first: 48.0 gives 0x0030 0x0000, -0.5 gives
// 0xFFFF 0x8000.
void PutQ16(uint16_t* w, double v) {
    const uint32_t q = uint32_t(int32_t(std::lround(v * 65536.0)));
    w[0] = uint16_t(q >> 16);
    w[1] = uint16_t(q);
}

}  // namespace

SimAmplifier::SimAmplifier(SimUnit& unit) : state_(std::make_shared<State>()) {
    std::shared_ptr<State> s = state_;
    unit.addWriteHook([s](SimUnit& u, char area, uint32_t word, int count) {
        // Goes on only when the written range includes word 404, as 25 words from 380 just do.
        if (area != 'C' || word > 404 || word + uint32_t(count) <= 404) return;
        const int g = u.read('C', 404);
        if (g < 1 || g > 4) return;
        std::lock_guard<std::mutex> l(s->mutex);
        // Group g starts at 380 + 6 x (g - 1), so group 3 is taken from words 392 to 397.
        for (int k = 0; k < 6; ++k)
            s->groups[g - 1][k] = u.read('C', 380 + 6 * uint32_t(g - 1) + uint32_t(k));
        ++s->applies;
    });
    unit.addReadHook([s](SimUnit& u, char area, uint32_t word, int count) {
        // Any overlap with words 366 to 403 refreshes the whole block.
        if (area != 'C' || word > 403 || word + uint32_t(count) <= 366) return;
        if (u.read('C', 365) != 1) return;
        uint16_t w[38] = {};
        std::lock_guard<std::mutex> l(s->mutex);
        for (int g = 0; g < 3; ++g) {
            const int diff = s->zero[g] - int(s->groups[g][2]);
            // With zero point 2100 and hard offset 2000 this gives 1.0 A, or 1.5 A for a group
            // that never crosses.
            const double amps = s->never[g] ? std::abs(diff) * 0.01 + 0.5 : diff * 0.01;
            PutQ16(w + 2 * g, amps);
            w[8 + 2 * g] = s->groups[g][4];
            w[9 + 2 * g] = s->groups[g][5];
        }
        PutQ16(w + 6, 48.0 + (int(s->groups[3][2]) - 2048) * 0.01);
        // Measured values take w[0] to w[7], soft offsets w[8] to w[13] and the groups the 24
        // words from w[14], 38 in all.
        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 6; ++k) w[14 + 6 * g + k] = s->groups[g][k];
        u.writeBlock('C', 366, w, 38);
    });
}

void SimAmplifier::setZeroPoint(int group, int hardOffset) {
    std::lock_guard<std::mutex> l(state_->mutex);
    if (group >= 0 && group < 3) state_->zero[group] = hardOffset;
}

void SimAmplifier::setNeverCrosses(int group, bool on) {
    std::lock_guard<std::mutex> l(state_->mutex);
    if (group >= 0 && group < 3) state_->never[group] = on;
}

int SimAmplifier::hardOffset(int group) const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return group >= 0 && group < 4 ? state_->groups[group][2] : 0;
}

int SimAmplifier::applies() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->applies;
}

void SimStoreAmpPresets(SimCommands& commands) {
    // Eight words of a preset item as the mailbox keeps them (low byte first).
    auto item = [&](int number, const uint16_t w[8]) {
        uint8_t p[16];
        for (int i = 0; i < 8; ++i) {
            p[2 * i] = uint8_t(w[i]);
            p[2 * i + 1] = uint8_t(w[i] >> 8);
        }
        commands.setPage(number, p);
    };
    // Each step fills two items: k = 3 gives range 25 << 3 = 200 and items 11 and 12. Item 4 is
    // filled once, after the loop.
    for (int k = 0; k < 4; ++k) {
        const uint16_t range = uint16_t(25 << k);  // 25, 50, 100, 200 A
        const uint16_t phase[8] = {range, 0, 2048, 0x8000, range, 0, 2048, 0x8000};
        const uint16_t dc[8] = {uint16_t(range * 2), 0, 2040, 0x7800, range, 0, 2048, 0x8000};
        item(2 * k + 5, phase);
        item(2 * k + 6, dc);
    }
    const uint16_t voltage[8] = {500, 0, 2048, 0x6400, 0, 0, 0, 0};
    item(4, voltage);
}
