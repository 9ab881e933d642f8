/*
 * Finds results that the units still hold but the result files lack, and stores them on request.
 * CheckUnits gathers copies in a list; StoreFound takes that list later and asks SaveRule again,
 * so the receive settings of that moment decide.
 */
#include "results/TRevival.h"

#include <algorithm>

#include "link/TWinComms.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"

namespace {
// Flags of 0 pass only filter 0, flags of 3 pass filters 0, 1 and 2, and another filter value
// passes nothing.
bool judgePasses(int32_t filter, int16_t tjud) {
    return filter == 0 || (filter == 1 && (tjud & 1)) || (filter == 2 && (tjud & 2));
}
}  // namespace

int TRevival::SaveRule(const SpindleReceiveSetting& s, const ZEVNUME& r) {
    int rule = 0;
    if (s[SpindleReceiveSetting::Numerical] != 0 &&
        judgePasses(s[SpindleReceiveSetting::NumericalJudge], r.TJud))
        rule |= StoreNumerical;
    if (s[SpindleReceiveSetting::Wave] != 0 &&
        judgePasses(s[SpindleReceiveSetting::WaveJudge], r.TJud))
        rule |= StoreWave;
    return rule;
}

int TRevival::ClampCorrections(int n, int ringSize) {
    // std::clamp needs its low bound not above the high one; a ring size of 0 therefore gives 1.
    return std::clamp(n, 1, std::max(1, ringSize));
}

void TRevival::CheckUnits(int n, Held& found, const Progress& progress) {
    found.clear();
    if (!WinComms || !DBase || !DBModule || n < 1) return;
    std::vector<ZEVWAVE> buffer(size_t(n) + 1);
    for (int unit = 1; unit <= 32; ++unit) {
        if (progress.Cancelled && progress.Cancelled()) break;
        const SpindleReceiveSetting setting = DBase->ReceiveSetting(unit);
        if (setting[SpindleReceiveSetting::Enabled] != 0) {
            // Wiped for each unit, so a slot the read leaves untouched has unit 0 and is skipped,
            // not taken for the previous unit's record.
            std::fill(buffer.begin(), buffer.begin() + n, ZEVWAVE{});
            const int got = WinComms->ReadRevivalWaves(unit, buffer.data(), n);
            for (int i = 0; i < got && i < n; ++i) {
                const ZEVWAVE& r = buffer[size_t(i)];
                if (r.Nume.SpNo == 0) continue;
                if (DBModule->RecordExists("", r.Nume)) continue;
                if (SaveRule(DBase->ReceiveSetting(r.Nume.SpNo), r.Nume) == 0) continue;
                found.push_back(std::make_unique<ZEVWAVE>(r));
            }
        }
        if (progress.UnitDone) progress.UnitDone();
    }
}

int TRevival::StoreFound(const Held& found, int* toStore) {
    int stored = 0;
    // Without the database objects the whole list is reported as still to store.
    if (toStore) *toStore = int(found.size());
    if (!DBase || !DBModule) return 0;
    if (toStore) *toStore = 0;
    for (const auto& r : found) {
        const int rule = SaveRule(DBase->ReceiveSetting(r->Nume.SpNo), r->Nume);
        if (rule != 0 && toStore) ++*toStore;
        bool ok = false;
        if (rule == StoreNumerical)
            ok = DBModule->InsertNumerical("", r->Nume);
        else if (rule != 0)
            ok = DBModule->StoreWave("", *r);
        if (ok) ++stored;
    }
    return stored;
}
