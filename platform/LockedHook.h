// One function that any thread may set and call: it is set under a lock and called on a copy
// taken under that lock, so that a call never runs under the lock and a change while it runs
// is safe.
#pragma once

#include <mutex>
#include <utility>

template <class Fn>
class LockedHook {
public:
    // Sets the function (an empty one removes it).
    void set(Fn fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        fn_ = std::move(fn);
    }
    // A copy of the function as it is now (empty when none is set).
    Fn get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return fn_;
    }

private:
    mutable std::mutex mutex_;
    Fn fn_;
};
