// The slot store of the multi-spindle wave monitor and its filter rules: two pages of 32 slots,
// each holding the newest wave that matched its filter, filled from the data store's latest
// waves when the monitor opens and fed one result at a time while collection runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/ZEVWAVE.h"
#include "shell/ZoneJudgeBlock.h"
#include "waves/WaveMultiSettings.h"

class TDBase;

// One slot's content: a wave with its zone and judge block. All zero = empty (unit 0).
struct STWAVEDATA {
    ZEVWAVE Wave;
    ZoneJudgeBlock Zone{};
    bool empty() const { return Wave.Nume.SpNo == 0; }
};

// The data store tables the monitor reads (GUI thread, no lock).
struct MultiWaveSources {
    static constexpr int Entries = 30;                 // latest waves per unit, entry 0 the newest
    const ZEVWAVE (*Waves)[Entries] = nullptr;         // [32][30], row unit - 1
    const ZoneJudgeBlock (*Zones)[Entries] = nullptr;  // parallel to Waves
    const char (*WorkPositionNames)[16] = nullptr;     // [32], NUL-terminated
    static MultiWaveSources Of(const TDBase& db);
};

class MultiWaveSlots {
public:
    static constexpr int Pages = WaveMultiSettings::Pages;
    static constexpr int SlotsPerPage = WaveMultiSettings::SlotsPerPage;
    enum DisplayType { Spindle = 0, WorkPosition = 1 };

    MultiWaveSlots();

    STWAVEDATA& Slot(int page, int slot) { return store_[index(page, slot)]; }
    const STWAVEDATA& Slot(int page, int slot) const { return store_[index(page, slot)]; }
    // All 64 slots to zero (filters and the remembered serial number stay).
    void ClearAll();
    void ClearSlot(int page, int slot);

    // The non-empty work position names in table order: the list the combos show.
    static std::vector<std::string> WorkPositionList(const char (*names)[16]);
    // Whether a result of unit/program/work position text passes a filter. Indices out of
    // their range (unit 0..32, program 0..31, work position within the list) match nothing.
    static bool Matches(const SlotFilter& f, int displayType, int unit, int program,
                        const std::string& workPos, const std::vector<std::string>& names);

    // Fills every slot whose filter finds an entry in the latest waves; the others are left.
    void Refill(const WaveMultiSettings& settings, int displayType, const MultiWaveSources& src);

    struct AddOutcome {
        bool Accepted = false;  // false: unit outside 1..32, nothing changed
        bool Cleared = false;   // all slots were cleared first (serial number changed)
        std::vector<std::pair<int, int>> Matched;  // (page, slot) in page then slot order
    };
    // The newest wave of unit goes into every matching slot of both pages.
    AddOutcome AddWave(int unit, const WaveMultiSettings& settings, int displayType,
                       const MultiWaveSources& src);

    const std::string& RememberedSerial() const { return serial_; }

private:
    static size_t index(int page, int slot);
    std::vector<STWAVEDATA> store_;
    std::string serial_;  // at most 23 characters
};
