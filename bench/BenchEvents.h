// The Qt side of the window benchmarks: the application offscreen, the event loop, message boxes
// answered at once and the globals of the result and wave windows (the rest of the shared
// pieces are in BenchSupport.h).
#pragma once

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "bench/BenchSupport.h"
#include "platform/Home.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "shell/ui/TMsge.h"
#include "waves/TWaveUtil.h"

namespace bench {

// The application of a window benchmark, offscreen unless QT_QPA_PLATFORM names a platform.
class OffscreenApp : public QApplication {
public:
    OffscreenApp(int& argc, char** argv) : QApplication(offscreen(argc), argv) {}

private:
    static int& offscreen(int& argc) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return argc;
    }
};

// Processes the window events for ms milliseconds, as the program's event loop would.
inline void runEvents(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// The program's messages from the home folder's none.zls (no texts) as Msge, every message box
// answered with `answer` at once; both undone at the end.
class AnsweredMessages {
public:
    explicit AnsweredMessages(int answer) : msge_(home::file("none.zls")) {
        Msge = &msge_;
        TMsge::Hook = [answer](const TMsge::Box&) { return answer; };
    }
    ~AnsweredMessages() {
        TMsge::Hook = nullptr;
        Msge = nullptr;
    }
    AnsweredMessages(const AnsweredMessages&) = delete;
    AnsweredMessages& operator=(const AnsweredMessages&) = delete;

private:
    TMsge msge_;
};

// The data store (DBase) of a benchmark, set as the program's global while it lives.
struct DataStore {
    std::unique_ptr<TDBase> base = std::make_unique<TDBase>();  // too large for the stack
    DataStore() { DBase = base.get(); }
    ~DataStore() { close(); }
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;
    // Takes the global away and deletes the data store (which saves its settings into the home
    // folder, so before that is removed).
    void close() {
        DBase = nullptr;
        base.reset();
    }
};

// The data store, the result database and the messages (every box answered OK) of a benchmark
// on result files. The database global goes before the data store.
struct ResultStore {
    DataStore store;
    TDBModule db;
    AnsweredMessages messages{TMsge::IDOK};
    ResultStore() { DBModule = &db; }
    ~ResultStore() { close(); }
    void close() {
        DBModule = nullptr;
        store.close();
    }
};

// The data store and the wave utility the wave windows reach through DBase and WaveUtil.
struct WaveGlobals {
    DataStore store;
    TWaveUtil util;
    WaveGlobals() { WaveUtil = &util; }
    ~WaveGlobals() { close(); }
    void close() {
        WaveUtil = nullptr;
        store.close();
    }
};

}  // namespace bench
