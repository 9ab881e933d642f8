// Revival of results the units still hold, against simulated units whose wave rings were
// filled while nothing collected.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "link/LinkTestRig.h"
#include "link/TWinComms.h"
#include "results/TDBModule.h"
#include "results/TRevival.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

namespace {

using E = SpindleReceiveSetting;

// One row of the rule table: four settings of a unit, the judge bits of a result, and the value
// SaveRule must give. That value adds 1 when the numerical part is to be saved and 2 when the wave
// is, so 3 means both.
struct RuleCase {
    int numerical, numericalJudge, wave, waveJudge;
    int16_t tjud;
    int expected;
};

class Revival : public ::testing::Test {
protected:
    void SetUp() override {
        // The rings' layout and the RingLayout setting below must agree, and overwrite lets a full
        // ring go on taking results, which the wrap test needs.
        ASSERT_TRUE(sim.valid());
        for (int u = 1; u <= 3; ++u) ASSERT_TRUE(sim.addUnit(u, 0));
        SimResultConfig cfg;
        cfg.layout = 1;
        cfg.waves = true;
        cfg.overwrite = true;
        cfg.minSamples = cfg.maxSamples = 40;
        results.attachAll(cfg);
        sim.start();
        std::string data = rig.home.file("Data").string() + "/";
        std::memset(DBase->FolderSetting.DataSave, 0, sizeof DBase->FolderSetting.DataSave);
        // The copy leaves out the last byte, so the memset above guarantees the terminating NUL.
        std::strncpy(DBase->FolderSetting.DataSave, data.c_str(),
                     sizeof DBase->FolderSetting.DataSave - 1);
        DBase->FileDateFormat = "yyyy-mm-dd";
        for (int u = 1; u <= 3; ++u) DBase->SetReceiveValue(u, E::RingLayout, 1);
        // Unit 1 keeps everything; unit 2 only NG waves; unit 3 is not collected.
        DBase->SetReceiveValue(1, E::Enabled, 1);
        DBase->SetReceiveValue(1, E::Numerical, 1);
        DBase->SetReceiveValue(1, E::Wave, 2);
        DBase->SetReceiveValue(2, E::Enabled, 1);
        DBase->SetReceiveValue(2, E::Wave, 2);
        DBase->SetReceiveValue(2, E::WaveJudge, 2);
        // Unit 3 gets a save setting but not Enabled, so that it is skipped for not being enabled
        // and not for having nothing to save.
        DBase->SetReceiveValue(3, E::Numerical, 1);
        WinComms = new TWinComms;
        ASSERT_TRUE(WinComms->OpenSockets());
        DBModule = new TDBModule;
    }
    void TearDown() override {
        // The globals go before the fixture's members, since gtest runs TearDown ahead of the
        // destructors; the simulator therefore outlives the sockets that talk to it.
        delete DBModule;
        DBModule = nullptr;
        delete WinComms;
        WinComms = nullptr;
    }

    // Declaration order matters here: sim takes its base and ports from rig, and results refers to
    // sim.
    LinkRig rig;
    ScopedDBase db;
    UnitSimulator sim{rig.simBase(), rig.ports};
    SimResults results{sim};
};

}  // namespace

TEST(RevivalRule, SaveRuleTable) {
    const RuleCase cases[] = {
        {1, 0, 0, 0, 0x00, 1}, {1, 1, 0, 0, 0x01, 1}, {1, 1, 0, 0, 0x02, 0}, {1, 2, 0, 0, 0x02, 1},
        {1, 2, 0, 0, 0x04, 0}, {0, 0, 2, 0, 0x00, 2}, {0, 0, 2, 2, 0x01, 0}, {0, 0, 2, 2, 0x02, 2},
        {1, 1, 1, 1, 0x01, 3}, {1, 2, 1, 1, 0x01, 2}, {0, 0, 0, 0, 0x03, 0}, {1, 1, 2, 2, 0x03, 3},
    };
    for (const RuleCase& c : cases) {
        SpindleReceiveSetting s{};
        s[E::Numerical] = c.numerical;
        s[E::NumericalJudge] = c.numericalJudge;
        s[E::Wave] = c.wave;
        s[E::WaveJudge] = c.waveJudge;
        ZEVNUME r;
        r.TJud = c.tjud;
        // For example, {1, 2, 1, 1} with TJud 1 gives 2: the numerical part asks for bit 2, which
        // is missing, while the wave asks for bit 1, which is set.
        EXPECT_EQ(TRevival::SaveRule(s, r), c.expected)
            << c.numerical << c.numericalJudge << c.wave << c.waveJudge << " TJud " << c.tjud;
    }
    EXPECT_EQ(TRevival::ClampCorrections(0, 25), 1);
    EXPECT_EQ(TRevival::ClampCorrections(99, 25), 25);
    EXPECT_EQ(TRevival::ClampCorrections(5, 25), 5);
}

TEST_F(Revival, CheckListsMissingResultsAndStartStoresThem) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(results.produceResult(1, 0, 1));
    ASSERT_TRUE(results.produceResult(2, 0, 1));
    ASSERT_TRUE(results.produceResult(2, 0, 2));
    ASSERT_TRUE(results.produceResult(2, 0, 1));
    ASSERT_TRUE(results.produceResult(3, 0, 1));
    // Clears what was counted so far, so the zero frames expected below speak for CheckUnits
    // alone.
    sim.unit(3)->resetCounters();

    // One result of unit 1 is stored already.
    TRevival::Held found;
    {
        std::vector<ZEVWAVE> one(1);
        // The newest entry comes first, so this reads and stores index 3, and indexes 2 and 1
        // remain to be found.
        ASSERT_EQ(WinComms->ReadRevivalWaves(1, one.data(), 1), 1);
        ASSERT_TRUE(DBModule->InsertNumerical("", one[0].Nume));
    }
    int units = 0;
    // The second callback runs once for each of the 32 units, including those that are not
    // collected.
    TRevival::CheckUnits(5, found, {nullptr, [&] { ++units; }});
    EXPECT_EQ(units, 32);
    ASSERT_EQ(found.size(), 3u) << "unit 1: 3 held, 1 stored; unit 2: its one NG result";
    EXPECT_EQ(found[0]->Nume.SpNo, 1);
    EXPECT_EQ(found[0]->Nume.Indx, 2) << "newest first";
    EXPECT_EQ(found[1]->Nume.Indx, 1);
    EXPECT_EQ(found[2]->Nume.SpNo, 2);
    EXPECT_EQ(found[2]->Nume.TJud & 2, 2);
    EXPECT_EQ(sim.unit(3)->counters().frames, 0u) << "a unit not collected gets no datagram";

    EXPECT_EQ(TRevival::StoreFound(found), 3);
    const std::string file = DBModule->FileNameOf(found[0]->Nume);
    EXPECT_EQ(DBModule->CountRows(file, SqlStatement{}), 4);
    // The row inserted beforehand was numerical only, so three of the four rows have a wave.
    EXPECT_EQ(DBModule->CountRows(file, SqlStatement{"where WaveCnt > 0", {}}), 3);
    TRevival::StoreFound(found);
    EXPECT_EQ(DBModule->CountRows(file, SqlStatement{}), 4) << "a second Start stores nothing";
    // The list still holds the three stored results on entry, so CheckUnits must empty it and not
    // append.
    TRevival::CheckUnits(5, found, {});
    EXPECT_TRUE(found.empty());
}

TEST_F(Revival, WrappedRingGivesTheNewestEntries) {
    // 27 results in a 25-entry ring: the ring wraps and its flag is set.
    for (int i = 0; i < 27; ++i) ASSERT_TRUE(results.produceResult(1, 0, 1));
    std::vector<ZEVWAVE> out(4);
    // Results 26 and 27 overwrote the two oldest entries, so reading 27 down to 24 has to step
    // back across the ring's wrap.
    ASSERT_EQ(WinComms->ReadRevivalWaves(1, out.data(), 4), 4);
    EXPECT_EQ(out[0].Nume.Indx, 27);
    EXPECT_EQ(out[3].Nume.Indx, 24);
    EXPECT_EQ(sim.unit(1)->read('R', 47215), 1);
}
