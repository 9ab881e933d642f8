// The longest stall of the window thread's event loop while Collect is switched on with 32
// enabled units that do not answer (default reply time-out 50 ms, 4 attempts per frame).
// A helper thread posts a stamped event every 2 ms; the delay until the window thread handles
// it is the stall. Baseline, measured in the same run: the same layout check and index
// synchronisation called straight on the window thread without the link's window side, as
// the program did before. Second figure: the cost of the window side for an answered
// one-word read from the window thread (the frames go out from a helper thread), against the
// same read made straight.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchEvents.h"
#include "bench/BenchSupport.h"
#include "link/LinkUi.h"
#include "link/TWinComms.h"
#include "shell/SpindleReceiveSetting.h"
#include "shell/TDBase.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "sim/UnitSimulator.h"

namespace {

using bench::Clock;

// Handles the stamped events and keeps their delays.
class Probe : public QObject {
public:
    struct Stamp : QEvent {
        explicit Stamp(Clock::time_point t) : QEvent(QEvent::User), sent(t) {}
        Clock::time_point sent;
    };
    std::vector<double> delays;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        delays.push_back(bench::millisSince(static_cast<Stamp*>(e)->sent));
        return true;
    }
};

// Posts a stamped event every 2 ms while running.
class Poster {
public:
    explicit Poster(Probe& p) : probe_(p) {
        thread_ = std::thread([this] {
            while (!stop_) {
                QCoreApplication::postEvent(&probe_, new Probe::Stamp(Clock::now()));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~Poster() {
        stop_ = true;
        thread_.join();
    }

private:
    Probe& probe_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Figures {
    double seconds = 0, longest = 0, p99 = 0;
    size_t events = 0;
};

template <typename Fn>
Figures measure(Fn fn) {
    Probe probe;
    const auto t0 = Clock::now();
    {
        Poster poster(probe);
        fn();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    Figures f;
    f.seconds = bench::millisSince(t0) / 1000.0;
    f.events = probe.delays.size();
    f.longest =
        probe.delays.empty() ? 0 : *std::max_element(probe.delays.begin(), probe.delays.end());
    f.p99 = bench::percentile(probe.delays, 0.99);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp app(argc, argv);
    bench::LinkHome h = bench::makeLinkHome("ostelin-bench-stall-", 160, 40000);
    {
        // 32 units, all collected, none answering (no simulator on the network).
        auto db = std::make_unique<TDBase>();  // too large for the stack
        for (int u = 1; u <= 32; ++u) {
            db->SetReceiveValue(u, SpindleReceiveSetting::Enabled, 1);
            db->SetReceiveValue(u, SpindleReceiveSetting::Numerical, 1);
        }
        db->ReceiveSettings(1);
    }
    TMsge::Hook = [](const TMsge::Box&) { return int(TMsge::IDOK); };
    auto main = std::make_unique<TMain>();
    main->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

    const Figures now = measure([&] { main->ActionByTag(TMain::CollectTag)->trigger(); });
    main->ActionByTag(TMain::CollectTag)->trigger();  // off again

    // Answered reads: unit 1 simulated from here on.
    UnitSimulator sim(h.base, h.ports);
    sim.addUnit(1, 0);
    sim.start();
    constexpr int kReads = 500;
    auto reads = [&] {
        std::vector<double> us;
        short w = 0;
        for (int i = 0; i < kReads; ++i) {
            const auto t0 = Clock::now();
            if (!WinComms->ReadWords(1, 1, &w, "R000010", 1)) return std::vector<double>();
            us.push_back(bench::microsSince(t0));
        }
        return us;
    };
    const std::vector<double> readsNow = reads();

    SetLinkUi(nullptr);  // the link as it ran before: straight on the window thread
    const std::vector<double> readsBefore = reads();
    sim.stop();
    const Figures before = measure([&] {
        WinComms->CheckRingLayout(0);
        WinComms->SyncRingIndices(0);
    });

    std::printf("Collect on, 32 silent units (time-out %d ms, %d attempts)\n", WinComms->Timeout,
                WinComms->RetryCount + 1);
    std::printf("%-40s %9s %12s %10s %8s\n", "", "seconds", "longest ms", "p99 ms", "events");
    std::printf("%-40s %9.2f %12.1f %10.1f %8zu\n", "with the link's window side", now.seconds,
                now.longest, now.p99, now.events);
    std::printf("%-40s %9.2f %12.1f %10.1f %8zu\n", "baseline: straight on the window thread",
                before.seconds, before.longest, before.p99, before.events);
    std::printf("longest stall: %.1f ms (goal under 100 ms), %.0fx shorter than the baseline\n",
                now.longest, now.longest > 0 ? before.longest / now.longest : 0.0);
    const double mNow = bench::median(readsNow), mBefore = bench::median(readsBefore);
    std::printf(
        "answered 1-word read from the window thread, median of %d: %.0f us with the "
        "window side, %.0f us straight (ratio %.2f)%s\n",
        kReads, mNow, mBefore, mBefore > 0 ? mNow / mBefore : 0.0,
        readsNow.empty() || readsBefore.empty() ? " - A READ FAILED" : "");
    main.reset();
    TMsge::Hook = nullptr;
    bench::removeLinkHome(h);
    return 0;
}
