/*
 * Keeps only the difference between unit time and PC time, so nothing has to tick: a read of the
 * clock words works out the time afresh, and setting the clock stores a new difference. The hooks
 * turn that offset into memory words and back, and share it with now() and set() under a mutex.
 */
#include "sim/SimClock.h"

#include <mutex>

#include "link/ControllerDate.h"
#include "platform/DateTime.h"

struct SimClock::State {
    std::mutex mutex;
    double offset = 0;  // unit time - PC time, in days
    int sets = 0;
};

SimClock::SimClock(SimUnit& unit) : state_(std::make_shared<State>()) {
    std::shared_ptr<State> s = state_;
    unit.addReadHook([s](SimUnit& u, char area, uint32_t word, int count) {
        if (area != 'C' || word > 15 || word + uint32_t(count) <= 13) return;
        double t;
        {
            std::lock_guard<std::mutex> l(s->mutex);
            t = datetime::now() + s->offset;
        }
        short w[3] = {};
        // A time that cannot be converted leaves the old words in memory.
        if (!DateTimeToControllerDate(t, w)) return;
        for (int i = 0; i < 3; ++i) u.write('C', 13 + uint32_t(i), uint16_t(w[i]));
    });
    unit.addWriteHook([s](SimUnit& u, char area, uint32_t word, int count) {
        // Only a write that covers the latch counts; date words written alone wait there.
        if (area != 'C' || word > 9 || word + uint32_t(count) <= 9) return;
        if (u.read('C', 9) != 1) return;
        short w[3];
        for (int i = 0; i < 3; ++i) w[i] = short(u.read('C', 10 + uint32_t(i)));
        double t = 0;
        if (ControllerDateToDateTime(w, t)) {
            std::lock_guard<std::mutex> l(s->mutex);
            s->offset = t - datetime::now();
            ++s->sets;
        }
        // The latch is released even when the date was refused, so only sets() tells the two cases
        // apart.
        u.write('C', 9, 0);
    });
}

double SimClock::now() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return datetime::now() + state_->offset;
}

void SimClock::set(double value) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->offset = value - datetime::now();
}

int SimClock::sets() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->sets;
}
