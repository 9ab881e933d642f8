#include "link/LinkStore.h"

#include <atomic>

namespace {

std::atomic<TLinkStore* (*)()> storeSource{nullptr};

}  // namespace

TLinkStore* LinkStore() {
    TLinkStore* (*source)() = storeSource.load(std::memory_order_acquire);
    return source ? source() : nullptr;
}

void SetLinkStoreSource(TLinkStore* (*source)()) {
    storeSource.store(source, std::memory_order_release);
}

int LinkUnitChannel(int unit) {
    TLinkStore* store = LinkStore();
    return store ? store->UnitChannel(unit) : 0;
}

int LinkGroupIndex() {
    TLinkStore* store = LinkStore();
    return store ? store->UnitGroupIndex() : 0;
}

int32_t LinkReceiveValue(int unit, int element) {
    TLinkStore* store = LinkStore();
    return store ? store->ReceiveValue(unit, element) : 0;
}
