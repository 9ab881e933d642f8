// The state of one unit as its receive thread last saw it (six ints, shown in the status bar).
#pragma once

struct UnitStatus {
    enum Entry {
        Polled = 0,  // 1 once the thread has polled the unit since it was prepared
        State = 1,   // see StateCode
        ErrorCode = 2,
        Detail = 3,   // the drive's error code, or with error code 38 the servo amplifier's alarm
        Program = 4,  // program number shown with error code 6
        Step = 5,     // step of the error (error code 14 only)
        Count = 6,
    };
    // State texts of the status bar: "", "Error", "Initial", "Alarm", "Origin", "Action",
    // "Battery", "Standby", "Version difference".
    enum StateCode {
        None = 0,
        Error = 1,
        Initial = 2,
        Alarm = 3,
        Origin = 4,
        Action = 5,
        Battery = 6,
        Standby = 7,
        VersionDifference = 8,
    };

    int Value[Count] = {};

    int& operator[](int i) { return Value[i]; }
    const int& operator[](int i) const { return Value[i]; }
    bool operator==(const UnitStatus&) const = default;
};
