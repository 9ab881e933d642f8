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

LinkHistoryBatch::LinkHistoryBatch() : store_(LinkStore()) {
    if (store_) store_->BeginOperationHistory();
}

LinkHistoryBatch::~LinkHistoryBatch() {
    // Only the store that opened the batch ends it, and only while it is still the one in use.
    if (store_ && store_ == LinkStore()) store_->EndOperationHistory();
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
