// The event loop of the window benchmarks (Qt; the rest of the shared pieces are in
// BenchSupport.h).
#pragma once

#include <QApplication>
#include <chrono>
#include <thread>

#include "bench/BenchSupport.h"

namespace bench {

// Processes the window events for ms milliseconds, as the program's event loop would.
inline void runEvents(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace bench
