/*
 * Wires the replaceable controller operations to the global WinComms and the steady clock; each
 * wrapper looks WinComms up when it is called, not when the link is built, so a link made before
 * WinComms exists works once it does.
 */
#include "programs/TRunLink.h"

#include <chrono>
#include <string>
#include <thread>

#include "link/TWinComms.h"
#include "platform/NumberText.h"

TRunLink TRunLink::Default() {
    TRunLink l;
    l.ReadRunStatus = [](int unit, int& judgement) {
        // With no WinComms the answer is 3 and judgement keeps the caller's value.
        return WinComms ? WinComms->ReadRunStatus(unit, judgement) : 3;
    };
    l.StartProgram = [](int unit, int program) {
        return WinComms ? WinComms->StartProgram(unit, program) : 2;
    };
    l.EmergencyStop = [](int unit) { return WinComms ? WinComms->EmergencyStop(unit) : 2; };
    l.StartPrograms = [](const int programs[32], bool wait) {
        return WinComms && WinComms->StartPrograms(programs, wait);
    };
    l.StopPrograms = [](const int flags[32]) { return WinComms && WinComms->StopPrograms(flags); };
    l.Now = [] {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    };
    l.Sleep = [](int ms) {
        // Zero or negative waits return at once.
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    return l;
}

int TRunLink::IntegerOf(const std::string& text, int fallback) {
    // A whole number (optional sign, blanks around) by the number text service.
    return numbertext::Int(text, fallback);
}
