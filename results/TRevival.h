// Revival of results that the units still hold but the result files miss (for example while
// the program was not running): reads each enabled unit's newest wave records, keeps those
// that are missing from the files of their own dates and that the unit's receive settings
// would have stored, and stores them on request.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "link/ZEVWAVE.h"
#include "shell/SpindleReceiveSetting.h"

class TRevival {
public:
    enum : int { StoreNumerical = 1, StoreWave = 2 };

    // Two bits from the unit's receive settings and the result's judgement flags (TJud bit 0
    // OK, bit 1 NG; other bits count as neither): bit 0 when the numerical result is received
    // and its judge filter (0 all, 1 OK, 2 NG) passes; bit 1 the same for the wave.
    static int SaveRule(const SpindleReceiveSetting& setting, const ZEVNUME& result);
    // The wanted count clamped to 1 .. ringSize.
    static int ClampCorrections(int n, int ringSize);

    using Held = std::vector<std::unique_ptr<ZEVWAVE>>;
    struct Progress {
        std::function<bool()> Cancelled;  // polled before each unit
        std::function<void()> UnitDone;   // after each unit, enabled or not
    };
    // Units 1 to 32 in order: an enabled unit (receive element 70) is asked for up to n of its
    // newest wave records; each record read that has a unit, is not in the file of its own
    // date and passes SaveRule is appended to found. Units that are not enabled are not asked.
    static void CheckUnits(int n, Held& found, const Progress& progress);
    // Stores every held result by SaveRule (1 numerical part, 2 or 3 with its wave) into the
    // file of its own date; returns how many were stored or already there. toStore (when
    // given) receives how many of them the save rules ask to store.
    static int StoreFound(const Held& found, int* toStore = nullptr);
};
