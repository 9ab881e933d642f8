// ostelin-unitsim: serves simulated controller units on loopback addresses.
//
//   ostelin-unitsim --base 127.20.35 --units 1-4,7 --rate 2 --layout 0 --waves --seconds 60
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/SimCommands.h"
#include "sim/SimMotor.h"
#include "sim/SimResults.h"
#include "sim/SimToolMcu.h"
#include "sim/SimTool.h"
#include "sim/UnitSimulator.h"

namespace {

// Turns command-line options into a running set of loopback units and reports on them until the
// run ends. Options are gathered first into a unit list, a channel map, a result configuration and
// a fault set; then the simulator is built, the units are added, and the behaviour objects are
// attached to them. Only after that are faults set and serving started, since both attaching and
// fault setting work on the units present at that moment. The main thread then just sleeps, prints
// totals and watches g_stop, the one flag shared with the signal handler. After the simulator is
// stopped, a per-unit summary is printed.
std::atomic<bool> g_stop{false};
// Only sets the flag: printing or joining threads is not allowed in a signal handler, so main's
// loop does the shutdown when it next looks at g_stop.
void onSignal(int) {
    g_stop = true;
}

void usage() {
    std::printf(
        "usage: ostelin-unitsim [options]\n"
        "  --base 127.a.b           first three octets of the units (loopback only; default "
        "127.0.35)\n"
        "  --units LIST             units, e.g. 1-32 or 1,2,5 or 1-4,9 (default 1)\n"
        "  --channels U:C,...       channel of single units (others: see --channel-of-unit)\n"
        "  --channel-of-unit MODE   zero (all on channel 0, default) or round (unit n on (n-1) "
        "mod 4)\n"
        "  --ports P0,P1,P2,P3      channel ports (default 5000,5001,5002,5003)\n"
        "  --rate R                 results per second per unit (default 0: runs only)\n"
        "  --layout 0|1             ring layout, sets the version word (default 0)\n"
        "  --waves                  every result also gets a wave\n"
        "  --ng PERCENT             share of NG results (default 5)\n"
        "  --seed N                 seed of the values (default 1)\n"
        "  --drop PERCENT           lose this share of requests (seeded, repeatable)\n"
        "  --delay MS               answer every request this much later\n"
        "  --bad-entry N            the result in numerical ring entry N does not decode "
        "(program 0)\n"
        "  --seconds N              run time (default: until Ctrl-C)\n");
}

// Appends to out and returns false on a bad item or when nothing was added, so a list of commas
// alone is refused. On false, out may already hold the items before the bad one; the callers exit
// then. Numeric limits are left to the caller, as --units and --ports share this parser.
bool parseList(const std::string& text, std::vector<int>& out) {
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        // Empty items are passed over, so "1,,3" gives 1 and 3.
        if (item.empty()) continue;
        const auto dash = item.find('-');
        char* end = nullptr;
        if (dash == std::string::npos) {
            const long v = std::strtol(item.c_str(), &end, 10);
            // strtol leaves end at the first character it did not use, so "5x" stops at 'x' and is
            // refused.
            if (*end) return false;
            out.push_back(int(v));
        } else {
            const long a = std::strtol(item.substr(0, dash).c_str(), &end, 10);
            if (*end) return false;
            const long b = std::strtol(item.substr(dash + 1).c_str(), &end, 10);
            if (*end || b < a) return false;
            // Both ends are included: a = 1 and b = 4 push 1, 2, 3, 4.
            for (long v = a; v <= b; ++v) out.push_back(int(v));
        }
    }
    return !out.empty();
}

}  // namespace

// Exit codes: 0 after a run or --help, 2 for refused arguments, 1 when a unit cannot be added.
int main(int argc, char** argv) {
    std::string base = "127.0.35";
    std::vector<int> units;
    std::map<int, int> channelOf;
    bool round = false;
    std::array<int, 4> ports{5000, 5001, 5002, 5003};
    SimResultConfig cfg;
    double seconds = 0;
    SimFaults faults;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. It must be called once per option; a second call would swallow the following
        // argument.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "missing value after %s\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--base") {
            base = value();
        } else if (a == "--units") {
            // A repeated --units replaces the earlier list, whereas --channels adds to its map.
            units.clear();
            if (!parseList(value(), units)) {
                std::fprintf(stderr, "bad unit list\n");
                return 2;
            }
        } else if (a == "--channels") {
            std::stringstream ss(value());
            std::string item;
            while (std::getline(ss, item, ',')) {
                int u = 0, c = 0;
                if (std::sscanf(item.c_str(), "%d:%d", &u, &c) != 2 || c < 0 || c > 3) {
                    std::fprintf(stderr, "bad channel item '%s' (want UNIT:CHANNEL)\n",
                                 item.c_str());
                    return 2;
                }
                channelOf[u] = c;
            }
        } else if (a == "--channel-of-unit") {
            const std::string m = value();
            if (m == "round")
                round = true;
            else if (m == "zero")
                round = false;
            else {
                std::fprintf(stderr, "--channel-of-unit takes zero or round\n");
                return 2;
            }
        } else if (a == "--ports") {
            std::vector<int> p;
            // The list parser also takes ranges, so 6000-6003 is the same as 6000,6001,6002,6003;
            // the order gives channels 0 to 3.
            if (!parseList(value(), p) || p.size() != 4) {
                std::fprintf(stderr, "--ports takes four ports\n");
                return 2;
            }
            for (size_t k = 0; k < 4; ++k) ports[k] = p[k];
        } else if (a == "--rate") {
            cfg.ratePerSecond = std::atof(value().c_str());
        } else if (a == "--layout") {
            cfg.layout = std::atoi(value().c_str());
            if (cfg.layout != 0 && cfg.layout != 1) {
                std::fprintf(stderr, "--layout takes 0 or 1\n");
                return 2;
            }
        } else if (a == "--waves") {
            cfg.waves = true;
        } else if (a == "--ng") {
            cfg.ngPercent = std::atoi(value().c_str());
        } else if (a == "--seed") {
            cfg.seed = uint32_t(std::strtoul(value().c_str(), nullptr, 10));
        } else if (a == "--drop") {
            faults.drop.percent = std::clamp(std::atoi(value().c_str()), 0, 100);
        } else if (a == "--delay") {
            faults.delayMs = std::max(0, std::atoi(value().c_str()));
            // With a delay set, 100 percent makes it apply to each request; --delay 0 turns it off
            // again.
            faults.delay.percent = faults.delayMs > 0 ? 100 : 0;
        } else if (a == "--bad-entry") {
            cfg.undecodableEntry = std::atoi(value().c_str());
        } else if (a == "--seconds") {
            seconds = std::atof(value().c_str());
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    // Only reached empty when --units was not given, because parseList refuses a list without
    // numbers.
    if (units.empty()) units.push_back(1);

    UnitSimulator sim(base, ports);
    if (!sim.valid()) {
        std::fprintf(stderr, "refused base '%s': only 127.x.y loopback networks are served\n",
                     base.c_str());
        return 2;
    }
    for (int u : units) {
        if (u < 1 || u > 32) {
            std::fprintf(stderr, "unit %d out of range 1..32\n", u);
            return 2;
        }
        // Round mode puts units 1, 2, 3, 4 on channels 0, 1, 2, 3 and unit 5 on (5 - 1) % 4 = 0
        // again. An entry from --channels wins over either mode; entries for units not in the list
        // have no effect.
        int c = round ? (u - 1) % 4 : 0;
        if (auto it = channelOf.find(u); it != channelOf.end()) c = it->second;
        // Also false for a number already added, so a unit listed twice ends the program here.
        if (!sim.addUnit(u, c)) {
            std::fprintf(stderr, "unit %d: cannot bind %s.%d port %d\n", u, sim.base().c_str(), u,
                         sim.port(c));
            return 1;
        }
    }
    // Declared after sim, like the behaviour lists below, so these objects are destroyed before
    // the simulator that owns the units.
    SimResults results(sim);
    results.attachAll(cfg);
    // Command register, voltage wave and the other command behaviours of every unit.
    std::vector<std::unique_ptr<SimCommands>> commands;
    for (int u : sim.unitNumbers()) commands.push_back(std::make_unique<SimCommands>(*sim.unit(u)));
    // Every unit's tool answers behind the tool-microcontroller tunnel.
    std::vector<std::unique_ptr<SimToolMcu>> tools;
    // commands was filled in unitNumbers() order and no unit is added in between, so index i means
    // the same unit in both. Keep that pairing if either loop changes.
    for (size_t i = 0; i < commands.size(); ++i)
        tools.push_back(
            std::make_unique<SimToolMcu>(*sim.unit(sim.unitNumbers()[i]), *commands[i]));
    // The motor of the manual motor window; the runs' judgement words and step traces come
    // with the results.
    std::vector<std::unique_ptr<SimMotor>> motors;
    // The demo tool record cycles through three variants: units 1, 2, 3 get 0, 1, 2 and unit 4
    // gets 0 again.
    for (int u : sim.unitNumbers()) {
        motors.push_back(std::make_unique<SimMotor>(*sim.unit(u)));
        // A tool in every unit, so that the motor window finds its gear rate and limits.
        SimStoreToolRecord(*sim.unit(u), SimDemoToolRecord((u - 1) % 3, u));
    }
    // Copied after parsing, so --seed may stand before or after --drop.
    faults.seed = cfg.seed;
    sim.setFaultsAll(faults);

    // Installed before serving starts, so Ctrl-C during the run still leads to stop() and the
    // summary.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    sim.start();

    std::printf("ostelin-unitsim: layout %d (version word %d), %s, %.3g results/s per unit\n",
                cfg.layout, cfg.layout == 0 ? 10250 : 10350, cfg.waves ? "waves" : "no waves",
                cfg.ratePerSecond);
    for (int u : sim.unitNumbers()) {
        SimUnit* s = sim.unit(u);
        std::printf("  unit %2d  %s:%d  channel %d\n", u, s->address().c_str(),
                    sim.port(s->channel()), s->channel());
    }
    // Cuts the third octet off the base: "127.0.35" becomes "127.0", printed as 127.0.255.255.
    std::printf("  broadcasts on %s.255.255\n",
                sim.base().substr(0, sim.base().rfind('.')).c_str());
    // Output to a pipe or file is buffered in blocks; without the flush a script waiting for these
    // lines could wait for a long time.
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    auto lastReport = start;
    // A signal or the time limit is noticed within about one 50 ms sleep. With seconds at 0 only a
    // signal ends the loop.
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto now = std::chrono::steady_clock::now();
        if (seconds > 0 && std::chrono::duration<double>(now - start).count() >= seconds) break;
        if (now - lastReport >= std::chrono::seconds(10)) {
            // Counts the next ten seconds from this report, so a late wake-up shifts later reports
            // instead of causing several in a row.
            lastReport = now;
            const SimCounters c = sim.totalCounters();
            size_t made = 0;
            for (int u : sim.unitNumbers()) made += results.produced(u);
            std::printf("  frames %llu (reads %llu, writes %llu), results made %zu\n",
                        static_cast<unsigned long long>(c.frames),
                        static_cast<unsigned long long>(c.reads),
                        static_cast<unsigned long long>(c.writes), made);
            std::fflush(stdout);
        }
    }
    // Stopped before the counters are read, so the summary rows describe the finished run.
    sim.stop();
    std::printf("summary:\n");
    for (int u : sim.unitNumbers()) {
        const SimCounters c = sim.unit(u)->counters();
        std::printf(
            "  unit %2d  frames %llu  reads %llu  writes %llu  bad %llu  results %zu  "
            "unread %d  overruns %llu\n",
            u, static_cast<unsigned long long>(c.frames), static_cast<unsigned long long>(c.reads),
            static_cast<unsigned long long>(c.writes), static_cast<unsigned long long>(c.badFrames),
            results.produced(u), results.unread(u),
            static_cast<unsigned long long>(results.overruns(u)));
    }
    return 0;
}
