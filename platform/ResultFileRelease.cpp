#include "ResultFileRelease.h"

#include <mutex>
#include <utility>

namespace resultfiles {

namespace {
std::mutex& HookLock() {
    static std::mutex m;
    return m;
}
ReleaseFn& Hook() {
    static ReleaseFn fn;
    return fn;
}
}  // namespace

void SetReleaseHook(ReleaseFn fn) {
    std::lock_guard<std::mutex> lock(HookLock());
    Hook() = std::move(fn);
}

void Release(const std::string& path) {
    ReleaseFn fn;
    {
        std::lock_guard<std::mutex> lock(HookLock());
        fn = Hook();
    }
    if (fn) fn(path);
}

}  // namespace resultfiles
