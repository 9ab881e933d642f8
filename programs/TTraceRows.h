// The rows of the "Trace" window from a unit's 32 step trace entries (as the link's ReadTrace
// leaves them: words 2-3 of an entry with item bits hold a float32).
#pragma once

#include <array>
#include <cstdint>
#include <string>

class TTraceRows {
public:
    struct Row {
        std::string Ahead, Item, Value;
    };
    // The display formats of the data store (Speed, Torque, Angle, Time, TrP, TrF, TrS).
    struct Formats {
        std::string Speed = "%1.0f", Torque = "%1.2f", Angle = "%1.1f", Time = "%1.2f",
                    TrP = "%1.2f", TrF = "%1.2f", TrS = "%1.2f";
    };
    // Rows of steps 1 to 32 (index step - 1): emptied, then filled entry by entry; an entry
    // without item bits, or whose step is not 1..32, shows nothing; later entries of a step
    // overwrite earlier ones.
    static std::array<Row, 32> Make(const short block[128], const Formats& formats);
    // The item text and value text of the lowest item bit.
    static std::string ItemText(unsigned bits);
    static std::string AheadText(unsigned kind, unsigned ahead);
};
