/*
 * Keeps a store of wave slots arranged in pages, each slot fed through its own filter. Refill
 * searches the stored waves of the sources for every slot, while AddWave offers a unit's entry 0
 * to all slots, so that entry must be in place before the call. The display type decides whether
 * filters go by unit and program or by work position name.
 */
#include "waves/MultiWaveSlots.h"

#include <cstring>

#include "shell/TDBase.h"

namespace {
// A NUL-terminated text of a fixed field, at most max characters.
std::string fieldText(const char* p, size_t field, size_t max) {
    size_t n = strnlen(p, field);
    if (n > max) n = max;
    return std::string(p, n);
}
}  // namespace

static_assert(MultiWaveSources::Entries == TDBase::LatestWaveCount);

MultiWaveSources MultiWaveSources::Of(const TDBase& db) {
    // The sources hold pointers into the database's tables, not copies, so the database must
    // outlive them.
    MultiWaveSources s;
    s.Waves = db.LatestWaves;
    s.Zones = db.LatestZoneJudgeBlocks;
    s.WorkPositionNames = db.WorkPositionNames;
    return s;
}

MultiWaveSlots::MultiWaveSlots() : store_(size_t(Pages * SlotsPerPage)) {}

// Out-of-range numbers are clamped to the nearest page or slot, so page -1 addresses page 0. Slots
// of one page lie next to each other.
size_t MultiWaveSlots::index(int page, int slot) {
    if (page < 0) page = 0;
    if (page >= Pages) page = Pages - 1;
    if (slot < 0) slot = 0;
    if (slot >= SlotsPerPage) slot = SlotsPerPage - 1;
    return size_t(page * SlotsPerPage + slot);
}

void MultiWaveSlots::ClearAll() {
    for (auto& s : store_) s = STWAVEDATA{};
}

void MultiWaveSlots::ClearSlot(int page, int slot) {
    Slot(page, slot) = STWAVEDATA{};
}

std::vector<std::string> MultiWaveSlots::WorkPositionList(const char (*names)[16]) {
    std::vector<std::string> out;
    if (!names) return out;
    for (int k = 0; k < 32; ++k) {
        // Empty names are dropped and later ones move up: "A", "", "B" gives a list where index 1
        // is "B". Filter indexes refer to this shortened list.
        std::string n = fieldText(names[k], 16, 15);
        if (!n.empty()) out.push_back(std::move(n));
    }
    return out;
}

bool MultiWaveSlots::Matches(const SlotFilter& f, int displayType, int unit, int program,
                             const std::string& workPos, const std::vector<std::string>& names) {
    if (displayType == Spindle) {
        // Program 0 stands for all programs; a filter outside the ranges matches nothing.
        if (f.Unit < 1 || f.Unit > 32 || f.Program < 0 || f.Program > 31) return false;
        return f.Unit == unit && (f.Program == 0 || f.Program == program);
    }
    if (f.WorkPosition < 0 || size_t(f.WorkPosition) >= names.size()) return false;
    return workPos == names[size_t(f.WorkPosition)];
}

void MultiWaveSlots::Refill(const WaveMultiSettings& settings, int displayType,
                            const MultiWaveSources& src) {
    if (!src.Waves || !src.Zones) return;
    const std::vector<std::string> names = WorkPositionList(src.WorkPositionNames);
    for (int p = 0; p < Pages; ++p)
        for (int s = 0; s < SlotsPerPage; ++s) {
            const SlotFilter& f = settings.Filters[p][s];
            int unit = -1, entry = -1;
            if (displayType == Spindle) {
                if (f.Unit < 1 || f.Unit > 32 || f.Program < 0 || f.Program > 31) continue;
                for (int e = 0; e < MultiWaveSources::Entries; ++e) {
                    // Entry 0 for all programs, else the newest entry of the program.
                    if (f.Program == 0 || src.Waves[f.Unit - 1][e].Nume.PrNo == f.Program) {
                        unit = f.Unit;
                        entry = e;
                        break;
                    }
                }
            } else {
                if (f.WorkPosition < 0 || size_t(f.WorkPosition) >= names.size()) continue;
                const std::string& name = names[size_t(f.WorkPosition)];
                // The lowest unit holding the name wins, even if a higher unit has it in an
                // earlier entry.
                for (int u = 1; u <= 32 && unit < 0; ++u)
                    for (int e = 0; e < MultiWaveSources::Entries; ++e)
                        if (fieldText(src.Waves[u - 1][e].Nume.WorkPosName, 16, 16) == name) {
                            unit = u;
                            entry = e;
                            break;
                        }
            }
            // A slot whose filter finds nothing keeps its former content.
            if (unit < 0) continue;
            STWAVEDATA& d = Slot(p, s);
            d.Wave = src.Waves[unit - 1][entry];
            d.Zone = src.Zones[unit - 1][entry];
        }
}

MultiWaveSlots::AddOutcome MultiWaveSlots::AddWave(int unit, const WaveMultiSettings& settings,
                                                   int displayType, const MultiWaveSources& src) {
    AddOutcome out;
    if (unit < 1 || unit > 32 || !src.Waves || !src.Zones) return out;
    out.Accepted = true;
    const ZEVWAVE& w = src.Waves[unit - 1][0];
    const ZoneJudgeBlock& z = src.Zones[unit - 1][0];
    const std::string serial = fieldText(w.Nume.SerialNo, sizeof w.Nume.SerialNo, 23);
    // With refreshing on, a changed serial empties all pages, and this must happen before the new
    // wave is stored. An empty remembered serial, as at the start, clears nothing.
    if (settings.DisplayRefreshing != 0 && !serial_.empty() && serial_ != serial) {
        ClearAll();
        out.Cleared = true;
    }
    const std::vector<std::string> names = WorkPositionList(src.WorkPositionNames);
    const std::string workPos = fieldText(w.Nume.WorkPosName, sizeof w.Nume.WorkPosName, 16);
    for (int p = 0; p < Pages; ++p)
        for (int s = 0; s < SlotsPerPage; ++s) {
            if (!Matches(settings.Filters[p][s], displayType, unit, w.Nume.PrNo, workPos, names))
                continue;
            STWAVEDATA& d = Slot(p, s);
            d.Wave = w;
            d.Zone = z;
            out.Matched.emplace_back(p, s);
        }
    // Remembered even when no slot matched, so the next comparison is against the latest wave.
    serial_ = serial;
    return out;
}
