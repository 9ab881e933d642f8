// Link check: opens the channels of the controller link and reads and writes words of units.
//
//   ostelin-linkcheck --demo [--home DIR]
//       starts four simulated units (one per channel) on a private 127.x loopback network,
//       points the home folder's LAN_IPAddress and [PortArray] at them, and checks reads,
//       writes, multi-frame blocks, a broadcast and a unit that does not answer.
//   ostelin-linkcheck --home DIR --units 1,2,...
//       reads the software version word of each named unit of the configured network.
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "sim/UnitSimulator.h"

namespace {

// Shared by all checks; a count above zero turns the exit code of either mode into 1.
int failures = 0;

// A failed check is only printed and counted, so the checks after it still run.
void report(bool ok, const std::string& what) {
    std::printf("  %-4s %s\n", ok ? "ok" : "FAIL", what.c_str());
    if (!ok) ++failures;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 characters is cut off; vsnprintf ends the buffer with a zero in either case.
std::string format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

bool hasArg(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

// Finds only the form with a separate value, as in "--units 1,2". The loop stops one short of the
// end, so a name given as the last argument has no value and yields nullptr.
const char* argValue(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    return nullptr;
}

// Accepts both "--home DIR" and "--home=DIR". The environment variable counts as soon as it
// exists, even if it is empty.
bool homeGiven(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--home") == 0 || std::strncmp(argv[i], "--home=", 7) == 0)
            return true;
    return std::getenv("OSTELIN_HOME") != nullptr;
}

// Returns 0 if all checks passed, 1 if any failed and 2 if a simulated unit could not be started.
int runDemo() {
    const int pid = int(getpid());
    // Address and ports come from the process id, so that demos running side by side rarely
    // collide. Process 12345 gets 127.105.133.* and ports 32380 to 32383. The parts stay within 60
    // to 159 and 10 to 209, the ports within 31000 to 38999.
    const int a = 60 + pid % 100, b = 10 + (pid / 100) % 200;
    const std::string lan = format("127.%d.%d.*", a, b);
    const int portBase = 31000 + (pid % 2000) * 4;
    std::array<int, 4> ports{portBase, portBase + 1, portBase + 2, portBase + 3};

    // Replaces these settings in the home folder's file. This has to happen before the channels
    // are opened, since the link is to find the simulated network there.
    IniFile ini(home::file("Ostelin.zin"));
    ini.writeString("Communication", "LAN_IPAddress", lan);
    for (int c = 0; c < 4; ++c) ini.writeInteger("PortArray", std::to_string(c + 1), ports[c]);
    std::printf("home folder   %s\n", home::dir().c_str());
    std::printf("LAN_IPAddress %s, ports %d..%d\n", lan.c_str(), ports[0], ports[3]);

    UnitSimulator sim(format("127.%d.%d", a, b), ports);
    const int units[4] = {1, 2, 3, 4};
    for (int c = 0; c < 4; ++c) {
        if (!sim.addUnit(units[c], c)) {
            std::printf("cannot start simulated unit %d\n", units[c]);
            return 2;
        }
        // Each unit gets its own version, 10303 for unit 3, so an answer from the wrong unit fails
        // the check below.
        sim.unit(units[c])->write('R', 10, uint16_t(10300 + units[c]));
    }
    sim.start();

    DBase = new TDBase();
    // UnitComm is indexed from 0, so unit u is entry u - 1. Units without a simulator stay on
    // channel 0; the check of unit 9 relies on this when it looks at the last code of channel 0.
    for (int u = 0; u < 32; ++u) DBase->UnitComm[u].Channel = 0;
    for (int c = 0; c < 4; ++c) DBase->UnitComm[units[c] - 1].Channel = c;
    DBase->GroupIndex = 0;
    WinComms = new TWinComms();
    bool opened = WinComms->OpenSockets();
    std::printf("channels      opened: %s (", opened ? "yes" : "NO");
    for (int c = 0; c < 4; ++c)
        std::printf("%s%d:%d", c ? ", " : "", c, WinComms->Channel(c)->Port());
    std::printf(")\n\n");
    // Counted as a failure, but the run goes on to show which units can still be reached.
    if (!opened) ++failures;

    for (int c = 0; c < 4; ++c) {
        const int u = units[c];
        std::string address;
        TWinComms::UnitAddressText(u, address);
        std::printf("unit %d at %s, channel %d\n", u, address.c_str(),
                    WinComms->ChannelOfUnit(u, nullptr));
        short version = 0;
        bool ok = WinComms->ReadWords(u, 1, &version, "R000010", 1);
        report(ok && version == 10300 + u, format("read R000010 -> %d", version));

        short out[8], back[8] = {};
        // The values differ by unit and position and include negative ones: unit 1 sends -2000 to
        // -1951, unit 4 sends 1000 to 1049. A lost sign or a swapped word would show.
        for (int i = 0; i < 8; ++i) out[i] = short(u * 1000 + i * 7 - 3000);
        ok = WinComms->WriteWords(u, 1, out, "D000100", 8);
        report(ok, format("write 8 words at D000100 (%d %d .. %d)", out[0], out[1], out[7]));
        ok = WinComms->ReadWords(u, 1, back, "D000100", 8);
        report(ok && std::memcmp(out, back, sizeof out) == 0,
               format("read them back (%d %d .. %d)", back[0], back[1], back[7]));

        std::vector<short> big(1452), bigBack(1452, 0);
        // No two words of the block are equal, so misplaced frames are noticed. The upper part
        // wraps into negative numbers: for unit 1 the last word is 44982, stored as -20554.
        for (size_t i = 0; i < big.size(); ++i) big[i] = short(i * 31 + u);
        bool w = WinComms->WriteWords(u, 1, big.data(), "R047210", 1452);
        bool r = WinComms->ReadWords(u, 1, bigBack.data(), "R047210", 1452);
        report(w && r && big == bigBack,
               format("1452 words to R047210 and back (3 frames each way)"));
    }

    std::printf("\nall units (255)\n");
    short cmd[1] = {18};
    // No unit confirms a broadcast, so success here does not prove arrival; the loop below reads
    // the word back from each unit.
    bool ok = WinComms->WriteWords(255, 1, cmd, "C000324", 1);
    report(ok, "broadcast write C000324 = 18 (no answer awaited)");
    for (int c = 0; c < 4; ++c) {
        short v = 0;
        // The broadcast may still be on its way when the first read runs, hence up to 100 tries
        // with pauses of 5 ms. The loop ends as soon as 18 is seen.
        for (int tries = 0; tries < 100 && v != 18; ++tries) {
            WinComms->ReadWords(units[c], 1, &v, "C000324", 1);
            if (v != 18) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        report(v == 18, format("unit %d sees C000324 = %d", units[c], v));
    }

    std::printf("\nunit 9 (not simulated)\n");
    short v = 0;
    ok = WinComms->ReadWords(9, 1, &v, "R000010", 1);
    // Failing is not enough: the code must be kNoReply, which tells a silent unit from other
    // errors.
    report(!ok && WinComms->LastCode(0) == TWinSocket::kNoReply,
           format("read fails after %d attempts, code %d", WinComms->Channel(0)->Attempts(),
                  WinComms->LastCode(0)));
    std::printf("\nunit 40 (no such unit)\n");
    // Units run from 1 to 32 and 255 means all of them, so 40 must be turned down.
    report(!WinComms->ReadWords(40, 1, &v, "R000010", 1), "refused, nothing sent");

    // Taken down in reverse order: the sockets close first, then the link object goes, then DBase,
    // and the simulator stops last, so it is there for as long as the link is.
    WinComms->CloseSockets();
    delete WinComms;
    WinComms = nullptr;
    delete DBase;
    DBase = nullptr;
    sim.stop();
    std::printf("\n%s\n", failures == 0 ? "link check passed" : "link check FAILED");
    return failures == 0 ? 0 : 1;
}

// Only reads from the units, using the network settings of the chosen home folder.
int runUnits(const char* list) {
    DBase = new TDBase();
    WinComms = new TWinComms();
    // Only a warning, and not counted as a failure, because units on the other channels may still
    // answer.
    if (!WinComms->OpenSockets()) std::printf("warning: a channel could not be opened\n");
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        // Leading blanks are skipped, so "1, 2" works; an item that does not start with a number
        // becomes unit 0.
        int u = std::atoi(item.c_str());
        std::string address;
        TWinComms::UnitAddressText(u, address);
        short version = 0;
        int c = WinComms->ChannelOfUnit(u, nullptr);
        bool ok = WinComms->ReadWords(u, 1, &version, "R000010", 1);
        std::printf("unit %d (%s, channel %d): %s", u, address.c_str(), c,
                    ok ? "version " : "no answer");
        if (ok) std::printf("%d", version);
        std::printf("\n");
        if (!ok) ++failures;
    }
    WinComms->CloseSockets();
    delete WinComms;
    delete DBase;
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool demo = hasArg(argc, argv, "--demo");
    // The demo overwrites network settings, so without a named home folder it works in one under
    // the temporary directory and leaves the usual configuration alone. A folder given by argument
    // or environment is used, and its settings are changed.
    if (demo && !homeGiven(argc, argv)) {
        auto dir = std::filesystem::temp_directory_path() / "ostelin-linkcheck-demo";
        home::set(dir);
    } else {
        home::initFromArgs(argc, argv);
    }
    // With both options given, --demo wins and the unit list is ignored.
    if (demo) return runDemo();
    if (const char* units = argValue(argc, argv, "--units")) return runUnits(units);
    std::printf(
        "usage: ostelin-linkcheck --demo [--home DIR]\n"
        "       ostelin-linkcheck [--home DIR] --units 1,2,...\n");
    return 2;
}
