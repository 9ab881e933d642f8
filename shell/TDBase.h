// The program's one settings and in-memory data store (global DBase).
#pragma once

#include <cstdint>

// One entry of the unit communication table: the channel (0 to 3) a unit is reached on and
// the network adapter its host route is tied to.
struct UnitCommEntry {
    int32_t Channel = 0;
    char Adapter[256] = {};
};

class TDBase {
public:
    TDBase();
    ~TDBase();

    // Unit communication table (units 1 to 32 at index unit - 1) and the group index that is
    // added to the third address octet of every unit. Read by the receive threads.
    UnitCommEntry UnitComm[32];
    int32_t GroupIndex = 0;
};

extern TDBase* DBase;
