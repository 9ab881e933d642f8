// The converter of collected raw results and the raw-record decoding it shares with the
// history decoders.
#include <gtest/gtest.h>

#include <memory>

#include "link/RawRecordBuilder.h"
#include "link/RawResult.h"
#include "link/TDataManager.h"
#include "link/TWinComms.h"
#include "support/TestDates.h"

using testsupport::at;

// The first word carries the unit in its high byte and the program in its low byte: 0x0305 is unit
// 3, program 5. The cases pin the edges: unit 1 to 32 (0x20 passes, 0x21 fails), program 1 to 31
// (0x1F passes, 0x20 fails), step 1 to 32.
TEST(Decoders, UnitAndProgramChecks) {
    struct Case {
        uint16_t word0;
        int step;
        bool ok;
    } cases[] = {
        {0x0305, 1, true},  {0x2005, 1, true},  {0x031F, 32, true},
        {0x2105, 1, false}, {0x0320, 1, false}, {0x0005, 1, false},
        {0x0300, 1, false}, {0x0305, 0, false}, {0x0305, 33, false},
    };
    TDataManager dm;
    for (const Case& c : cases) {
        rawbuild::Fields f;
        f.step = c.step;
        auto raw = rawbuild::numerical(f, 0);
        // Overwrites the word after building, so the out-of-range values reach the decoder exactly
        // as listed.
        raw[0] = short(c.word0);
        ZEVNUME n;
        // A leftover value, so that the comparison with an empty record below proves the clearing
        // and not just an untouched record.
        n.RecNo = 99;
        EXPECT_EQ(dm.ConvertNumerical(&n, raw.data(), 0), c.ok) << std::hex << c.word0;
        if (c.ok) {
            EXPECT_EQ(n.SpNo, c.word0 >> 8);
            EXPECT_EQ(n.PrNo, c.word0 & 0xFF);
        } else {
            EXPECT_EQ(n, ZEVNUME{});  // a rejected record is left cleared
        }
        // The history decoding does not look at E.Step.
        EXPECT_EQ(rawresult::decodeNumerical(n, raw.data(), 0, false, false),
                  c.ok || c.step == 0 || c.step == 33);
    }
}

// The expected numbers are the defaults of the record builder. Changing a default there means
// changing it here.
TEST(Decoders, Layout0NumericalFields) {
    rawbuild::Fields f;
    auto raw = rawbuild::numerical(f, 0);
    TDataManager dm;
    ZEVNUME n;
    ASSERT_TRUE(dm.ConvertNumerical(&n, raw.data(), 0));
    EXPECT_EQ(n.RecNo, 0);
    EXPECT_EQ(n.SpNo, 3);
    EXPECT_EQ(n.PrNo, 5);
    EXPECT_EQ(n.EStep, 2);
    EXPECT_EQ(n.EndItem, 1);
    EXPECT_FLOAT_EQ(n.Values[ZEVNUME::FTorque], 12.34f);
    EXPECT_FLOAT_EQ(n.Values[ZEVNUME::FTime], 0.5f);
    EXPECT_FLOAT_EQ(n.Values[ZEVNUME::Angle3], -9.0f);
    EXPECT_FLOAT_EQ(n.TR[1], -0.22f);
    EXPECT_EQ(n.JudgeBits[0], 0x0102);
    EXPECT_EQ(n.JudgeBits[3], 0x0708);
    EXPECT_EQ(n.IN, 7);
    EXPECT_EQ(n.OUT, 9);
    // Held in a signed short this is -25536, so the decoder has to widen it without the sign.
    EXPECT_EQ(n.Indx, 40000);  // unsigned word
    EXPECT_EQ(n.TJud, 1);
    EXPECT_FLOAT_EQ(n.CycleTime, 12.34f);
    EXPECT_EQ(n.NoJudgeMask, 0x0E07);
    EXPECT_STREQ(n.ModelType, "ABC");
    EXPECT_STREQ(n.SerialNo, "SERIAL-012345678");
    EXPECT_STREQ(n.WorkPosName, "POS-12");
    EXPECT_EQ(n.StationNo, 77);
    EXPECT_FLOAT_EQ(n.ITorque, -2.5f);
    EXPECT_DOUBLE_EQ(n.Dttm, at(2016, 6, 5, 13, 30, 59));
    EXPECT_EQ(n.WaveCnt, 0);

    // The history decoding leaves the no-judge mask at 0.
    ZEVNUME h;
    ASSERT_TRUE(rawresult::decodeNumerical(h, raw.data(), 0, false, false));
    EXPECT_EQ(h.NoJudgeMask, 0);
    // The mask is the one field allowed to differ. Once it is copied over, comparing whole records
    // covers all the others.
    h.NoJudgeMask = n.NoJudgeMask;
    EXPECT_EQ(h, n);
}

TEST(Decoders, ModelTypeWordsReadAsText) {
    rawbuild::Fields f;
    auto raw = rawbuild::numerical(f, 0);
    // Clears the eight words of the model type, so that only the characters set below can appear.
    for (int i = 44; i < 52; ++i) raw[size_t(i)] = 0;
    // Each word holds two characters, high byte first: 0x4142 is "AB", 0x4300 is "C" and the
    // terminating zero.
    raw[44] = 0x4142;
    raw[45] = 0x4300;
    raw[46] = 0x4445;  // after the terminating zero: not taken
    ZEVNUME n;
    ASSERT_TRUE(rawresult::decodeNumerical(n, raw.data(), 0, true, true));
    EXPECT_STREQ(n.ModelType, "ABC");
}

TEST(Decoders, Layout1NumericalUsesItsOwnArrangement) {
    rawbuild::Fields f;
    f.tjud = 0x82;
    auto raw = rawbuild::numerical(f, 1);
    TDataManager dm;
    ZEVNUME n;
    ASSERT_TRUE(dm.ConvertNumerical(&n, raw.data(), 1));
    EXPECT_EQ(n.TJud, 0x82);
    EXPECT_FLOAT_EQ(n.CycleTime, 12.34f);
    // Layout 1 yields no value for the mask, model type, station or ITorque; they stay at their
    // cleared state.
    EXPECT_EQ(n.NoJudgeMask, 0);
    EXPECT_STREQ(n.ModelType, "");
    EXPECT_EQ(n.StationNo, 0);
    EXPECT_FLOAT_EQ(n.ITorque, 0);
    EXPECT_FLOAT_EQ(n.Values[0], 12.34f);
    EXPECT_DOUBLE_EQ(n.Dttm, at(2016, 6, 5, 13, 30, 59));
}

TEST(Decoders, InvalidDateGivesFallbackButKeepsTheResult) {
    rawbuild::Fields f;
    // A date that cannot be read does not reject the record. Conversion still returns true and the
    // stamp becomes 2000-01-01 00:00:00, so callers cannot tell from the return value.
    f.date[0] = 0x1613;
    auto raw = rawbuild::numerical(f, 0);
    ZEVNUME n;
    TDataManager dm;
    ASSERT_TRUE(dm.ConvertNumerical(&n, raw.data(), 0));
    EXPECT_DOUBLE_EQ(n.Dttm, at(2000, 1, 1, 0, 0, 0));
}

TEST(Decoders, SampleScaling) {
    // As one integer this is 98304. Factor 0 divides by 65536 (1.5), factor 1 takes it as it is,
    // and factors 2, 3 and 4 divide by 10, 100 and 1000.
    const int32_t v = (1 << 16) | 0x8000;  // words 0x0001, 0x8000
    EXPECT_FLOAT_EQ(rawresult::scaleSample(v, 0), 1.5f);
    EXPECT_FLOAT_EQ(rawresult::scaleSample(v, 3), 983.04f);
    EXPECT_FLOAT_EQ(rawresult::scaleSample(v, 1), 98304.0f);
    EXPECT_FLOAT_EQ(rawresult::scaleSample(v, 2), 9830.4f);
    EXPECT_FLOAT_EQ(rawresult::scaleSample(v, 4), 98.304f);
    // Fixed point rounded to two decimals, half away from zero.
    EXPECT_FLOAT_EQ(rawresult::scaleSample(65536 + 328, 0), 1.01f);  // 1.00500...
    // The negative case guards the rounding: adding a half and truncating would give -1.00 here.
    EXPECT_FLOAT_EQ(rawresult::scaleSample(-(65536 + 328), 0), -1.01f);
    EXPECT_FLOAT_EQ(rawresult::scaleSample(65536 + 327, 0), 1.0f);  // 1.00498...
    EXPECT_FLOAT_EQ(rawresult::scaleSample(v, 9), 1.5f);            // unknown index: as fixed point
}

TEST(Decoders, CollectedWaveConversion) {
    rawbuild::Fields f;
    // Raw start values; the builder adds 1 per sample. Channel 1 thus runs from 1000 to 1699,
    // which divided by 100 gives 10.00 to 16.99. Channel 3 starts at 3.0 in fixed point.
    const int32_t base[4] = {1000, -500, 3 << 16, 250};
    // Channel 3 shows item 0x85 & 0x7F = 5 (factor 0: fixed point), channel 4 item 12 (factor
    // 3: /100).
    auto raw = rawbuild::wave(f, 0, 700, base, 0x85, 12, 2);
    TDataManager dm;
    // The first entry for an item wins, so item 12 keeps factor 3 and not 1. Item 200 is not
    // stored, and asking for it gives the default 0.
    dm.LoadFactorTable({{5, 0, "Fixed"},
                        {12, 3, "Current"},
                        {12, 1, "Later duplicate"},
                        {200, 4, "Beyond the table"}});
    EXPECT_EQ(dm.Factor(12), 3);
    EXPECT_EQ(dm.Factor(200), 0);
    auto w = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(dm.ConvertResult(w.get(), raw.data(), 0));
    EXPECT_EQ(w->Nume.WaveCnt, 700);
    EXPECT_EQ(w->sampleCount(), 700);
    EXPECT_EQ(w->intervalMs(), 2);
    EXPECT_FLOAT_EQ(w->HeaderValues[0], 1.0f);
    EXPECT_FLOAT_EQ(w->HeaderValues[7], 8.0f);
    EXPECT_EQ(w->HeaderWords[0], 10);
    EXPECT_FLOAT_EQ(w->Ch[0][0], 10.0f);
    EXPECT_FLOAT_EQ(w->Ch[0][699], 16.99f);
    EXPECT_FLOAT_EQ(w->Ch[1][1], -4.99f);
    EXPECT_FLOAT_EQ(w->Ch[2][0], 3.0f);
    // Sample 10 of channel 4 is 250 + 10 = 260, divided by 100.
    EXPECT_FLOAT_EQ(w->Ch[3][10], 2.6f);
    // Everything past the sample count reads 0, up to the end of the channel.
    EXPECT_FLOAT_EQ(w->Ch[0][700], 0.0f);
    EXPECT_FLOAT_EQ(w->Ch[3][999], 0.0f);
    for (uint8_t b : w->Reserved) EXPECT_EQ(b, 0);
}

TEST(Decoders, SampleCountAbove1000IsClamped) {
    rawbuild::Fields f;
    const int32_t base[4] = {1, 2, 3, 4};
    auto raw = rawbuild::wave(f, 0, 1000, base, 0, 0);
    // Word 124 holds the sample count. It is changed after building, so the record claims more
    // samples than a channel can take.
    raw[124] = 1500;
    TDataManager dm;
    auto w = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(dm.ConvertResult(w.get(), raw.data(), 0));
    EXPECT_EQ(w->Nume.WaveCnt, 1000);
    // The header copy is clamped too, so both places that tell the count agree.
    EXPECT_EQ(w->HeaderWords[ZEVWAVE::SampleCountWord], 1000);
    // A negative count becomes 0. The same record is converted into again, so the zero sample
    // below also shows that the earlier wave was cleared.
    raw[124] = -3;
    ASSERT_TRUE(dm.ConvertResult(w.get(), raw.data(), 0));
    EXPECT_EQ(w->Nume.WaveCnt, 0);
    EXPECT_FLOAT_EQ(w->Ch[0][0], 0.0f);
}

TEST(Decoders, ClearedRawResultIsRejected) {
    std::vector<short> raw(8140, 0);
    TDataManager dm;
    auto w = std::make_unique<ZEVWAVE>();
    // Preset to show that a rejected conversion clears the record and does not leave the old unit
    // standing.
    w->Nume.SpNo = 4;
    EXPECT_FALSE(dm.ConvertResult(w.get(), raw.data(), 0));
    EXPECT_EQ(w->Nume.SpNo, 0);
}

#include "LinkTestRig.h"

TEST(Decoders, HistoryDecodersLookChannelItemsUpInTheWaveSelectList) {
    TempHome home;
    ScopedDBase db;
    TWinComms comms;
    // Here item 5 is divided by 100 and item 12 by 1. The same list later feeds the factor table,
    // so any difference in the results comes from how the item byte is looked up.
    comms.WaveSelect = {{5, 3, "Current"}, {12, 1, "Speed"}};
    rawbuild::Fields f;
    const int32_t base[4] = {1000, 2000, 3000, 4000};
    for (int layout : {0, 1}) {
        // Channel 3 names item 0x85: the whole byte (133) is not in the list, so the channel
        // stays 0; channel 4 names item 12 (divided by 1).
        auto raw = rawbuild::wave(f, layout, 10, base, 0x85, 12);
        auto w = std::make_unique<ZEVWAVE>();
        ASSERT_TRUE(layout == 0 ? comms.DecodeWave(w.get(), raw.data())
                                : comms.DecodeWave54(w.get(), raw.data()));
        EXPECT_EQ(w->Nume.WaveCnt, 0);  // not set by the history decoders
        EXPECT_EQ(w->sampleCount(), 10);
        EXPECT_FLOAT_EQ(w->Ch[0][1], 10.01f);
        EXPECT_FLOAT_EQ(w->Ch[2][1], 0.0f);
        EXPECT_FLOAT_EQ(w->Ch[3][1], 4001.0f);
        EXPECT_EQ(w->Nume.NoJudgeMask, 0);

        ZEVNUME n;
        ASSERT_TRUE(layout == 0 ? comms.DecodeNumerical(&n, raw.data())
                                : comms.DecodeNumerical54(&n, raw.data()));
        // Decoding the numerical part alone must give the same record as decoding it along with
        // the wave.
        EXPECT_EQ(n, w->Nume);
        EXPECT_STREQ(n.ModelType, layout == 0 ? "ABC" : "");

        // The collected form takes the low 7 bits (item 5, divided by 100).
        TDataManager dm;
        dm.LoadFactorTable(comms.WaveSelect);
        // The layout 1 record is in the history arrangement and has to be packed into the
        // collected form before ConvertResult can read it. Layout 0 serves both decoders
        // unchanged.
        std::vector<short> collected(8140, 0);
        if (layout == 0)
            collected = raw;
        else
            TWinSocket::PackRawResult(collected.data(), raw.data());
        ASSERT_TRUE(dm.ConvertResult(w.get(), collected.data(), layout));
        // The masked byte finds item 5, so the channel that was 0 above now shows 3001 / 100 =
        // 30.01.
        EXPECT_FLOAT_EQ(w->Ch[2][1], 30.01f);
        EXPECT_EQ(w->Nume.WaveCnt, 10);
    }
    // A record with a unit out of range is refused and left cleared.
    auto raw = rawbuild::wave(f, 0, 10, base, 1, 2);
    // Unit 0x21 is 33, one above the highest valid unit.
    raw[0] = 0x2105;
    auto w = std::make_unique<ZEVWAVE>();
    EXPECT_FALSE(comms.DecodeWave(w.get(), raw.data()));
    EXPECT_EQ(w->Nume.SpNo, 0);
    EXPECT_EQ(w->sampleCount(), 0);
}
