/*
 * Forwards the link's store calls to whatever DBase points to at the moment of each call; the
 * adapter keeps no data itself. Its methods use DBase without a null check, so a store got from
 * DBaseLinkStore may be used only while DBase is set.
 */
#include "shell/TDBaseLinkStore.h"

#include "shell/TDBase.h"

namespace {

class TDBaseLinkStore final : public TLinkStore {
public:
    int UnitChannel(int unit) const override {
        // Units count from 1 and the array from 0: unit 32 reads entry 31, while 0 or 33 gives
        // channel 0.
        return unit >= 1 && unit <= 32 ? DBase->UnitComm[unit - 1].Channel : 0;
    }
    int UnitGroupIndex() const override { return DBase->GroupIndex; }
    SpindleReceiveSetting ReceiveSetting(int unit) const override {
        return DBase->ReceiveSetting(unit);
    }
    int32_t ReceiveValue(int unit, int element) const override {
        return DBase->ReceiveValue(unit, element);
    }
    void SetReceiveValue(int unit, int element, int32_t value) override {
        DBase->SetReceiveValue(unit, element, value);
    }
    void GetReceiveBlock(SpindleReceiveSetting (&out)[32]) const override {
        DBase->GetReceiveBlock(out);
    }
    void AddOperationHistory(const std::string& caption, int unit,
                             const std::string& code) override {
        DBase->AddOperationHistory(caption, unit, code);
    }
    void BeginOperationHistory() override { DBase->BeginOperationHistory(); }
    void EndOperationHistory() override { DBase->EndOperationHistory(); }
};

}  // namespace

TLinkStore* DBaseLinkStore() {
    static TDBaseLinkStore store;
    return DBase ? &store : nullptr;
}
