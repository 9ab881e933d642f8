/*
 * Checks that multi-wave settings survive loading and saving byte for byte, and that each incoming
 * wave lands in the display slots whose filters ask for it. A small in-memory copy of the
 * latest-wave tables stands behind the slot tests: a result is stored at the head of its unit's
 * row first, and only then do the slots read it through the source pointers. Filters come from the
 * settings object, either by unit and program or by work position. Slot contents carry over
 * between calls on one slots object, so the order of stores and adds decides what later checks
 * see.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "support/TempHome.h"
#include "waves/MultiWaveSlots.h"
#include "waves/WaveMultiSettings.h"

namespace {

// Byte i is fill + i modulo 256, so a fill of 7 starts the file with 07 08 09 0A. Neighbouring
// bytes differ, which exposes a field read from a shifted offset.
void writeBytes(const std::filesystem::path& p, size_t n, uint8_t fill) {
    std::ofstream o(p, std::ios::binary);
    for (size_t i = 0; i < n; ++i) o.put(char(uint8_t(fill + i)));
}

// Latest-wave tables of a data store, on the heap (15 MB).
struct Tables {
    std::unique_ptr<ZEVWAVE[][30]> waves{new ZEVWAVE[32][30]};
    // The trailing () zeroes the judge blocks. The refill test needs this, as it expects 0 from an
    // entry that store() never wrote.
    std::unique_ptr<ZoneJudgeBlock[][30]> zones{new ZoneJudgeBlock[32][30]()};
    char names[32][16] = {};
    MultiWaveSources src() const {
        // Only raw pointers into this object are handed out, so the Tables must outlive every use
        // of the result.
        MultiWaveSources s;
        s.Waves = waves.get();
        s.Zones = zones.get();
        s.WorkPositionNames = names;
        return s;
    }
    // Puts a result at the head of its unit's entries, as the data store does.
    void store(int unit, int program, const char* serial = "", const char* wp = "", int index = 0) {
        auto* row = waves[unit - 1];
        // Runs from the oldest entry down, so each one is copied before it is overwritten; the
        // 30th drops out. The zone blocks do not move along.
        for (int e = 29; e > 0; --e) row[e] = row[e - 1];
        row[0] = ZEVWAVE{};
        row[0].Nume.SpNo = int16_t(unit);
        row[0].Nume.PrNo = int16_t(program);
        row[0].Nume.Indx = index;
        std::strncpy(row[0].Nume.SerialNo, serial, 23);
        std::strncpy(row[0].Nume.WorkPosName, wp, 8);
        row[0].HeaderWords[ZEVWAVE::SampleCountWord] = 3;
        // A value that names its origin: unit 5 with program 3 gives 503, so a test can tell whose
        // block arrived.
        zones[unit - 1][0].Words[0] = unit * 100 + program;
    }
};

}  // namespace

TEST(WaveMultiSettings, FileSizesAndRoundTrip) {
    TempHome home;
    const auto path = home.file(WaveMultiSettings::FileName);
    struct Case {
        size_t size;  // 0: no file
        bool fromFile;
    } cases[] = {{0, false}, {1000, false}, {1847, false}, {1848, true}, {2000, true}};
    // 1848 bytes is the full block. Anything shorter gives the defaults, while the 2000-byte file
    // counts as valid and its tail is ignored.
    for (const Case& c : cases) {
        std::filesystem::remove(path);
        if (c.size) writeBytes(path, c.size, 7);
        WaveMultiSettings m;
        EXPECT_EQ(m.Load(path), c.fromFile) << c.size;
        if (!c.fromFile) {
            EXPECT_EQ(m, WaveMultiSettings::Defaults()) << c.size;
            EXPECT_EQ(m.DataLineColor, 65535u);
            EXPECT_EQ(m.JudgeRangeColor, 65280u);
            EXPECT_EQ(m.ZoneLineColor, 16776960u);
            EXPECT_EQ(m.BlockingPointColor, 16711935u);
            EXPECT_EQ(m.Filters[1][31], SlotFilter{});
            EXPECT_EQ(m.DisplayRefreshing, 0);
        } else {
            // Every byte comes back as read (reserved words and zone table included).
            std::ifstream in(path, std::ios::binary);
            WaveMultiSettings::Block raw{};
            in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
            EXPECT_EQ(m.toBytes(), raw) << c.size;
            // The first four bytes are 07 08 09 0A, read as a little-endian word.
            EXPECT_EQ(m.Filters[0][0].Unit, int32_t(0x0A090807));
        }
        ASSERT_TRUE(m.Save(path));
        // Saving writes exactly one block, so the 2000-byte file shrinks and the defaults become a
        // full file.
        EXPECT_EQ(std::filesystem::file_size(path), 1848u) << c.size;
        WaveMultiSettings back;
        ASSERT_TRUE(back.Load(path));
        EXPECT_EQ(back, m);
    }
}

// Pins the byte layout. A page of filters takes 32 x 16 = 512 bytes, and the zone table has 32
// entries of 24 bytes from 1080 on, ending at 1848.
TEST(WaveMultiSettings, FieldOffsets) {
    WaveMultiSettings m = WaveMultiSettings::Defaults();
    m.Filters[1][2] = {5, 3, -1, 77};
    m.DisplayRefreshing = 1;
    m.ZoneTable[31].TableNumber = 31;
    m.ZoneTable[31].Reserved[19] = 0xAB;
    const auto b = m.toBytes();
    auto word = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, b.data() + at, 4);  // test host is little-endian
        return v;
    };
    EXPECT_EQ(word(512 + 2 * 16), 5);
    EXPECT_EQ(word(512 + 2 * 16 + 4), 3);
    EXPECT_EQ(word(512 + 2 * 16 + 8), -1);
    EXPECT_EQ(word(512 + 2 * 16 + 12), 77);
    EXPECT_EQ(word(1056), 1);
    EXPECT_EQ(word(1080 + 31 * 24), 31);
    // Entry 31 starts at 1080 + 744 = 1824; its 4-byte number and reserved byte 19 lead to 1847,
    // the last byte of the block.
    EXPECT_EQ(b[1847], 0xAB);
}

TEST(MultiWaveSlots, SpindleMatchingOnBothPages) {
    Tables t;
    WaveMultiSettings m = WaveMultiSettings::Defaults();
    m.Filters[0][0] = {5, 0, 0, 0};  // 05 / ALL
    m.Filters[0][1] = {5, 3, 0, 0};  // 05 / 03
    m.Filters[0][2] = {5, 4, 0, 0};  // 05 / 04
    m.Filters[1][9] = {5, 0, 0, 0};
    m.Filters[1][10] = {5, 3, 0, 0};
    m.Filters[1][11] = {6, 3, 0, 0};
    m.Filters[1][12] = {5, 40, 0, 0};  // out of range: matches nothing
    m.Filters[1][13] = {37, 0, 0, 0};
    MultiWaveSlots slots;
    t.store(5, 3);
    auto out = slots.AddWave(5, m, MultiWaveSlots::Spindle, t.src());
    ASSERT_TRUE(out.Accepted);
    // The pairs are page and slot, in ascending order; the vector comparison makes that order part
    // of the contract.
    EXPECT_EQ(out.Matched, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 9}, {1, 10}}));
    EXPECT_EQ(slots.Slot(1, 10).Wave.Nume.SpNo, 5);
    EXPECT_EQ(slots.Slot(1, 10).Zone.Words[0], 503) << "the zone block goes with the wave";
    EXPECT_TRUE(slots.Slot(0, 2).empty());
    // Units count from 1 to 32, one per table row, so these lie just outside or below the range.
    for (int unit : {0, 33, -1})
        EXPECT_FALSE(slots.AddWave(unit, m, MultiWaveSlots::Spindle, t.src()).Accepted);
}

TEST(MultiWaveSlots, DisplayRefreshingBySerialNumber) {
    Tables t;
    WaveMultiSettings m = WaveMultiSettings::Defaults();
    // Slot s on both pages takes any program of unit s + 1, so the place of each result is known
    // beforehand.
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < 32; ++s) m.Filters[p][s] = {s + 1, 0, 0, 0};
    struct Step {
        int unit;
        const char* serial;
        bool cleared;
    };
    for (int refreshing : {1, 0}) {
        m.DisplayRefreshing = refreshing;
        MultiWaveSlots slots;
        // The expected clears follow one rule: the remembered serial is not empty and differs from
        // the new one. S2 after S1 clears, and so does an empty serial after S2, but S3 after an
        // empty one does not.
        const Step steps[] = {{1, "S1", false}, {2, "S1", false}, {3, "S2", true},
                              {4, "", true},    {5, "", false},   {6, "S3", false}};
        for (const Step& st : steps) {
            t.store(st.unit, 1, st.serial);
            auto out = slots.AddWave(st.unit, m, MultiWaveSlots::Spindle, t.src());
            EXPECT_EQ(out.Cleared, refreshing && st.cleared) << st.unit << " " << refreshing;
            // The serial is remembered even when it is empty or refreshing is off.
            EXPECT_EQ(slots.RememberedSerial(), st.serial);
            EXPECT_EQ(slots.Slot(0, st.unit - 1).Wave.Nume.SpNo, st.unit);
            // Slots of earlier units survive only when nothing was cleared.
            if (st.unit > 1) {
                EXPECT_EQ(slots.Slot(1, st.unit - 2).empty(), refreshing && st.cleared);
            }
        }
    }
    // The first result never clears, whatever serial comes before.
    MultiWaveSlots fresh;
    m.DisplayRefreshing = 1;
    // Filled by hand, not through AddWave, so the slot is occupied while no serial has been
    // remembered yet.
    fresh.Slot(0, 20).Wave.Nume.SpNo = 21;
    t.store(7, 1, "X");
    EXPECT_FALSE(fresh.AddWave(7, m, MultiWaveSlots::Spindle, t.src()).Cleared);
    EXPECT_FALSE(fresh.Slot(0, 20).empty());
}

TEST(MultiWaveSlots, WorkPositionMatchingSkipsEmptyNames) {
    Tables t;
    std::strcpy(t.names[1], "A");
    std::strcpy(t.names[2], "B");
    EXPECT_EQ(MultiWaveSlots::WorkPositionList(t.names), (std::vector<std::string>{"A", "B"}));
    WaveMultiSettings m = WaveMultiSettings::Defaults();
    // The index counts in the list without empty names: 1 means "B", although that name sits in
    // row 2 of the table.
    m.Filters[0][0].WorkPosition = 1;
    m.Filters[0][1].WorkPosition = 0;
    m.Filters[0][2].WorkPosition = 2;   // no such name
    m.Filters[0][3].WorkPosition = -1;  // none
    MultiWaveSlots slots;
    t.store(9, 2, "", "B");
    EXPECT_EQ(slots.AddWave(9, m, MultiWaveSlots::WorkPosition, t.src()).Matched,
              (std::vector<std::pair<int, int>>{{0, 0}}));
    t.store(3, 2, "", "A");
    auto out = slots.AddWave(3, m, MultiWaveSlots::WorkPosition, t.src());
    // Every other slot has index 0 too ("A"), on both pages.
    EXPECT_EQ(out.Matched.size(), 64u - 3u);
    // Its filter asks for "B", so the later "A" result leaves unit 9 in place.
    EXPECT_EQ(slots.Slot(0, 0).Wave.Nume.SpNo, 9);
    EXPECT_EQ(slots.Slot(1, 31).Wave.Nume.SpNo, 3);
}

TEST(MultiWaveSlots, RefillFromLatestWaves) {
    Tables t;
    // After these stores unit 4 holds, newest first, the indexes 3, 2 and 1, and unit 20 holds
    // index 4.
    t.store(4, 2, "", "", 1);
    t.store(4, 7, "", "W", 2);
    t.store(4, 2, "", "", 3);
    t.store(20, 1, "", "W", 4);
    std::strcpy(t.names[5], "W");
    WaveMultiSettings m;  // all zero: no settings file
    MultiWaveSlots slots;
    // In spindle mode a filter with unit 0 matches nothing, so zeroed settings leave all slots
    // empty.
    slots.Refill(m, MultiWaveSlots::Spindle, t.src());
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < 32; ++s) EXPECT_TRUE(slots.Slot(p, s).empty());
    // "W" is the only name, so the zero index in each filter now selects it.
    slots.Refill(m, MultiWaveSlots::WorkPosition, t.src());
    // Units ascend, and within a unit the newest entry first: unit 4's index 2.
    EXPECT_EQ(slots.Slot(0, 0).Wave.Nume.Indx, 2);
    EXPECT_EQ(slots.Slot(1, 31).Wave.Nume.Indx, 2);

    MultiWaveSlots byProgram;
    m.Filters[0][0] = {4, 0, 0, 0};
    m.Filters[0][1] = {4, 7, 0, 0};
    m.Filters[0][2] = {4, 9, 0, 0};  // no entry: left unchanged
    byProgram.Slot(0, 2).Wave.Nume.SpNo = 30;
    byProgram.Refill(m, MultiWaveSlots::Spindle, t.src());
    // Program 0 takes the newest entry of the unit; program 7 below has to pass over it to reach
    // index 2.
    EXPECT_EQ(byProgram.Slot(0, 0).Wave.Nume.Indx, 3);
    EXPECT_EQ(byProgram.Slot(0, 1).Wave.Nume.Indx, 2);
    // store() wrote only the head's block, so the second entry's is still 0. Taking the head's
    // block by mistake would give 402.
    EXPECT_EQ(byProgram.Slot(0, 1).Zone.Words[0], 0) << "the block of the same entry";
    EXPECT_EQ(byProgram.Slot(0, 2).Wave.Nume.SpNo, 30);
}
