/*
 * Keeps the interface in an atomic pointer, with a static object as fallback.
 */
#include "link/LinkUi.h"

#include <atomic>

namespace {
TLinkUi headless;
std::atomic<TLinkUi*> installed{nullptr};
}  // namespace

TLinkUi& LinkUi() {
    TLinkUi* ui = installed.load();
    return ui ? *ui : headless;
}

void SetLinkUi(TLinkUi* ui) {
    installed.store(ui);
}
