/*
 * Plays the module side of three handshakes on the unit's C words: a refresh request that clears
 * after some reads, a loop test that counts on ticks, and area data that changes on ticks. The
 * write hook starts or stops the work, and the read and tick hooks carry it on. They share one
 * State under its mutex with the setters, which tests may call at any time. The hooks hold that
 * State by shared pointer and take the unit as an argument.
 */
#include "sim/SimFieldbus.h"

#include <mutex>

#include "sim/SimUnit.h"

struct SimFieldbus::State {
    std::mutex mutex;
    int refreshReads = 2;
    int refreshLeft = 0;
    bool refreshSilent = false;
    int refreshRequests = 0;
    int areaTicks = 0;
    int areaLeft = 0;
    uint16_t areaValue = 0;
    int loopTicks = 20;
    int loopLeft = 0;
    bool looping = false;
    std::vector<uint16_t> commCodes;
};

namespace {

// The end is exclusive: a block of 5 words from 110 covers 110 to 114, so a multi-word access
// triggers the same behaviour as a single-word one.
bool Covers(uint32_t word, int count, uint32_t target) {
    return target >= word && target < word + uint32_t(count);
}

void PutOctets(SimUnit& u, uint32_t word, const uint8_t o[4]) {
    u.write('C', word, uint16_t(o[0] << 8 | o[1]));
    u.write('C', word + 1, uint16_t(o[2] << 8 | o[3]));
}

}  // namespace

SimFieldbus::SimFieldbus(SimUnit& unit) : state_(std::make_shared<State>()), unit_(unit) {
    std::shared_ptr<State> s = state_;
    const int n = unit.number();
    // Each digit gets four bits, so unit 12 gives 0x12. The modulo keeps the tens within their
    // nibble for unit numbers from 160 up.
    unit.write('C', 19, uint16_t(((n / 10) % 16) << 4 | (n % 10)));
    // The module's own addresses until a test sets others: loopback-range values.
    const uint8_t ip[4] = {127, 0, 10, uint8_t(n)}, mask[4] = {255, 255, 255, 0},
                  gw[4] = {127, 0, 10, 254};
    setModuleAddresses(ip, mask, gw);
    unit.addWriteHook([s](SimUnit& u, char area, uint32_t word, int count) {
        if (area != 'C') return;
        // The value is tested as well as the range, because a block write across this word may
        // leave something other than 1 there.
        if (Covers(word, count, 114) && u.read('C', 114) == 1) {
            std::lock_guard<std::mutex> l(s->mutex);
            ++s->refreshRequests;
            s->refreshLeft = s->refreshReads;
            // With zero reads configured the request completes inside the write itself, without
            // waiting for a read.
            if (s->refreshLeft == 0 && !s->refreshSilent) u.write('C', 114, 0);
        }
        // The code is logged before it is judged, so codes that neither start nor stop the loop
        // appear in commCodes() too.
        if (Covers(word, count, 483)) {
            std::lock_guard<std::mutex> l(s->mutex);
            const uint16_t code = u.read('C', 483);
            s->commCodes.push_back(code);
            if (code >= 1 && code <= 4) {
                s->looping = true;
                s->loopLeft = s->loopTicks;
            } else if (code >= 21 && code <= 24) {
                s->looping = false;
            }
        }
    });
    unit.addReadHook([s](SimUnit& u, char area, uint32_t word, int count) {
        if (area != 'C' || !Covers(word, count, 114)) return;
        std::lock_guard<std::mutex> l(s->mutex);
        // A silent module returns before the countdown, so a pending request keeps its remaining
        // reads and resumes once silence is switched off.
        if (s->refreshSilent || u.read('C', 114) == 0) return;
        if (s->refreshLeft > 0) --s->refreshLeft;
        if (s->refreshLeft == 0) u.write('C', 114, 0);
    });
    unit.addTickHook([s](SimUnit& u) {
        std::lock_guard<std::mutex> l(s->mutex);
        // The countdown moves only while looping. The two counters live in unit memory and are not
        // reset by a new start, so they continue from what the words hold.
        if (s->looping && --s->loopLeft <= 0) {
            s->loopLeft = s->loopTicks;
            const uint16_t loops = uint16_t(u.read('C', 484) + 1);
            u.write('C', 484, loops);
            if (loops % 10 == 0) u.write('C', 485, uint16_t(u.read('C', 485) + 1));
        }
        if (s->areaTicks > 0 && --s->areaLeft <= 0) {
            s->areaLeft = s->areaTicks;
            ++s->areaValue;
            for (uint32_t base : {26u, 70u}) {
                // The low byte follows the counter under a fixed high byte: the first change
                // writes 0x4101 to C30 and C74, and 1 to C34 and C78.
                u.write('C', base + 4, uint16_t(0x4100 + (s->areaValue & 0xFF)));
                u.write('C', base + 8, s->areaValue);
            }
        }
    });
}

void SimFieldbus::setRefreshReads(int reads) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->refreshReads = reads < 0 ? 0 : reads;
}

void SimFieldbus::setRefreshSilent(bool silent) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->refreshSilent = silent;
}

int SimFieldbus::refreshRequests() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->refreshRequests;
}

// Touches unit memory and no State, hence no lock. It uses the stored unit reference, so the unit
// must still exist.
void SimFieldbus::setModuleAddresses(const uint8_t ip[4], const uint8_t mask[4],
                                     const uint8_t gateway[4]) {
    PutOctets(unit_, 800, ip);
    PutOctets(unit_, 802, mask);
    PutOctets(unit_, 804, gateway);
}

void SimFieldbus::setAreaChanges(int ticks) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->areaTicks = ticks < 0 ? 0 : ticks;
    // Restarting the countdown puts the first change a full interval after this call.
    state_->areaLeft = state_->areaTicks;
}

void SimFieldbus::setCommLoopTicks(int ticks) {
    std::lock_guard<std::mutex> l(state_->mutex);
    // A loop already being counted finishes with its old length; the new one applies from the next
    // reload.
    state_->loopTicks = ticks < 1 ? 1 : ticks;
}

std::vector<uint16_t> SimFieldbus::commCodes() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->commCodes;
}
