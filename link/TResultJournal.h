// Where a result goes before its unit is told to let go of it: the receive threads hand every
// kept result to the journal (through the result queue) before the read index is written back,
// so a result the unit no longer holds is on disk even when the program dies before storing it.
// The link declares it; the data store implements it.
#pragma once

#include <cstdint>

#include "link/ZEVWAVE.h"

class TResultJournal {
public:
    virtual ~TResultJournal() = default;
    // Writes the result durably; its journal id in id. received is the time it was collected
    // (it chooses the day of its files). False when it could not be written: the caller then
    // leaves the result in its unit.
    virtual bool Append(const ZEVWAVE& result, double received, uint64_t& id) = 0;
};
