/*
 * Writes plausible live values into a unit's memory so that monitor windows have something to
 * show. Each tick derives the output bits, advances a simple motor model by real elapsed time and,
 * when due, adds a serial exchange. A frame hook copies network traffic into a ring in the D area.
 * Both hooks and the public methods work on one State under its mutex, and the ring positions are
 * kept in unit memory, where a client can read or change them.
 */
#include "sim/SimMonitors.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kPcIoMode = 0, kStatusBits = 1, kErrorCode = 2, kJudgement = 8;  // D
constexpr uint32_t kOutputs = 166;                                                  // C, 2 words
constexpr uint32_t kMotorBlock = 326, kMotorVolts = 372, kThermal = 296, kVoltage = 294;  // C
constexpr uint32_t kSerialStart = 1000, kSerialIn = 1003, kSerialOut = 1131;              // C
constexpr int kSerialRing = 256;
constexpr uint32_t kLanHead = 17000, kLanSwitch = 17003, kLanRing = 17010;  // D
constexpr int kLanRingBytes = 16384;
// Two bytes share a word, so the ring takes 8192 words and ends at 17010 + 8192 - 1 = 25201.
constexpr uint32_t kLanLast = kLanRing + kLanRingBytes / 2 - 1;

// Q16 fixed point, rounded to nearest: 24.0 is stored as 1572864. The signed step keeps the two's
// complement pattern of negative values.
void putQ16(SimUnit& u, uint32_t word, double v) {
    u.write32('C', word, uint32_t(int32_t(std::lround(v * 65536.0))));
}

// Bytes into a ring of words, byte k the high byte of word k / 2 for even k.
uint32_t putRing(SimUnit& u, char area, uint32_t ring, int size, uint32_t at, const uint8_t* bytes,
                 size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t k = at % uint32_t(size);
        const uint32_t w = ring + k / 2;
        // Only half of the word is replaced, so the neighbouring byte has to be read first and
        // written back with it.
        const uint16_t old = u.read(area, w);
        u.write(area, w,
                k % 2 == 0 ? uint16_t((bytes[i] << 8) | (old & 0xFF))
                           : uint16_t((old & 0xFF00) | bytes[i]));
        at = k + 1;
    }
    // Wraps the result as well: after byte 255 of a 256-byte ring the position is 256, which is
    // returned as 0. With no bytes the position comes back merely reduced.
    return at % uint32_t(size);
}

}  // namespace

struct SimMonitors::State {
    SimUnit* unit = nullptr;  // owns the hooks that keep this state, so it outlives them
    std::mutex mutex;
    SimMonitorConfig cfg;
    bool fixedVoltage = false;
    double voltage = 24.0;
    Clock::time_point start = Clock::now();
    Clock::time_point lastMotion = Clock::now();
    Clock::time_point nextSerial = Clock::now();
    // Numbers the request and answer lines; both lines of one exchange use the same value.
    int serialCount = 0;
    double speed = 0, position = 0, torque = 0, temperature = 35.0, thermal = 0;
    uint64_t lanBytes = 0;

    // Rebuilds the whole bit pattern from the D words on every call, so no bit can linger from an
    // earlier state. A standby unit whose last judgement was 1 shows 1 + 4 = 5.
    void outputs(SimUnit& u) {
        // In this mode the PC owns the output words, and a write here would undo what it set.
        if (u.read('D', kPcIoMode) == 2) return;
        const uint16_t status = u.read('D', kStatusBits);
        const bool running = status & 0x8000;
        const bool alarm = u.read('D', kErrorCode) != 0;
        const uint16_t judgement = u.read('D', kJudgement);
        uint32_t bits = 0;
        if (!running && !alarm && (status & 0x4000)) bits |= 1u;
        if (running) bits |= 2u;
        if (!running && judgement == 1) bits |= 4u;
        if (!running && judgement == 2) bits |= 8u;
        if (alarm) bits |= 16u;
        u.write32('C', kOutputs, bits);
    }

    void motion(SimUnit& u, Clock::time_point now) {
        const double dt = std::chrono::duration<double>(now - lastMotion).count();
        // Steps under 20 ms are skipped without moving lastMotion, so their time is added to the
        // next step and none is lost.
        if (dt < 0.02) return;
        lastMotion = now;
        const double t = std::chrono::duration<double>(now - start).count();
        const bool running = u.read('D', kStatusBits) & 0x8000;
        // The gear ratio is stored times 100, so 5000 means 50.0. Zero or negative records fall
        // back to 1.0 here and to 8192 pulses below, which keeps the motor moving on an empty tool
        // record.
        const double gearRaw = double(int32_t(u.read32('R', 202))) / 100.0;
        const double pulsesRaw = double(int32_t(u.read32('R', 246)));
        const double gear = gearRaw > 0 ? gearRaw : 1.0;
        const double pulses = pulsesRaw > 0 ? pulsesRaw : 8192.0;
        // A product of two sines stays within -1 to 1 and depends only on the time since start, so
        // no random generator is needed.
        const double noise = std::sin(t * 7.3) * std::sin(t * 2.1);
        if (running) {
            // Rates are per second and scaled by dt, so the ramp does not depend on the tick rate:
            // 200 rpm is reached in 0.2 s, and the stop below takes 0.1 s.
            speed = std::min(speed + 1000.0 * dt, 200.0);  // output rpm
            torque = std::min(torque + 25.0 * dt, 12.0);
            temperature = std::min(temperature + 0.5 * dt, 60.0);
            thermal = std::min(thermal + 8.0 * dt, 100.0);
        } else {
            speed = std::max(speed - 2000.0 * dt, 0.0);
            torque = std::max(torque - 60.0 * dt, 0.0);
            temperature = std::max(temperature - 0.05 * dt, 35.0);
            thermal = std::max(thermal - 1.0 * dt, 0.0);
        }
        // Output rpm times gear gives motor rpm; dividing by 60 gives turns per second. At 200
        // rpm, gear 1, 8192 pulses and 0.03 s this adds 819.2 pulses. The displayed noise is left
        // out, so an idle motor does not drift.
        position += speed * gear / 60.0 * pulses * dt;
        // Starts again from 0 before the value could pass the int32 range it is cast to below.
        if (position > 2.0e9) position = 0;
        const double motorSpeed = speed * gear + noise * 2.0;
        putQ16(u, kMotorBlock + 4, motorSpeed);
        u.write32('C', kMotorBlock + 6, uint32_t(int32_t(position)));
        putQ16(u, kMotorBlock + 8, 0.2 + torque * 0.8 + noise * 0.05);
        u.write32('C', kMotorBlock + 10,
                  uint32_t(int32_t(std::lround((torque + noise * 0.03) * 100))));
        putQ16(u, kMotorBlock + 18, temperature + noise * 0.2);
        putQ16(u, kMotorBlock + 20, 0);
        putQ16(u, kMotorVolts, 282.0 + noise * 1.5 - torque * 0.4);
        u.write32('C', kThermal, uint32_t(int32_t(thermal)));
        // A voltage set by a test replaces the whole formula. Otherwise the supply sways by 0.08 V
        // and sags with load, by 0.24 V at the full torque of 12.
        putQ16(u, kVoltage,
               fixedVoltage ? voltage : cfg.supplyVolts + 0.08 * std::sin(t * 3.7) - torque * 0.02);
    }

    void serial(SimUnit& u, Clock::time_point now) {
        const uint16_t port = u.read('C', kSerialStart);
        if (cfg.serialLineMs <= 0 || port < 1 || port > 3) {
            // While nothing is recorded the due time keeps moving ahead, so the first line comes
            // about one interval after a port is named instead of at once.
            nextSerial = now + std::chrono::milliseconds(std::max(cfg.serialLineMs, 1));
            return;
        }
        if (now < nextSerial) return;
        nextSerial = now + std::chrono::milliseconds(cfg.serialLineMs);
        char body[16];
        // The modulo keeps the number at two digits, so P99 is followed by P00.
        std::snprintf(body, sizeof body, "P%02d REQ", serialCount % 100);
        std::vector<uint8_t> in{0x02};
        in.insert(in.end(), body, body + std::strlen(body));
        in.insert(in.end(), {0x0D, 0x0A});
        std::snprintf(body, sizeof body, "P%02d OK", serialCount % 100);
        std::vector<uint8_t> out{0x06};
        out.insert(out.end(), body, body + std::strlen(body));
        out.insert(out.end(), {0x0D, 0x0A});
        ++serialCount;
        putSerialLocked(u, 0, in);
        putSerialLocked(u, 1, out);
    }

    // The caller must hold the mutex, since the position is read, used and written back as one
    // step.
    static void putSerialLocked(SimUnit& u, int ring, const std::vector<uint8_t>& bytes) {
        const uint32_t posWord = kSerialStart + 1 + uint32_t(ring & 1);
        // The position word is ordinary memory that may hold a larger value; the modulo brings it
        // back into the ring.
        const uint32_t at = u.read('C', posWord) % kSerialRing;
        const uint32_t next = putRing(u, 'C', ring == 0 ? kSerialIn : kSerialOut, kSerialRing, at,
                                      bytes.data(), bytes.size());
        u.write('C', posWord, uint16_t(next));
    }

    void putLanLocked(SimUnit& u, const uint8_t* bytes, size_t count) {
        const uint32_t at = u.read('D', kLanHead) % kLanRingBytes;
        u.write('D', kLanHead,
                uint16_t(putRing(u, 'D', kLanRing, kLanRingBytes, at, bytes, count)));
        // This total is never wrapped, unlike the head word, so it still shows progress after the
        // ring has gone round.
        lanBytes += count;
    }
};

SimMonitors::SimMonitors(SimUnit& unit, SimMonitorConfig cfg) : state_(std::make_shared<State>()) {
    std::shared_ptr<State> s = state_;
    s->unit = &unit;
    s->cfg = cfg;
    s->voltage = cfg.supplyVolts;
    // Seeds the words before any tick; with motion switched off they keep these values.
    putQ16(unit, kVoltage, cfg.supplyVolts);
    putQ16(unit, kMotorBlock + 18, s->temperature);
    putQ16(unit, kMotorVolts, 282.0);
    unit.addTickHook([s](SimUnit& u) {
        std::lock_guard<std::mutex> l(s->mutex);
        // One time stamp serves both motion and serial, so they agree on the moment of the tick.
        const auto now = Clock::now();
        s->outputs(u);
        if (s->cfg.motion) s->motion(u, now);
        s->serial(u, now);
    });
    unit.addFrameHook(
        [s](SimUnit& u, const std::vector<uint8_t>& request, const std::vector<uint8_t>& answer) {
            // The fields read below reach index 16, so a request shorter than 17 bytes cannot be
            // examined and is not recorded.
            if (u.read('D', kLanSwitch) != 1 || request.size() < 17) return;
            const char area = char(request[10]);
            const uint32_t word = (uint32_t(request[11]) << 24) | (uint32_t(request[12]) << 16) |
                                  (uint32_t(request[13]) << 8) | request[14];
            const uint32_t count = (uint32_t(request[15]) << 8) | request[16];
            // Tests for overlap, not containment: 20 words from D16990 end at D17009 and are left
            // out. The count check comes first because word + count - 1 would wrap for an empty
            // request at word 0.
            if (area == 'D' && count > 0 && word <= kLanLast && word + count - 1 >= kLanHead)
                return;
            std::lock_guard<std::mutex> l(s->mutex);
            // Request and answer go in under one lock, so bytes from putLan() cannot land between
            // them.
            s->putLanLocked(u, request.data(), request.size());
            s->putLanLocked(u, answer.data(), answer.size());
        });
}

void SimMonitors::setVoltage(double volts) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->fixedVoltage = true;
    state_->voltage = volts;
    // Written at once so that a reader need not wait for a tick; the flag makes later motion steps
    // repeat the same value.
    putQ16(*state_->unit, kVoltage, volts);
}

void SimMonitors::putSerial(int ring, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> l(state_->mutex);
    State::putSerialLocked(*state_->unit, ring, bytes);
}

// Bytes put in this way count in lanBytes() too. The unit must still exist, as it is reached
// through the stored pointer.
void SimMonitors::putLan(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->putLanLocked(*state_->unit, bytes.data(), bytes.size());
}

uint64_t SimMonitors::lanBytes() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->lanBytes;
}
