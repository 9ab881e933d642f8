/*
 * Checks how results become stored bytes and how those bytes travel through SQLite files and back.
 * The blob tests call PackNumerical and PackWave directly on a module and compare offsets, scaling
 * and refusals. The ResultDb tests work on files in a temporary home, where the result's own date
 * names the file, and cover inserting, querying, batches and damaged rows. Some look at the file
 * through a separate raw connection, so that a fault shared by the module's writing and reading
 * would still show. The Compress object is shared by the modules and belongs to the first one
 * made.
 */
#include "results/TDBModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "ResultFactory.h"
#include "platform/Endian.h"
#include "platform/SqliteDb.h"
#include "results/TCompress.h"
#include "shell/TDBase.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using namespace testresults;

namespace {

// Gives each test its own home folder, a TDBase pointing into it and one module. The file member
// is the name the module derives for a result dated on the fixture's day, so tests can pass either
// that name or an empty one. SetUp creates neither the Data folder nor the file, and the
// missing-file test depends on that.
class ResultDb : public ::testing::Test {
protected:
    void SetUp() override {
        DBase = new TDBase;
        std::string data = home.file("Data").string() + "/";
        std::memset(DBase->FolderSetting.DataSave, 0, sizeof DBase->FolderSetting.DataSave);
        std::strncpy(DBase->FolderSetting.DataSave, data.c_str(),
                     sizeof DBase->FolderSetting.DataSave - 1);
        DBase->FileDateFormat = "yyyy-mm-dd";
        db = std::make_unique<TDBModule>();
        file = home.file("Data/2016-05-12-GX.mdb").string();
    }
    void TearDown() override {
        // The module goes first, while DBase still exists; this also frees Compress if the module
        // made it, which the ownership test needs to find null.
        db.reset();
        delete DBase;
        DBase = nullptr;
    }

    // Runs a query straight on the file and gives the first row's first column as integer.
    int64_t scalar(const std::string& sql, const std::vector<SqlValue>& params = {}) {
        SqliteDb raw;
        if (!raw.open(file)) return -999;
        SqliteDb::Rows rows;
        // The two negative values tell failures apart from real counts: -999 when the file does
        // not open, -998 when the query fails or gives no integer.
        int64_t v = -998;
        if (raw.query({sql, params}, rows)) rows.integerAt(0, v);
        return v;
    }

    TempHome home;
    std::unique_ptr<TDBModule> db;
    std::string file;
    const double day = at(2016, 5, 12, 10, 20, 30);
};

}  // namespace

// ---- stored forms ---------------------------------------------------------------------------

struct RealCase {
    float value;
    // The value times 100, cut toward zero and not rounded: -0.015 becomes -1.5 and is stored as
    // -1, while -0.005 becomes -0.5 and is stored as 0.
    int32_t stored;
    // What the stored integer gives after division by 100, so 12.345 comes back as 12.34.
    float readBack;
};

TEST(NumericalBlob, RealsAreStoredAsTruncatedHundredths) {
    const RealCase cases[] = {
        {12.345f, 1234, 12.34f}, {-0.005f, 0, 0.0f},      {-0.015f, -1, -0.01f},
        {0.0f, 0, 0.0f},         {99.999f, 9999, 99.99f}, {-12.345f, -1234, -12.34f},
        {0.01f, 1, 0.01f},       {-7.0f, -700, -7.0f},
    };
    TDBModule m;
    for (const RealCase& c : cases) {
        ZEVNUME n = numerical(1, 1, 0);
        n.Values[ZEVNUME::FTorque] = c.value;
        n.ITorque = c.value;  // the last of the 17 reals
        uint8_t buf[200];
        // The last argument sets the direction: 1 packs the record into the buffer, 0 unpacks the
        // buffer into the record. Both return the blob size of 188.
        ASSERT_EQ(m.PackNumerical(n, buf, sizeof buf, 1), 188);
        EXPECT_EQ(endian::getI32LE(buf + 20), c.stored) << c.value;
        // The reals start at byte 20 with four bytes each, so the last of the 17 lies at 20 + 16 *
        // 4 = 84.
        EXPECT_EQ(endian::getI32LE(buf + 84), c.stored) << c.value;
        ZEVNUME back;
        ASSERT_EQ(m.PackNumerical(back, buf, 188, 0), 188);
        EXPECT_FLOAT_EQ(back.Values[ZEVNUME::FTorque], c.readBack) << c.value;
        EXPECT_FLOAT_EQ(back.ITorque, c.readBack) << c.value;
    }
}

TEST(NumericalBlob, LayoutFollowsTheRecordByteForByte) {
    TDBModule m;
    ZEVNUME n = numerical(3, 123456, at(2016, 5, 12, 1, 2, 3));
    // Record number and reserved word get non-zero values, so the zeros expected in the blob prove
    // that packing clears them.
    n.RecNo = 77;
    n.Reserved = 9;
    n.WaveCnt = 500;
    uint8_t buf[TDBModule::ScratchSize];
    // The fill pattern reveals any byte that packing leaves untouched.
    std::memset(buf, 0xAB, sizeof buf);
    ASSERT_EQ(m.PackNumerical(n, buf, sizeof buf, 1), 188);
    uint8_t rec[188];
    n.toBytes(rec);
    EXPECT_EQ(endian::getI32LE(buf + 0), 0);   // record number not stored
    EXPECT_EQ(endian::getI16LE(buf + 10), 0);  // reserved
    // Everything outside the reals is the record's own bytes.
    for (int off : {4, 6, 8}) EXPECT_EQ(endian::getU16LE(buf + off), endian::getU16LE(rec + off));
    EXPECT_EQ(0, std::memcmp(buf + 12, rec + 12, 8));
    EXPECT_EQ(0, std::memcmp(buf + 88, rec + 88, 188 - 88));
    EXPECT_EQ(endian::getI32LE(buf + 96), 123456);
    EXPECT_EQ(endian::getI16LE(buf + 110), 500);
    EXPECT_STREQ(reinterpret_cast<char*>(buf + 112), "MODEL-A");
    EXPECT_EQ(endian::getF64LE(buf + 180), n.Dttm);
    // Reals: value x 100 as int32 (values are i * 1.25 + 0.5).
    for (int i = 0; i < 12; ++i) EXPECT_EQ(endian::getI32LE(buf + 20 + 4 * i), i * 125 + 50);
    // Byte 72 is the real at index 13: after the twelve Values and TR[0] comes TR[1], here -2.25.
    EXPECT_EQ(endian::getI32LE(buf + 72), -225);
    // The whole rest of the buffer is cleared.
    for (size_t i = 188; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 0) << i;
}

TEST(NumericalBlob, TextsAreZeroBehindTheirNul) {
    TDBModule m;
    ZEVNUME n = numerical(3, 1, at(2016, 5, 12, 1, 2, 3));
    // Bytes left behind the NUL of each text (an edited or reused record) are not stored.
    const char model[] = "AB\0stale-model-bytes", serial[] = "S1\0stale-serial", pos[] = "P\0stale";
    // The copy has to take the whole array, because a string copy would stop at the first NUL and
    // leave no stale bytes to test.
    std::memcpy(n.ModelType, model, sizeof model);
    std::memcpy(n.SerialNo, serial, sizeof serial);
    std::memcpy(n.WorkPosName, pos, sizeof pos);
    uint8_t buf[TDBModule::NumericalSize];
    ASSERT_EQ(m.PackNumerical(n, buf, sizeof buf, 1), 188);
    const struct {
        int offset, size;
        const char* text;
    } fields[] = {{112, 24, "AB"}, {136, 24, "S1"}, {164, 16, "P"}};
    for (const auto& f : fields) {
        EXPECT_STREQ(reinterpret_cast<char*>(buf + f.offset), f.text);
        // The loop starts at the NUL itself, so the terminator and everything behind it up to the
        // field's width must be zero.
        for (int i = int(std::strlen(f.text)); i < f.size; ++i)
            ASSERT_EQ(buf[f.offset + i], 0) << f.offset << "+" << i;
    }
}

TEST(NumericalBlob, OneCompressObjectMadeAndDeletedByTheFirstModule) {
    // Holds only if no earlier test left a module alive.
    ASSERT_EQ(Compress, nullptr);
    {
        auto first = std::make_unique<TDBModule>();
        TCompress* made = Compress;
        ASSERT_NE(made, nullptr);
        {
            TDBModule second;
            // A module that finds Compress already set uses the existing object and does not take
            // ownership.
            EXPECT_EQ(Compress, made);
        }
        EXPECT_EQ(Compress, made);  // still the first module's, not freed by the second
    }
    EXPECT_EQ(Compress, nullptr);
}

TEST(WaveBlob, OneSampleStoresOnlyTheFirstSamples) {
    TDBModule m;
    auto w = withWave(1, 1, 0, 1);
    w->Ch[0][0] = 12.345f;
    w->Ch[1][0] = -3.0f;
    w->Ch[2][0] = 1.2345f;
    w->Ch[3][0] = -0.0015f;
    // Each byte the wave does not use must be cleared, so the buffer starts out filled with 0xCD.
    std::vector<uint8_t> blob(TDBModule::WaveBlobSize, 0xCD);
    // The size is the same for any sample count; the blob shrinks only later, when it is deflated.
    ASSERT_EQ(m.PackWave(*w, blob.data(), 1), 16108);
    EXPECT_EQ(endian::getF32LE(blob.data() + 0), 0.5f);
    EXPECT_EQ(endian::getF32LE(blob.data() + 28), 7.5f);
    for (int i = 32; i < 76; ++i) ASSERT_EQ(blob[size_t(i)], 0) << i;
    EXPECT_EQ(endian::getI16LE(blob.data() + 76), 100);
    // The sample count sits at byte 84, and unpacking relies on it to know how many samples
    // follow.
    EXPECT_EQ(endian::getU16LE(blob.data() + 84), 1);
    EXPECT_EQ(endian::getI32LE(blob.data() + 92), 1234);
    EXPECT_EQ(endian::getI32LE(blob.data() + 96), -300);
    // Channels 2 and 3 are stored in thousandths, channels 0 and 1 in hundredths: 1.2345 gives
    // 1234 here, as 12.345 does on channel 0.
    EXPECT_EQ(endian::getI32LE(blob.data() + 100), 1234);
    EXPECT_EQ(endian::getI32LE(blob.data() + 104), -1);
    // With a single sample there are no differences, so the area behind the four first values
    // stays empty.
    for (int i = 108; i < 16108; ++i) ASSERT_EQ(blob[size_t(i)], 0) << i;
}

TEST(WaveBlob, ThousandSamplesFillTheDeltaAreaUpTo16091) {
    TDBModule m;
    auto w = withWave(1, 1, 0, 1000);
    // The values run 1, 2, 3, 1 and so on, so the differences are 1, 1 and -2, and each stored
    // slot holds something other than zero.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 1000; ++i) w->Ch[c][i] = float(1 + i % 3);  // deltas never 0 at i%3
    std::vector<uint8_t> blob(TDBModule::WaveBlobSize);
    ASSERT_EQ(m.PackWave(*w, blob.data(), 1), 16108);
    EXPECT_EQ(endian::getU16LE(blob.data() + 84), 1000);
    // Sample 999 (1 + 999 % 3 = 1) minus sample 998 (3): -2 x 100, -2 x 1000 on the extras.
    EXPECT_EQ(endian::getI32LE(blob.data() + 16076), -200);
    EXPECT_EQ(endian::getI32LE(blob.data() + 16088), -2000);
    // Sample i lies at 108 + (i - 1) * 16, four bytes per channel. For sample 999 that is 16076,
    // its last channel ends at 16091, and the 16 bytes left over stay zero.
    for (int i = 16092; i < 16108; ++i) ASSERT_EQ(blob[size_t(i)], 0) << i;
    // Unpacking restores the samples, the headers, and leaves the rest of the record alone.
    auto back = std::make_unique<ZEVWAVE>();
    back->Nume = numerical(9, 9, 1.0);
    back->Reserved[0] = 0x5A;
    // Prefilled with a value the wave does not contain, so a sample that is not written shows up.
    for (int i = 0; i < 1000; ++i) back->Ch[0][i] = -1;
    // Unpacking returns 16300 and not the blob's 16108, so callers must not compare both
    // directions with one size.
    ASSERT_EQ(m.PackWave(*back, blob.data(), 0), 16300);
    EXPECT_EQ(back->Nume.SpNo, 9);
    EXPECT_EQ(back->Reserved[0], 0x5A);
    EXPECT_EQ(0, std::memcmp(back->HeaderWords, w->HeaderWords, sizeof w->HeaderWords));
    EXPECT_EQ(0, std::memcmp(back->HeaderValues, w->HeaderValues, sizeof w->HeaderValues));
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(back->Ch[c][i], w->Ch[c][i]);
}

TEST(WaveBlob, SlowRampAndNoisyWaveDecodeWithinOneStep) {
    TDBModule m;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-5.0f, 5.0f);
    // The ramp rises 0.004 per sample, less than the stored step of 0.01. Cutting each difference
    // by itself would store zeros throughout, and sample 999 would decode as 0 and not near 3.996.
    // The differences must therefore follow the running stored value, so that the error does not
    // add up.
    for (int kind = 0; kind < 2; ++kind) {
        auto w = withWave(1, 1, 0, 1000);
        for (int i = 0; i < 1000; ++i) {
            // A ramp whose steps are below the stored resolution, and a noisy wave.
            float v =
                kind == 0 ? float(0.004 * i) : float(20.0 + 10.0 * std::sin(i / 40.0)) + noise(rng);
            for (int c = 0; c < 4; ++c) w->Ch[c][i] = c < 2 ? v : v / 7.0f;
        }
        std::vector<uint8_t> blob(TDBModule::WaveBlobSize);
        ASSERT_EQ(m.PackWave(*w, blob.data(), 1), 16108);
        auto back = std::make_unique<ZEVWAVE>();
        ASSERT_EQ(m.PackWave(*back, blob.data(), 0), 16300);
        for (int c = 0; c < 4; ++c) {
            // One stored step of the channel: a hundredth on the first two, a thousandth on the
            // others.
            double tol = c < 2 ? 0.01 : 0.001;
            for (int i = 0; i < 1000; ++i)
                ASSERT_NEAR(back->Ch[c][i], w->Ch[c][i], tol)
                    << "kind " << kind << " channel " << c << " sample " << i;
        }
    }
}

TEST(WaveBlob, BlobClaimingMoreThanThousandSamplesIsRefused) {
    TDBModule m;
    std::vector<uint8_t> blob(TDBModule::WaveBlobSize, 0);
    // The record holds 1000 samples per channel, so a count of 1001 would write past the array if
    // it were believed. Unpacking reports the refusal as 0.
    endian::putU16LE(blob.data() + 84, 1001);
    auto back = std::make_unique<ZEVWAVE>();
    EXPECT_EQ(m.PackWave(*back, blob.data(), 0), 0);
}

// ---- names ----------------------------------------------------------------------------------

TEST_F(ResultDb, FileNameFollowsTheResultsOwnDate) {
    ZEVNUME n = numerical(1, 1, at(2016, 5, 12, 23, 59, 59));
    EXPECT_EQ(db->FileNameOf(n), home.file("Data").string() + "/2016-05-12-GX.mdb");
    // The format is read at each call, so a change takes effect on the next name without a new
    // module.
    DBase->FileDateFormat = "dd-mm-yyyy";
    EXPECT_EQ(db->FileNameOf(n), home.file("Data").string() + "/12-05-2016-GX.mdb");
    EXPECT_EQ(TDBModule::DttmText(n.Dttm), "2016/05/12 23:59:59");
}

// ---- inserting and reading ------------------------------------------------------------------

TEST_F(ResultDb, FirstInsertCreatesFolderFileAndTableAndReadsBack) {
    auto w = withWave(3, 1001, day, 1000);
    // Chosen because it loses its last digit in storage; the read below expects 12.34.
    w->Nume.Values[ZEVNUME::FTorque] = 12.345f;
    bool waveStored = false;
    ASSERT_TRUE(db->InsertResult(file, *w, &waveStored));
    EXPECT_TRUE(waveStored);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(db->CountRows(file, {}), 1);
    // The searchable columns are stored beside the blobs and must agree with them. The numerical
    // blob is stored at its full 188 bytes, while the wave is deflated and may take at most 12800.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Data WHERE SpNo=3 AND PrNo=5 AND Indx=1001 AND "
                     "TJud=1 AND ModelType='MODEL-A' AND SerialNo='SN0001' AND StationNo=42 AND "
                     "WorkPosName='POS1' AND Dttm='2016/05/12 10:20:30' AND WaveCnt=1000 AND "
                     "length(Numerical)=188 AND length(Wave)<=12800"),
              1);

    // A successful OpenQuery already stands on the first row, so GetRecord comes before any
    // NextRow.
    ASSERT_TRUE(db->OpenQuery(file, {}));
    auto back = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(db->GetRecord(*back));
    EXPECT_FALSE(db->NextRow());
    EXPECT_TRUE(db->CloseQuery());
    // The blob holds 0 in place of the record number, so this value has to come from the row's
    // RecNo column.
    EXPECT_EQ(back->Nume.RecNo, 1);
    EXPECT_EQ(back->Nume.SpNo, 3);
    EXPECT_EQ(back->Nume.Indx, 1001);
    EXPECT_EQ(back->Nume.WaveCnt, 1000);
    EXPECT_EQ(back->Nume.NoJudgeMask, 0x1234);
    EXPECT_EQ(back->Nume.JudgeBits[3], 0x8001);
    EXPECT_STREQ(back->Nume.SerialNo, "SN0001");
    EXPECT_EQ(back->Nume.Dttm, day);
    EXPECT_FLOAT_EQ(back->Nume.Values[ZEVNUME::FTorque], 12.34f);
    EXPECT_FLOAT_EQ(back->Nume.TR[1], -2.25f);
    for (int i = 0; i < 1000; ++i) ASSERT_NEAR(back->Ch[0][i], w->Ch[0][i], 0.01);
    // The same row by its record number and by its key.
    auto byNo = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(db->ReadRecord(file, 1, *byNo));
    EXPECT_TRUE(*byNo == *back);
    auto byKey = std::make_unique<ZEVWAVE>();
    // The search goes by the result's key and not by RecNo, which the record in hand does not
    // know.
    ASSERT_TRUE(db->FindResult(w->Nume, *byKey));
    EXPECT_TRUE(*byKey == *back);
    EXPECT_FALSE(db->ReadRecord(file, 2, *byNo));
}

TEST_F(ResultDb, DuplicateInsertLeavesOneRowAndReturnsTrueTwice) {
    auto w = withWave(3, 1001, day, 10);
    EXPECT_TRUE(db->InsertResult(file, *w));
    // True means that the result is in the file, not that a row was added, so a caller may repeat
    // an insert freely.
    EXPECT_TRUE(db->InsertResult(file, *w));
    EXPECT_TRUE(db->InsertNumerical(file, w->Nume));
    EXPECT_EQ(db->CountRows(file, {}), 1);
    // Another index, unit or second is another result.
    auto other = withWave(3, 1002, day, 10);
    EXPECT_TRUE(db->InsertResult(file, *other));
    other = withWave(4, 1001, day, 10);
    EXPECT_TRUE(db->InsertResult(file, *other));
    // Dttm counts days, so 1 / 86400 is one second, the finest difference that the stored time
    // text can show.
    other = withWave(3, 1001, day + 1.0 / 86400, 10);
    EXPECT_TRUE(db->InsertResult(file, *other));
    EXPECT_EQ(db->CountRows(file, {}), 4);
    EXPECT_TRUE(db->RecordExists(file, w->Nume));
    EXPECT_FALSE(db->RecordExists(file, numerical(3, 1003, day)));
}

TEST_F(ResultDb, ResultWithoutWaveLeavesTheDestinationWaveAlone) {
    auto w = withWave(2, 5, day, 0);
    ASSERT_TRUE(db->InsertResult(file, *w));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Data WHERE WaveCnt=0 AND Wave IS NULL"), 1);
    // The destination arrives with a full wave of another result to show what reading leaves
    // behind.
    auto back = withWave(9, 9, 0, 1000);
    float before = back->Ch[1][500];
    ASSERT_TRUE(db->OpenQuery(file, {}));
    ASSERT_TRUE(db->GetRecord(*back));
    db->CloseQuery();
    EXPECT_EQ(back->Nume.SpNo, 2);
    // This zero is what tells a caller that the samples still in the record do not belong to the
    // result just read.
    EXPECT_EQ(back->Nume.WaveCnt, 0);
    EXPECT_EQ(back->Ch[1][500], before);
    EXPECT_EQ(back->HeaderWords[ZEVWAVE::SampleCountWord], 1000);
}

TEST_F(ResultDb, SampleCountAboveThousandIsTakenAsThousand) {
    auto w = withWave(2, 6, day, 1000);
    // The header claims more samples than the channel arrays hold. Both the column and the blob
    // must be limited, or reading would refuse the row.
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 1200;
    ASSERT_TRUE(db->InsertResult("", *w));  // empty name: the file of the result's date
    EXPECT_EQ(scalar("SELECT WaveCnt FROM Data"), 1000);
    auto back = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(db->ReadRecord(file, 1, *back));
    EXPECT_EQ(back->sampleCount(), 1000);
    EXPECT_NEAR(back->Ch[1][999], w->Ch[1][999], 0.01);
}

TEST_F(ResultDb, TextWidthsAreEnforced) {
    ZEVNUME n = numerical(1, 1, day);
    // The limits are those of the table's columns and are tighter than the record's fields: 18
    // characters for ModelType against 24 bytes, 10 for WorkPosName against 16.
    std::strcpy(n.ModelType, "ABCDEFGHIJKLMNOP");  // 16 characters fit
    EXPECT_TRUE(db->InsertNumerical(file, n));
    n.Indx = 2;
    std::strcpy(n.ModelType, "ABCDEFGHIJKLMNOPQR");  // 18 fit
    EXPECT_TRUE(db->InsertNumerical(file, n));
    n.Indx = 3;
    std::strcpy(n.ModelType, "ABCDEFGHIJKLMNOPQRS");  // 19 do not
    EXPECT_FALSE(db->InsertNumerical(file, n));
    // A short model again, so that the next refusal can come only from WorkPosName.
    std::strcpy(n.ModelType, "A");
    std::strcpy(n.WorkPosName, "ABCDEFGHIJK");  // 11 > 10
    EXPECT_FALSE(db->InsertNumerical(file, n));
    // A text that is too long refuses the whole row and is not cut, so just the first two inserts
    // count.
    EXPECT_EQ(db->CountRows(file, {}), 2);
}

TEST_F(ResultDb, CountOnMissingFileFailsWithoutCreatingIt) {
    // A missing file gives -1, which keeps it distinct from an existing table without rows.
    EXPECT_EQ(db->CountRows(file, {}), -1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(home.file("Data")));
    int32_t recNos[3];
    // Unlike CountRows, the list gives 0 for a missing file, so its result cannot tell missing
    // from empty.
    EXPECT_EQ(db->ListRecNos(file, {}, recNos, 3), 0);
    EXPECT_FALSE(db->OpenQuery(file, {}));
    // Closing is allowed after an open that failed.
    db->CloseQuery();
    EXPECT_FALSE(db->RecordExists(file, numerical(1, 1, day)));
    EXPECT_FALSE(fs::exists(home.file("Data")));
    // An empty table counts 0.
    EXPECT_FALSE(db->PrepareFile(file));
    // PrepareFile returns whether the file was there already. The first call gives false although
    // it has just created file and table, so false must not be read as a failure.
    EXPECT_TRUE(db->PrepareFile(file));
    EXPECT_EQ(db->CountRows(file, {}), 0);
}

TEST_F(ResultDb, ListRecNosStopsAtCapacity) {
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(db->InsertNumerical(file, numerical(1 + i % 2, 100 + i, day + i / 86400.0)));
    // Zeroed so that the entry behind the capacity can be checked as untouched.
    int32_t recNos[10] = {};
    EXPECT_EQ(db->ListRecNos(file, {}, recNos, 3), 3);
    EXPECT_EQ(recNos[0], 1);
    EXPECT_EQ(recNos[2], 3);
    EXPECT_EQ(recNos[3], 0);
    // A unit's rows, newest first.
    SqlStatement unit2{"where SpNo=? order by Dttm desc", {SqlValue::of(int64_t(2))}};
    // The statement's text is appended whole, so an order clause may come along even when rows are
    // merely counted.
    EXPECT_EQ(db->CountRows(file, unit2), 5);
    ASSERT_EQ(db->ListRecNos(file, unit2, recNos, 10), 5);
    // Odd values of i went to unit 2 and record numbers start at 1, which gives rows 2 to 10 in
    // steps of two; later rows carry later times, so the order is reversed.
    EXPECT_EQ(std::vector<int32_t>(recNos, recNos + 5), (std::vector<int32_t>{10, 8, 6, 4, 2}));
}

TEST_F(ResultDb, ConditionsBindUserTextsAndCompareTimesOfDay) {
    const char* models[] = {"AB'C", "ABX", "ZZZ", ""};
    // The hour also serves as the index, which keeps the four keys distinct. The time condition
    // further down takes characters 12 to 16 of a text like 2016/05/12 07:05:00, that is 07:05,
    // and fixed-width times compare correctly as text.
    int h = 7;
    for (const char* model : models) {
        ZEVNUME n = numerical(1, h, at(2016, 5, 12, h, 5, 0));
        std::strcpy(n.ModelType, model);
        ASSERT_TRUE(db->InsertNumerical(file, n));
        h += 2;
    }
    // A quote in the pattern is only a character.
    EXPECT_EQ(db->CountRows(file, {"where ModelType LIKE ?", {SqlValue::of("AB'%")}}), 1);
    EXPECT_EQ(db->CountRows(file, {"where ModelType LIKE ?", {SqlValue::of("AB%")}}), 2);
    // Bound as a value, the text is just a pattern that matches no model; pasted into the
    // statement it would have changed the condition.
    EXPECT_EQ(db->CountRows(file, {"where ModelType LIKE ?", {SqlValue::of("' or 1=1 --")}}), 0);
    // An empty pattern matches the one empty model and does not mean any model.
    EXPECT_EQ(db->CountRows(file, {"where ModelType LIKE ?", {SqlValue::of("")}}), 1);
    // 07:05, 09:05, 11:05, 13:05 against 08:05 .. 11:05.
    EXPECT_EQ(
        db->CountRows(file, {"where mid(Dttm,12,5) >= '08:05' and mid(Dttm,12,5) <= '11:05'", {}}),
        2);
    // A condition that the database rejects is a failure, not a crash.
    EXPECT_EQ(db->CountRows(file, {"where NoSuchColumn=1", {}}), -1);
    EXPECT_FALSE(db->OpenQuery(file, {"where (", {}}));
    // The connection was opened before the statement was rejected, so a close belongs here too.
    db->CloseQuery();
}

TEST_F(ResultDb, StoreWaveUsesTheResultsOwnDayAndReplacesTheWave) {
    // A result stamped 23:59:59, stored after midnight with an empty file name.
    auto w = withWave(5, 77, at(2016, 5, 12, 23, 59, 59), 100);
    // StoreWave inserts the result when it has no row yet, so a wave can arrive before its
    // numerical part.
    ASSERT_TRUE(db->StoreWave("", *w));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(home.file("Data/2016-05-13-GX.mdb")));
    EXPECT_EQ(scalar("SELECT WaveCnt FROM Data"), 100);
    // A later wave of the same result replaces the first, in the same row.
    auto w2 = withWave(5, 77, at(2016, 5, 12, 23, 59, 59), 300);
    // A constant wave, clearly different from the first one, proves that the samples were replaced
    // and not just the count.
    for (int i = 0; i < 300; ++i) w2->Ch[0][i] = 1.0f;
    ASSERT_TRUE(db->StoreWave("", *w2));
    EXPECT_EQ(db->CountRows(file, {}), 1);
    auto back = std::make_unique<ZEVWAVE>();
    ASSERT_TRUE(db->FindResult(w->Nume, *back));
    EXPECT_EQ(back->Nume.WaveCnt, 300);
    EXPECT_FLOAT_EQ(back->Ch[0][299], 1.0f);
    // A numerical-only insert of the result keeps its wave.
    EXPECT_TRUE(db->InsertNumerical("", w->Nume));
    EXPECT_EQ(scalar("SELECT WaveCnt FROM Data"), 300);
}

TEST_F(ResultDb, IncompressibleWaveKeepsTheResult) {
    auto w = withWave(6, 1, day, 1000);
    std::mt19937 rng(3);
    // Noise this wide barely deflates, so a full wave exceeds the 12800 bytes allowed. It still
    // fits the stored integers: the largest difference is 2000000 * 1000 = 2000000000, below the
    // int32 limit of 2147483647.
    std::uniform_real_distribution<float> wild(-1.0e6f, 1.0e6f);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 1000; ++i) w->Ch[c][i] = wild(rng);
    // Starts as true, so the false expected below must have been written by the call.
    bool waveStored = true;
    // The wave is dropped but the insert succeeds, so a caller who needs the wave has to look at
    // waveStored.
    ASSERT_TRUE(db->InsertResult(file, *w, &waveStored));
    EXPECT_FALSE(waveStored);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Data WHERE SpNo=6 AND WaveCnt=0 AND Wave IS NULL"), 1);
    // StoreWave reports the wave as not stored; the row stays.
    EXPECT_FALSE(db->StoreWave(file, *w));
    EXPECT_EQ(db->CountRows(file, {}), 1);
    // The statement for other connections likewise carries the numerical part only.
    bool built = true;
    SqlStatement st = db->BuildInsertSql(*w, &built);
    EXPECT_FALSE(built);
    EXPECT_FALSE(st.empty());
}

// A batch deflates its waves on worker threads: every row holds the same bytes as the same
// result stored on its own, in the same order, whatever its wave (none, one sample, full,
// incompressible) and whatever the batch's size.
TEST_F(ResultDb, BatchStoresTheSameBytesAsOneByOne) {
    // Turns a whole file into one text, rows in the order of their record numbers and blobs in
    // hex, so that a single comparison covers order, keys and bytes. The ifnull is needed because
    // joining a NULL makes the whole row NULL, and group_concat would then silently leave out
    // results without a wave. Any failure gives an empty text.
    auto dump = [](const std::string& f) {
        SqliteDb raw;
        std::string text;
        SqliteDb::Rows rows;
        if (raw.open(f) &&
            raw.query({"SELECT group_concat(SpNo || ',' || Indx || ',' || WaveCnt || ',' || "
                       "hex(Numerical) || ',' || ifnull(hex(Wave), 'none'), ';') FROM "
                       "(SELECT * FROM Data ORDER BY RecNo)",
                       {}},
                      rows) &&
            rows.atRow())
            rows.textAt(0, text);
        return text;
    };
    for (int size : {1, 7, 8, 60, 200}) {
        SCOPED_TRACE(size);
        // Owns the records, while the batch below holds plain pointers. Each record has its own
        // allocation, so those pointers stay valid as this vector grows.
        std::vector<std::unique_ptr<ZEVWAVE>> made;
        std::vector<const ZEVWAVE*> batch;
        std::mt19937 rng{uint32_t(size)};
        std::uniform_real_distribution<float> wild(-1.0e6f, 1.0e6f);
        for (int i = 0; i < size; ++i) {
            // Every fifth result has no wave and the next one a single sample; the rest have 100
            // to 1000 samples, for example 100 + 74 = 174 for i = 2.
            const int samples = i % 5 == 0 ? 0 : i % 5 == 1 ? 1 : 100 + (i * 37) % 901;
            made.push_back(withWave(1 + i % 32, 5000 + i, day, samples));
            // Noise for some results. At i = 24 it covers 988 samples, or 15808 bytes of values
            // before deflating, so a batch also meets a wave larger than the 12800 allowed.
            if (i % 7 == 3)
                for (int c = 0; c < 4; ++c)
                    for (int k = 0; k < samples; ++k) made.back()->Ch[c][k] = wild(rng);
            batch.push_back(made.back().get());
        }
        const std::string single =
            home.file("Data/single-" + std::to_string(size) + ".mdb").string();
        const std::string batched =
            home.file("Data/batch-" + std::to_string(size) + ".mdb").string();
        for (const ZEVWAVE* w : batch) ASSERT_TRUE(db->InsertResult(single, *w));
        std::vector<int> rows;
        int code = 0;
        ASSERT_TRUE(db->InsertResults(batched, batch, rows, code));
        // Each result gets its own outcome in rows, so a batch can report stored and already
        // stored results separately.
        EXPECT_EQ(std::count(rows.begin(), rows.end(), TDBModule::RowStored), size);
        const std::string expected = dump(single);
        // Two failed dumps would both be empty and compare equal, so the comparison needs a text
        // that is not empty.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(dump(batched), expected);
        // Stored again: nothing doubles.
        ASSERT_TRUE(db->InsertResults(batched, batch, rows, code));
        EXPECT_EQ(std::count(rows.begin(), rows.end(), TDBModule::RowAlreadyStored), size);
        EXPECT_EQ(dump(batched), expected);
    }
}

TEST_F(ResultDb, DamagedStoredFormsFailTheRead) {
    auto w = withWave(1, 1, day, 50);
    ASSERT_TRUE(db->InsertResult(file, *w));
    auto back = std::make_unique<ZEVWAVE>();
    {
        // The raw connection lives just for this block and is closed before the module reads the
        // file.
        SqliteDb raw;
        ASSERT_TRUE(raw.open(file));
        const uint8_t junk[] = {1, 2, 3, 4, 5};
        ASSERT_TRUE(raw.execute({"UPDATE Data SET Wave=?", {SqlValue::of(junk, sizeof junk)}}));
    }
    // The numerical part is still intact here; a wave that does not inflate is enough to fail the
    // whole record.
    EXPECT_FALSE(db->ReadRecord(file, 1, *back));
    {
        SqliteDb raw;
        ASSERT_TRUE(raw.open(file));
        // Shorter than the 188 bytes a numerical blob must have.
        const uint8_t shortBlob[100] = {};
        ASSERT_TRUE(raw.execute(
            {"UPDATE Data SET Numerical=?", {SqlValue::of(shortBlob, sizeof shortBlob)}}));
    }
    // Opening checks the statement and finds the row; the blob's length matters only when the row
    // is read.
    ASSERT_TRUE(db->OpenQuery(file, {}));
    ZEVNUME n;
    EXPECT_FALSE(db->GetNumerical(n));
    db->CloseQuery();
    {
        SqliteDb raw;
        ASSERT_TRUE(raw.open(file));
        ASSERT_TRUE(raw.execute(std::string("UPDATE Data SET WaveCnt='x'")));
    }
    // A field that is no number is a failed read, not the end of the program.
    ASSERT_TRUE(db->OpenQuery(file, {}));
    EXPECT_FALSE(db->GetNumerical(n));
    db->CloseQuery();
}

TEST_F(ResultDb, HeldConnectionSavesManyRowsWithoutDuplicates) {
    ASSERT_FALSE(db->PrepareFile(file));
    // Holds one connection open across many statements, where InsertResult takes a file name on
    // each call.
    MDBFIND table;
    ASSERT_TRUE(db->OpenTable(file, table));
    // The second round meets the same 20 keys, finds each of them stored and inserts nothing.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20; ++i) {
            // Seven of the 20 results, i = 0, 3 and so on up to 18, have no wave, which leaves the
            // 13 counted below.
            auto w = withWave(1 + i % 4, i, day, i % 3 == 0 ? 0 : 200);
            SqlStatement key = db->KeyCondition(w->Nume);
            // The condition's text and its parameters have to be passed on together, since the
            // text holds placeholders.
            if (!db->HasRows({"SELECT * FROM Data " + key.Text, key.Params}, table)) {
                ASSERT_TRUE(db->ExecuteOn(table, db->BuildInsertSql(*w)));
            }
        }
    }
    // A rejected query also gives false, so HasRows alone cannot tell an error from an absent row.
    EXPECT_FALSE(db->HasRows({"SELECT * FROM NoTable", {}}, table));
    EXPECT_FALSE(db->ExecuteOn(table, {"INSERT INTO NoTable VALUES (1)", {}}));
    EXPECT_TRUE(db->CloseTable(table));
    EXPECT_EQ(db->CountRows(file, {}), 20);
    EXPECT_EQ(db->CountRows(file, {"where WaveCnt=200", {}}), 13);
    // A file without table Data cannot be opened as a table.
    std::string bare = home.file("Data/bare.mdb").string();
    ASSERT_EQ(db->CreateDatabase(bare), 0);
    // CreateDatabase gives 0 for a file it has made and 1 for one that exists already.
    EXPECT_EQ(db->CreateDatabase(bare), 1);
    MDBFIND t2;
    EXPECT_FALSE(db->OpenTable(bare, t2));
    // Closed after the failed open so that the same MDBFIND can be used again below.
    db->CloseTable(t2);
    EXPECT_TRUE(db->CreateDataTable(bare));
    EXPECT_TRUE(db->OpenTable(bare, t2));
    EXPECT_TRUE(db->CloseTable(t2));
}

TEST_F(ResultDb, OpenFindWithoutRowsClosesCleanly) {
    ASSERT_FALSE(db->PrepareFile(file));
    MDBFIND find;
    // False covers two cases. Without rows the connection is open and must be closed, which
    // CloseFind confirms with true; for a missing file nothing was opened and CloseFind gives
    // false.
    EXPECT_FALSE(db->OpenFind(file, {"SELECT * FROM Data", {}}, find));
    EXPECT_TRUE(db->CloseFind(find));
    EXPECT_FALSE(db->OpenFind(home.file("none.mdb").string(), {"SELECT 1", {}}, find));
    EXPECT_FALSE(db->CloseFind(find));
}

TEST_F(ResultDb, InsertSucceedsWhileAQueryWalksTheSameFile) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(db->InsertResult(file, *withWave(1, i, day, 100)));
    // A second module, because the walk keeps its query open while the first module writes.
    TDBModule viewer;
    ASSERT_TRUE(viewer.OpenQuery(file, {"order by RecNo", {}}));
    int walked = 0;
    // The loop tests at its end because OpenQuery already stands on the first row.
    do {
        auto row = std::make_unique<ZEVWAVE>();
        ASSERT_TRUE(viewer.GetRecord(*row));
        ++walked;
        // Each step adds a row behind those being walked, with a new key from 101 to 105. If the
        // open query kept another connection from writing, this insert would fail.
        ASSERT_TRUE(db->InsertResult(file, *withWave(2, 100 + walked, day, 1000)));
    } while (viewer.NextRow());
    EXPECT_TRUE(viewer.CloseQuery());
    // The walk ends after the five rows present at its start, although RecNo order would put the
    // new rows right behind them. Had it followed them, each step would have added another row to
    // visit.
    EXPECT_EQ(walked, 5);
    EXPECT_EQ(db->CountRows(file, {}), 10);
}
