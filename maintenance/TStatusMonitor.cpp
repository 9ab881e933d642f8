/*
 * Turns one status word of a unit into the texts State and Error: the upper 16 bits are the error
 * code, the lower 16 the state code. LastError carries the code from one poll to the next, so the
 * further reads behind the error text are made only when the code changes.
 */
#include "maintenance/TStatusMonitor.h"

#include <cstdint>
#include <cstdio>

#include "link/TWinComms.h"
#include "shell/TDBase.h"

const char* TStatusMonitor::StateText(int code) {
    static const char* const texts[] = {"Standby", "Action",  "Alarm",
                                        "Error",   "Initial", "Standby"};
    return code >= 0 && code < 6 ? texts[code] : "";
}

void TStatusMonitor::Poll(TWinComms& link, int unit) {
    if (unit < 1 || unit > TWinComms::kUnits) {
        State.clear();
        Error.clear();
        // Forgetting the code makes the next poll of a valid unit build its error text anew.
        LastError = 0;
        return;
    }
    int program = 0;
    const int status = link.ReadUnitStatus(unit, program);
    // The unsigned cast keeps a sign bit from spreading in the shift: 0x000E0002 gives error 14
    // and state 2, shown as "Alarm(014)".
    const int error = int(uint32_t(status) >> 16);
    const int state = error == 17 ? 0 : status & 0xFFFF;
    char text[64];
    if (error != 0)
        std::snprintf(text, sizeof text, "%s(%3.3d)", StateText(state), error);
    else
        std::snprintf(text, sizeof text, "%s", StateText(state));
    State = text;
    if (error == 0) {
        Error.clear();
    } else if (error != LastError) {
        Error = TDBase::GetErrorText("Application", error);
        if (error == 14) {
            short step = 0;
            if (link.ReadWords(unit, 1, &step, "D008550", 1)) {
                std::snprintf(text, sizeof text, " (Step:%d)", int(step) + 1);
                Error += text;
            }
        } else if (error == 6) {
            std::snprintf(text, sizeof text, " (Prg:%d)", program);
            Error += text;
        }
        short driver = 0;
        if (link.ReadWords(unit, 1, &driver, "C000339", 1) && driver != 0)
            Error = TDBase::GetErrorText("Driver", uint16_t(driver));
    }
    LastError = error;
}
