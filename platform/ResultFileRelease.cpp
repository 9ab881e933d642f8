/*
 * Keeps the one release function in a process-wide LockedHook; Release runs a copy of it outside
 * the lock.
 */
#include "ResultFileRelease.h"

#include <utility>

#include "platform/LockedHook.h"

namespace resultfiles {

namespace {
LockedHook<ReleaseFn>& Hook() {
    static LockedHook<ReleaseFn> hook;
    return hook;
}
}  // namespace

void SetReleaseHook(ReleaseFn fn) {
    Hook().set(std::move(fn));
}

void Release(const std::string& path) {
    const ReleaseFn fn = Hook().get();
    if (fn) fn(path);
}

}  // namespace resultfiles
