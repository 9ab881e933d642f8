// What the link needs from the program's data store, declared here so that the link does not
// depend on the store: the unit communication table (each unit's channel and the group index),
// the receive setting block (shared with the receive threads: every call returns or takes a copy
// under the store's lock) and the operation history.
#pragma once

#include <cstdint>
#include <string>

#include "link/SpindleReceiveSetting.h"

class TLinkStore {
public:
    virtual ~TLinkStore() = default;

    // Channel (0 to 3) unit 1 to 32 is reached on (0 for another unit).
    virtual int UnitChannel(int unit) const = 0;
    // The group index added to the third address octet of every unit.
    virtual int UnitGroupIndex() const = 0;

    // A copy of the receive setting of unit 1 to 32 (all zero for another unit).
    virtual SpindleReceiveSetting ReceiveSetting(int unit) const = 0;
    // Element of unit 1 to 32 (0 for another unit or element).
    virtual int32_t ReceiveValue(int unit, int element) const = 0;
    virtual void SetReceiveValue(int unit, int element, int32_t value) = 0;
    virtual void GetReceiveBlock(SpindleReceiveSetting (&out)[32]) const = 0;

    // Appends a line to the operation history (when it is switched on).
    virtual void AddOperationHistory(const std::string& caption, int unit,
                                     const std::string& code) = 0;
    // Between the two, the lines of an operation on several units are kept and then written in
    // one go (nothing to do for a store that writes each line at once).
    virtual void BeginOperationHistory() {}
    virtual void EndOperationHistory() {}
};

// The history lines of an operation on several units, written in one go when it ends.
class LinkHistoryBatch {
public:
    LinkHistoryBatch();
    ~LinkHistoryBatch();
    LinkHistoryBatch(const LinkHistoryBatch&) = delete;
    LinkHistoryBatch& operator=(const LinkHistoryBatch&) = delete;

private:
    TLinkStore* store_;
};

// The store the link works with; null while the program has none.
TLinkStore* LinkStore();
// Installed by the store's side: a function that returns the current store (or null).
void SetLinkStoreSource(TLinkStore* (*source)());

// Shorthands of the current store that give 0 while there is none.
int LinkUnitChannel(int unit);
int LinkGroupIndex();
int32_t LinkReceiveValue(int unit, int element);
