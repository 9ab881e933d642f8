// Result history readers against simulated rings.
#include <vector>

#include "link/OpsRig.h"
#include "link/RawRecordBuilder.h"

namespace {

// Numerical record of ring entry e whose index word names the entry.
void PutNumerical(SimUnit& u, int layout, int entry) {
    // The program number cycles through 1 to 31, so entry 31 gets program 1 again; the index word
    // is what tells entries apart.
    rawbuild::Fields f;
    f.unit = 1;
    f.program = 1 + entry % 31;
    f.index = uint16_t(entry);
    std::vector<short> w = rawbuild::numerical(f, layout);
    // A slot takes 54 words in layout 1 and 80 otherwise, so in layout 0 entry 10 starts at
    // R50800.
    const uint32_t size = layout == 1 ? 54 : 80;
    u.writeBlock('R', 50000 + size * uint32_t(entry), reinterpret_cast<const uint16_t*>(w.data()),
                 int(w.size()));
}

// Slots lie 8140 words apart from the given base, so the same helper fills both wave rings.
void PutWave(SimUnit& u, uint32_t base, int entry, int samples) {
    rawbuild::Fields f;
    f.unit = 1;
    f.index = uint16_t(entry);
    // The first channel starts at 100 times the entry, so its samples name the slot they came from
    // as the index word does.
    const int32_t start[4] = {100 * entry, 200, 300, 400};
    std::vector<short> w = rawbuild::wave(f, 0, samples, start, 0, 0);
    u.writeBlock('R', base + 8140 * uint32_t(entry), reinterpret_cast<const uint16_t*>(w.data()),
                 int(w.size()));
}

// The write index is the slot to be filled next, so the newest record lies one below it. A nonzero
// wrapped word means the slots from the write index upward hold older records.
void SetIndex(SimUnit& u, uint32_t word, uint16_t write, uint16_t wrapped) {
    u.write('R', word, write);
    u.write('R', word + 1, 0);
    u.write('R', word + 2, wrapped);
}

}  // namespace

// Records come back oldest first. With write index 2 in the wrapped ring of 2700, five records
// start at 2 - 5 + 2700 = 2697 and run over the end to 1. A count of 0, or one larger than the
// ring holds, gives what is there.
TEST_F(OpsTest, NumericalHistoryEntriesInOrder) {
    struct Case {
        uint16_t write, wrapped;
        int count;
        std::vector<int> entries;
    };
    const Case cases[] = {
        {10, 0, 5, {5, 6, 7, 8, 9}},
        {2, 1, 5, {2697, 2698, 2699, 0, 1}},
        {3, 0, 0, {0, 1, 2}},
        {3, 0, 10, {0, 1, 2}},
    };
    for (int e : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2697, 2698, 2699}) PutNumerical(unit(1), 0, e);
    for (const Case& c : cases) {
        SetIndex(unit(1), 47210, c.write, c.wrapped);
        std::vector<ZEVNUME> out(10);
        const int n = wc->ReadNumericalHistory(1, out.data(), nullptr, c.count, int(out.size()));
        ASSERT_EQ(n, int(c.entries.size())) << c.write;
        for (int i = 0; i < n; ++i) EXPECT_EQ(out[size_t(i)].Indx, c.entries[size_t(i)]) << i;
    }
    // The last case asks for 10 records, but the progress maximum is the 3 that exist.
    EXPECT_EQ(ui.maxima[1], 3);
    EXPECT_EQ(ui.opens, ui.closes);
}

TEST_F(OpsTest, NumericalHistoryLimitsAndFailures) {
    for (int e = 0; e < 10; ++e) PutNumerical(unit(1), 0, e);
    SetIndex(unit(1), 47210, 10, 0);
    std::vector<ZEVNUME> out(4);
    // Capacity 4 with count 0: the newest four.
    ASSERT_EQ(wc->ReadNumericalHistory(1, out.data(), nullptr, 0, 4), 4);
    EXPECT_EQ(out[0].Indx, 6);
    EXPECT_EQ(out[3].Indx, 9);
    // Cancel after three records.
    ui.cancelAfterSteps = 3;
    // A cancel is no failure: the result is the number of records already read.
    EXPECT_EQ(wc->ReadNumericalHistory(1, out.data(), nullptr, 4, 4), 3);
    ui.cancelAfterSteps = -1;
    // A write index outside the ring.
    SetIndex(unit(1), 47210, 2700, 0);
    // The last slot is 2699, so 2700 is refused before it can lead to an address behind the ring.
    EXPECT_EQ(wc->ReadNumericalHistory(1, out.data(), nullptr, 4, 4), -1);
    // A record that does not decode: the good ones with bit 31.
    SetIndex(unit(1), 47210, 10, 0);
    unit(1).write('R', 50000 + 80 * 8, 0x2101);  // unit 33
    // The read covers entries 6 to 9 and stops at 8, so the low bits count 6 and 7 only; going on
    // to 9 would give 3. The value is negative as an int, so a caller has to tell it from -1.
    EXPECT_EQ(wc->ReadNumericalHistory(1, out.data(), nullptr, 4, 4), int(0x80000002u));
    EXPECT_EQ(wc->ReadNumericalHistory(9, out.data(), nullptr, 4, 4), -1);
}

TEST_F(OpsTest, NumericalHistoryLayoutOne) {
    // The setting selects slot size and ring length together: with 4000 slots, three records
    // before write index 1 start at 1 - 3 + 4000 = 3998.
    DBase->SetReceiveValue(1, SpindleReceiveSetting::RingLayout, 1);
    for (int e : {3998, 3999, 0}) PutNumerical(unit(1), 1, e);
    SetIndex(unit(1), 47210, 1, 1);
    std::vector<ZEVNUME> out(3);
    ASSERT_EQ(wc->ReadNumericalHistory(1, out.data(), nullptr, 3, 3), 3);
    EXPECT_EQ(out[0].Indx, 3998);
    EXPECT_EQ(out[2].Indx, 0);
}

TEST_F(OpsTest, WaveHistoryListAndSelection) {
    for (int e = 0; e < 3; ++e) PutWave(unit(1), 266000, e, 5);
    SetIndex(unit(1), 47213, 3, 0);
    std::vector<ZEVWAVE> out(25);
    // Ring slot i lands in out[i], whatever its age; slots not yet written come back with SpNo 0.
    ASSERT_TRUE(wc->ReadWaveHistory(1, out.data(), 0, nullptr, nullptr, int(out.size())));
    EXPECT_EQ(out[2].Nume.Indx, 2);
    EXPECT_EQ(out[2].HeaderWords[4], 0);  // list mode: numerical part only
    EXPECT_EQ(out[3].Nume.SpNo, 0);
    bool selection[25] = {};
    // The selection has one flag per ring slot, and a flagged slot is read with its samples.
    selection[1] = true;
    ASSERT_TRUE(wc->ReadWaveHistory(1, out.data(), 0, selection, nullptr, int(out.size())));
    EXPECT_EQ(out[1].HeaderWords[4], 5);
    EXPECT_FLOAT_EQ(out[1].Ch[0][4], 1.04f);  // (100 + 4) / 100

    // NG/alarm ring, wrapped: 15 entries at "R544200".
    for (int e = 0; e < 15; ++e) PutWave(unit(1), 544200, e, 0);
    SetIndex(unit(1), 47193, 4, 1);
    std::vector<ZEVWAVE> ng(15);
    ASSERT_TRUE(wc->ReadWaveHistory(1, ng.data(), 1, nullptr, nullptr, 15));
    EXPECT_EQ(ng[14].Nume.Indx, 14);
    EXPECT_EQ(ui.maxima[1], 15);
    // Capacity smaller than the ring: nothing past it.
    std::vector<ZEVWAVE> small(4);
    ASSERT_TRUE(wc->ReadWaveHistory(1, small.data(), 1, nullptr, nullptr, 4));
    EXPECT_EQ(small[3].Nume.Indx, 3);
    // The slots are 0 to 14, so index 15 is already outside this ring.
    SetIndex(unit(1), 47193, 15, 0);
    EXPECT_FALSE(wc->ReadWaveHistory(1, ng.data(), 1, nullptr, nullptr, 15));
}

// The walk goes down from the write index and wraps below slot 0: index 1 gives 0, then 24, then
// 23.
TEST_F(OpsTest, RevivalWavesNewestFirst) {
    for (int e : {0, 24, 23}) PutWave(unit(1), 266000, e, 3);
    SetIndex(unit(1), 47213, 1, 1);
    std::vector<ZEVWAVE> out(3);
    ASSERT_EQ(wc->ReadRevivalWaves(1, out.data(), 3), 3);
    EXPECT_EQ(out[0].Nume.Indx, 0);
    EXPECT_EQ(out[1].Nume.Indx, 24);
    EXPECT_EQ(out[2].Nume.Indx, 23);
    EXPECT_EQ(ui.steps[2], 3);
    EXPECT_EQ(ui.maxima[2], 0);
    // Two-channel waves: channels 3 and 4 cleared.
    DBase->SetReceiveValue(1, SpindleReceiveSetting::Wave, 1);
    // A leftover value in the reused record shows that the channel is really cleared and not just
    // skipped.
    out[0].Ch[2][0] = 9;
    ASSERT_EQ(wc->ReadRevivalWaves(1, out.data(), 1), 1);
    EXPECT_EQ(out[0].Ch[2][0], 0);
    // An empty ring, a ring that holds fewer records than asked, a bad index.
    SetIndex(unit(1), 47213, 0, 0);
    // An empty ring gives 0, which keeps it apart from the -1 of a failure.
    EXPECT_EQ(wc->ReadRevivalWaves(1, out.data(), 3), 0);
    // Not wrapped: only the entries below the write index exist.
    SetIndex(unit(1), 47213, 1, 0);
    EXPECT_EQ(wc->ReadRevivalWaves(1, out.data(), 3), 1);
    EXPECT_EQ(out[0].Nume.Indx, 0);
    // Entry 24 is the second newest. Unlike the numerical history, one bad record here turns the
    // whole result into -1.
    unit(1).write('R', 266000 + 8140 * 24, 0);
    SetIndex(unit(1), 47213, 1, 1);
    EXPECT_EQ(wc->ReadRevivalWaves(1, out.data(), 3), -1);
    SetIndex(unit(1), 47213, 30, 1);
    EXPECT_EQ(wc->ReadRevivalWaves(1, out.data(), 1), -1);
}
