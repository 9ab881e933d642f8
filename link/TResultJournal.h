// Where a result goes before its unit is told to let go of it: the receive threads hand every
// kept result to the journal (through the result queue) before the read index is written back,
// so a result the unit no longer holds is on disk even when the program dies before storing it.
// The link declares it; the data store implements it.
#pragma once

#include <cstdint>
#include <functional>

#include "link/ZEVWAVE.h"

class TResultJournal {
public:
    virtual ~TResultJournal() = default;
    // Writes the result durably; its journal id in id. received is the time it was collected
    // (it chooses the day of its files). False when it could not be written: the caller then
    // leaves the result in its unit.
    virtual bool Append(const ZEVWAVE& result, double received, uint64_t& id) = 0;
    // Told whether the result is on the disk (its journal id when it is).
    using Landed = std::function<void(bool ok, uint64_t id)>;
    // Hands the result over without waiting: landed is called (on another thread, or on this
    // one before the return) once it is on the disk or could not be written. False when it
    // was not taken at all (landed is then never called). This form writes at once.
    virtual bool AppendAsync(const ZEVWAVE& result, double received, Landed landed) {
        uint64_t id = 0;
        const bool ok = Append(result, received, id);
        landed(ok, id);
        return true;
    }
};
