/*
 * Pins the fixed 380-byte record of an automatic condition and its way to and from disk. Typed
 * setters and getters work on byte offsets, Sanitize replaces values outside their lists, and the
 * file functions accept a file only if it holds a whole record. User inputs are texts that are
 * converted into the first part of the record, after which GenerateStageParameters fills in the
 * stages. Each file test works in a temporary home folder.
 */
#include "programs/AutoCondition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>

#include "programs/AutoConditionFiles.h"
#include "programs/AutoStageRules.h"
#include "support/TempHome.h"

namespace {

using C = AutoCondition;
namespace fs = std::filesystem;

// Writes bytes without going through the record writer, so that tests can create files that are
// too short, too long or full of arbitrary values.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(AutoCondition, FieldsAreLittleEndianAtTheirOffsets) {
    C rec;
    rec.SetI32(C::Course, 1);
    rec.SetF32(C::S4TrqJudge, 4.0f);
    // Four different byte values show the order: 04 is stored first, at 192, and 01 last, at 195.
    rec.SetI32(C::S2Judge, 0x01020304);
    EXPECT_EQ(rec.Bytes()[0], 1);
    EXPECT_EQ(rec.Bytes()[192], 4);
    EXPECT_EQ(rec.Bytes()[195], 1);
    // 4.0f = 0x40800000
    EXPECT_EQ(rec.Bytes()[336], 0x00);
    EXPECT_EQ(rec.Bytes()[339], 0x40);
    EXPECT_EQ(rec.Bytes()[338], 0x80);
    // Files hold the record byte for byte, so a change of this size or of an offset makes stored
    // files unreadable or wrong.
    EXPECT_EQ(C::Size, 380u);
}

TEST(AutoCondition, TextsAreCutAndReadBounded) {
    C rec;
    rec.SetText(C::ScrewSize, "M12x1.25-long-thread");  // 20 characters
    // The field has 16 bytes, and the last is kept for the NUL, so 15 of the 20 characters remain.
    EXPECT_EQ(rec.Text(C::ScrewSize), "M12x1.25-long-t");
    EXPECT_EQ(rec.Bytes()[C::ScrewSize + 15], 0);
    EXPECT_EQ(rec.Bytes()[C::ScrewMat], 0);  // nothing spilled into the next field
    // A field without a NUL reads as its 16 bytes, never further.
    std::vector<uint8_t> raw(C::Size, 'A');
    rec.SetBytes(raw.data(), raw.size());
    EXPECT_EQ(rec.Text(C::ToolType), std::string(16, 'A'));
}

TEST(AutoCondition, SanitizeMendsOutsideValues) {
    C rec;
    rec.SetI32(C::Course, 7);
    rec.SetF32(C::LeavTarTrq, std::numeric_limits<float>::quiet_NaN());
    rec.SetF32(C::ToolMaxTrq, std::numeric_limits<float>::infinity());
    rec.SetI32(C::S2RevJudge, 9);
    rec.SetI32(C::S3Judge, -1);
    rec.SetF32(C::S4AngJudge, 4.5f);
    rec.SetF32(C::S4TrqJudge, 4.0f);
    rec.SetI32(C::FreeSyncInp, 12);
    // The argument is the course to fall back on: 7 is no course and becomes 1. Choices outside
    // their lists become 0.
    rec.Sanitize(1);
    EXPECT_EQ(rec.I32(C::Course), 1);
    EXPECT_EQ(rec.Bytes()[C::LeavTarTrq + 3], 0);  // stored as a real 0, not only read as one
    EXPECT_EQ(rec.F32(C::ToolMaxTrq), 0.0f);
    EXPECT_EQ(rec.I32(C::S2RevJudge), 0);
    EXPECT_EQ(rec.I32(C::S3Judge), 0);
    // The stage 4 judges are list choices stored as floats. 4.5 is no whole choice and goes to 0,
    // while 4.0 stays.
    EXPECT_EQ(rec.F32(C::S4AngJudge), 0.0f);
    EXPECT_EQ(rec.F32(C::S4TrqJudge), 4.0f);
    EXPECT_EQ(rec.I32(C::FreeSyncInp), 12);  // integers are not taken for floats
}

TEST(AutoConditionFiles, ListTakesWholeRecordsOfTheCourse) {
    TempHome home;
    const fs::path dir = home.file("AutoPrg");
    fs::create_directories(dir);
    // One byte short of a record, so the file must not be listed or read.
    writeBytes(dir / "short.zal", std::vector<uint8_t>(379, 0));

    C leave;
    leave.SetText(C::ScrewSize, "M8");
    leave.SetText(C::ToolType, "TOOL-A");
    leave.SetF32(C::LeavTarTrq, 10);
    leave.SetF32(C::LeavUppTrq, 10.5f);
    leave.SetF32(C::LeavLowTrq, 10);
    GenerateStageParameters(leave, 0);
    std::vector<uint8_t> longer(leave.Data(), leave.Data() + C::Size);
    // 20 surplus bytes follow the record. The reader takes the first 380 and ignores the rest,
    // which is why the record read back below equals the one written.
    longer.resize(400, 0xEE);
    writeBytes(dir / "long.ZAL", longer);

    C angle;
    angle.SetI32(C::Course, 1);
    angle.SetI32(C::FreeTrue, 2);
    angle.SetF32(C::FreeTrueSngTrq, 8);
    GenerateStageParameters(angle, 1);
    ASSERT_TRUE(WriteAutoConditionFile(dir / "angle.zaf", angle));
    fs::create_directories(dir / "folder.zal");

    // Course 0 lists .zal files, in either letter case, and course 1 lists .zaf files. The folder
    // named folder.zal matches by name but is no file and must stay out.
    auto rows = ListAutoConditionFiles(dir, 0, "%1.2f");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Name, "long.ZAL");
    EXPECT_EQ(rows[0].Screw, "M8");
    EXPECT_EQ(rows[0].ToolType, "TOOL-A");
    EXPECT_EQ(rows[0].TrueTightening, "Torque");
    EXPECT_EQ(rows[0].TargetTorque, "10.00");
    C back;
    ASSERT_TRUE(ReadAutoConditionFile(rows[0].Path, 0, back));
    EXPECT_EQ(back, leave);

    rows = ListAutoConditionFiles(dir, 1, "%1.2f");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].TrueTightening, "Angle");
    // Tightening by angle has no target torque, so a placeholder is shown instead of 0.00.
    EXPECT_EQ(rows[0].TargetTorque, "----");

    C untouched;
    // Course 1 serves as a marker: a read that touched the record before failing would not leave
    // it standing.
    untouched.SetI32(C::Course, 1);
    EXPECT_FALSE(ReadAutoConditionFile(dir / "short.zal", 0, untouched));
    EXPECT_EQ(untouched.I32(C::Course), 1);
    EXPECT_TRUE(ListAutoConditionFiles(home.file("missing"), 0, "%1.2f").empty());
}

TEST(AutoConditionFiles, InputsRoundTripThroughAFile) {
    TempHome home;
    AutoInputs in;
    in.Course = 1;
    in.ScrewSize = "M10-extra-long-size";
    in.ScrewMat = 2;
    in.ScrewMaxTrq = "40.00";
    in.ToolType = "TYPE-ABC";
    in.ToolMaxTrq = "27.00";
    in.ToolMinTrq = "3.00";
    in.ToolMaxSpd = "600";
    in.FreeSock = 1;
    in.FreeTemp = 2;
    in.FreeTempInsAng = "4.5";
    in.FreeSync = 3;
    in.FreeSyncTrq = "2.5";
    // Codes are stored as numbers, so the leading zero is lost and the text comes back as "1".
    in.FreeSyncOut1 = "01";
    in.FreeSyncInp = "12";
    in.FreeSyncOut2 = "x";  // does not convert: 0
    in.FreeTrue = 3;
    in.FreeTrueSngTrq = "20";
    in.FreeTrueTarAng = "30";
    C rec;
    AutoInputsToRecord(in, 50.0f, rec);
    EXPECT_EQ(rec.Text(C::ScrewSize), "M10-extra-long-");
    EXPECT_EQ(rec.I32(C::FreeSyncOut2), 0);
    EXPECT_EQ(rec.F32(C::ToolFullScale), 50.0f);
    GenerateStageParameters(rec, 1);

    // The file name is built from the full input text, not from the 15 characters that fit in the
    // record.
    const fs::path file = home.file(AutoConditionFileName(in.ScrewSize, in.ToolType, 1));
    EXPECT_EQ(file.filename().string(), "M10-extra-long-size_TYPE-ABC.zaf");
    ASSERT_TRUE(WriteAutoConditionFile(file, rec));
    EXPECT_EQ(fs::file_size(file), C::Size);
    C back;
    ASSERT_TRUE(ReadAutoConditionFile(file, 1, back));
    // Compares just the input part, which ends at InputSize. The generated stage values lie behind
    // it.
    EXPECT_TRUE(std::equal(back.Data(), back.Data() + C::InputSize, rec.Data()));
    EXPECT_EQ(back.I32(C::Course), 1);
    EXPECT_EQ(back.Text(C::ToolType), "TYPE-ABC");

    ProgramFormats formats;
    AutoInputs shown = AutoRecordToInputs(back, formats);
    EXPECT_EQ(shown.ToolMaxSpd, "600");
    EXPECT_EQ(shown.FreeTempInsAng, "4.50");  // torque format
    EXPECT_EQ(shown.FreeTrueTarAng, "30.0");  // angle format
    EXPECT_EQ(shown.FreeSyncOut1, "1");
    EXPECT_EQ(shown.ScrewMat, 2);
    EXPECT_EQ(shown.FreeTrue, 3);
    C again;
    AutoInputsToRecord(shown, back.F32(C::ToolFullScale), again);
    // The comparison starts at byte 28, so the bytes before it, among them the course, are not
    // covered here.
    EXPECT_TRUE(std::equal(again.Data() + 28, again.Data() + C::InputSize, rec.Data() + 28));

    // A failed write is reported.
    std::string err;
    writeBytes(home.file("plain"), {1});
    // The path leads through "plain", which is a regular file and not a folder, so opening the
    // target fails whatever rights the user has.
    EXPECT_FALSE(WriteAutoConditionFile(home.file("plain/x.zal"), rec, &err));
    EXPECT_FALSE(err.empty());
}

TEST(AutoConditionFiles, RandomBytesGiveNoChoices) {
    TempHome home;
    // The fixed seed repeats the same bytes on each run, so a failure can be reproduced.
    std::mt19937 gen(23);
    // The distribution draws int because the standard does not allow it to be used with uint8_t.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 50; ++round) {
        std::vector<uint8_t> raw(C::Size);
        for (auto& b : raw) b = uint8_t(byte(gen));
        // Make the choices surely out of range in the first round.
        if (round == 0)
            for (size_t off : {C::ScrewMat, C::LeavSock, C::FreeTemp, C::FreeTrue})
                raw[off + 3] = 0x7f;
        writeBytes(home.file("r.zaf"), raw);
        C rec;
        // The content is no reason to refuse a file of the right length. Its values are mended
        // while reading.
        ASSERT_TRUE(ReadAutoConditionFile(home.file("r.zaf"), 1, rec));
        EXPECT_TRUE(rec.I32(C::Course) == 0 || rec.I32(C::Course) == 1);
        AutoInputs in = AutoRecordToInputs(rec, ProgramFormats());
        EXPECT_LE(in.ScrewSize.size(), 16u);
        // The fourth byte is the highest in little-endian order, so 0x7f there makes a choice of
        // at least 0x7f000000. Such a choice comes back as -1, meaning nothing is selected.
        if (round == 0) {
            EXPECT_EQ(in.ScrewMat, -1);
            EXPECT_EQ(in.LeavSock, -1);
            EXPECT_EQ(in.FreeTemp, -1);
            EXPECT_EQ(in.FreeTrue, -1);
        }
        // Walks over all 95 four-byte words, including those that hold texts and integers.
        for (size_t off = 0; off < C::Size; off += 4) EXPECT_TRUE(std::isfinite(rec.F32(off)));
        // No result is expected here. The call just has to get through arbitrary inputs.
        GenerateStageParameters(rec, rec.I32(C::Course));
    }
}

}  // namespace
