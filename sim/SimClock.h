// The running clock of a simulated unit. The unit keeps its own time as an offset from the
// PC's clock (our assumption of a unit that keeps time well): a read of "C000013" finds the
// three clock words (BCD pairs year/month, day/hour in 12-hour form, minute/second) of the
// moment of the read; three words written to "C000010" take effect when 1 is written to the
// latch "C000009", which the unit then sets back to 0. A broadcast write sets every unit's
// clock alike. Words at "C000010" that form no valid date leave the clock as it was.
// The hooks keep their own state: the object may be destroyed before the unit.
#pragma once

#include <memory>

#include "sim/SimUnit.h"

class SimClock {
public:
    explicit SimClock(SimUnit& unit);
    // The unit's time now (days since 1899-12-30).
    double now() const;
    // Sets the unit's time now to value.
    void set(double value);
    // How often the latch set the clock.
    int sets() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
