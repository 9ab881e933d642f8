// The status monitor without its window: one poll of a unit's state and error text, the error
// text built again only when the error code changes.
#pragma once

#include <string>

class TWinComms;

class TStatusMonitor {
public:
    // The state text of a state code (0 "Standby", 1 "Action", 2 "Alarm", 3 "Error" (also: no
    // answer), 4 "Initial", 5 "Standby"); "" for another code.
    static const char* StateText(int code);

    // One poll of unit (1..32; 0 = none chosen: nothing is sent, both texts empty).
    //   State: the state text, or "%s(%3.3d)" with the error code when it is not 0; error
    //   code 17 shows the state "Standby".
    //   Error: empty without an error code; when the code differs from the last poll's, the
    //   code's text of section "Application", with " (Step:%d)" (error 14, "D008550" + 1) or
    //   " (Prg:%d)" (error 6, the program word "D000010"); a driver code "C000339" other than
    //   0 gives the text of section "Driver" instead. An unchanged code keeps the text.
    void Poll(TWinComms& link, int unit);

    std::string State;
    std::string Error;
    int LastError = 0;
};
