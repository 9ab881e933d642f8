/*
 * Moves a condition between its raw record, its file on disk and the wizard's field texts and
 * choice indexes. Loading a file fills a record and then mends it, and the folder listing goes
 * through the same reader, so its rows show mended values. The field transfer touches only the
 * input part of the record: texts are parsed into numbers one way and formatted back the other, so
 * a round trip can lose digits that the formats do not show.
 */
#include "programs/AutoConditionFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

#include "link/ToolRecord.h"
#include "platform/FileReplace.h"
#include "platform/Home.h"
#include "shell/TDBase.h"

namespace fs = std::filesystem;
using C = AutoCondition;

const char* AutoConditionExtension(int course) {
    return course == 0 ? "zal" : "zaf";
}

fs::path AutoConditionFolder() {
    return home::dir() / "AutoPrg";
}

// The course is carried by the extension alone, so a leave course and a free course condition for
// the same screw and tool can exist side by side. A second condition with the same screw, tool and
// course gets the same name.
std::string AutoConditionFileName(const std::string& screwSize, const std::string& toolType,
                                  int course) {
    return TDBase::SafeFileNamePart(screwSize) + "_" + TDBase::SafeFileNamePart(toolType) + "." +
           AutoConditionExtension(course);
}

bool ReadAutoConditionFile(const fs::path& path, int course, AutoCondition& rec) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The bytes go to a local buffer first so that a short read leaves rec untouched. Anything
    // after the first 380 bytes is ignored.
    uint8_t buf[C::Size];
    in.read(reinterpret_cast<char*>(buf), C::Size);
    if (size_t(in.gcount()) != C::Size) return false;
    rec.SetBytes(buf, C::Size);
    rec.Sanitize(course);
    return true;
}

bool WriteAutoConditionFile(const fs::path& path, const AutoCondition& rec, std::string* err) {
    // The length is passed explicitly because the record holds zero bytes, which would end a C
    // string early.
    return filereplace::ReplaceFile(
        path, std::string_view(reinterpret_cast<const char*>(rec.Data()), C::Size), err);
}

std::vector<AutoConditionFileRow> ListAutoConditionFiles(const fs::path& folder, int course,
                                                         const std::string& torqueFormat) {
    std::vector<AutoConditionFileRow> rows;
    const std::string want = std::string(".") + AutoConditionExtension(course);
    std::error_code ec;
    // The error_code forms keep the iteration from throwing. A folder that cannot be opened gives
    // an empty list, and an error midway ends the loop with the rows found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        // fec has to be tested last: on failure file_size returns the largest possible value,
        // which passes the size test. An error here skips this entry only and does not end the
        // listing.
        if (!it->is_regular_file(fec) || it->file_size(fec) < C::Size || fec) continue;
        std::string ext = it->path().extension().string();
        // The unsigned char parameter matters because std::tolower is undefined for negative char
        // values, which non-ASCII names can contain.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (ext != want) continue;
        AutoCondition rec;
        if (!ReadAutoConditionFile(it->path(), course, rec)) continue;
        static const char* const trueNames[4] = {"None", "Torque", "Angle", "Yield"};
        // Sanitize does not check the stage kinds, so this can be any integer; it is range-tested
        // below before it indexes trueNames, and an unknown kind gives an empty name.
        const int32_t kind = rec.I32(C::S4Kind);
        AutoConditionFileRow row;
        row.Name = it->path().filename().string();
        row.Screw = rec.Text(C::ScrewSize);
        row.ToolType = rec.Text(C::ToolType);
        row.TrueTightening = kind >= 0 && kind <= 3 ? trueNames[kind] : "";
        row.TargetTorque = kind == 1 ? TDBase::FormatValue(torqueFormat, rec.F32(C::S4TarTrq))
                                     : std::string("----");
        row.Path = it->path();
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

float number(const std::string& text) {
    return float(TProgramEditor::CellValue(text));
}

// Keeps v when it is an index into a list of count items, else gives -1. With count 4, 0 to 3 pass
// while 4 and -2 become -1.
int choiceOrNone(int32_t v, int count) {
    return v >= 0 && v < count ? int(v) : -1;
}

}  // namespace

float AutoToolFullScale(const std::string& toolType) {
    ToolRecord tool;
    if (toolType.empty() || !TDBase::FindToolTableEntry(toolType, tool)) return 0.0f;
    return std::isfinite(tool.Full_scale) ? tool.Full_scale : 0.0f;
}

void AutoInputsToRecord(const AutoInputs& in, float fullScale, AutoCondition& rec) {
    // Stops at byte 136, so a parameter set already in the record survives. Course, at offset 0,
    // is outside the range but is overwritten on the next line.
    rec.Zero(4, C::InputSize);
    rec.SetI32(C::Course, in.Course);
    rec.SetText(C::ScrewSize, in.ScrewSize);
    rec.SetText(C::ToolType, in.ToolType);
    // Choice indexes are stored unchecked: a -1 for no choice goes into the record as -1, and
    // AutoRecordToInputs gives it back as -1.
    rec.SetI32(C::ScrewMat, in.ScrewMat);
    rec.SetI32(C::LeavSock, in.LeavSock);
    rec.SetI32(C::LeavTemp, in.LeavTemp);
    rec.SetI32(C::LeavTrue, in.LeavTrue);
    rec.SetI32(C::FreeSock, in.FreeSock);
    rec.SetI32(C::FreeTemp, in.FreeTemp);
    rec.SetI32(C::FreeSync, in.FreeSync);
    rec.SetI32(C::FreeTrue, in.FreeTrue);
    rec.SetF32(C::ScrewMaxTrq, number(in.ScrewMaxTrq));
    rec.SetF32(C::ToolMaxTrq, number(in.ToolMaxTrq));
    rec.SetF32(C::ToolMinTrq, number(in.ToolMinTrq));
    rec.SetF32(C::ToolMaxSpd, number(in.ToolMaxSpd));
    rec.SetF32(C::LeavTarTrq, number(in.LeavTarTrq));
    rec.SetF32(C::LeavUppTrq, number(in.LeavUppTrq));
    rec.SetF32(C::LeavLowTrq, number(in.LeavLowTrq));
    rec.SetF32(C::FreeTempTarTrq, number(in.FreeTempTarTrq));
    rec.SetF32(C::FreeTempInsAng, number(in.FreeTempInsAng));
    rec.SetF32(C::FreeSyncTrq, number(in.FreeSyncTrq));
    rec.SetF32(C::FreeTrueTarTrq, number(in.FreeTrueTarTrq));
    rec.SetF32(C::FreeTrueSngTrq, number(in.FreeTrueSngTrq));
    rec.SetF32(C::FreeTrueTarAng, number(in.FreeTrueTarAng));
    rec.SetI32(C::FreeSyncOut1, TProgramEditor::CellInt(in.FreeSyncOut1));
    rec.SetI32(C::FreeSyncInp, TProgramEditor::CellInt(in.FreeSyncInp));
    rec.SetI32(C::FreeSyncOut2, TProgramEditor::CellInt(in.FreeSyncOut2));
    rec.SetF32(C::ToolFullScale, fullScale);
}

// The full-scale torque is not returned, as AutoInputs has no field for it. A caller that turns
// the inputs back into a record must supply it again, as AutoToolFullScale does from the tool
// type.
AutoInputs AutoRecordToInputs(const AutoCondition& rec, const ProgramFormats& f) {
    using N = AutoChoiceCounts;
    auto trq = [&](size_t off) { return TDBase::FormatValue(f.Torque, rec.F32(off)); };
    AutoInputs in;
    in.Course = rec.I32(C::Course) == 1 ? 1 : 0;
    in.ScrewSize = rec.Text(C::ScrewSize);
    in.ScrewMat = choiceOrNone(rec.I32(C::ScrewMat), N::Material);
    in.ScrewMaxTrq = trq(C::ScrewMaxTrq);
    in.ToolType = rec.Text(C::ToolType);
    in.ToolMaxTrq = trq(C::ToolMaxTrq);
    in.ToolMinTrq = trq(C::ToolMinTrq);
    in.ToolMaxSpd = TDBase::FormatValue(f.Speed, rec.F32(C::ToolMaxSpd));
    in.LeavSock = choiceOrNone(rec.I32(C::LeavSock), N::Sock);
    in.LeavTemp = choiceOrNone(rec.I32(C::LeavTemp), N::LeavTemp);
    in.LeavTrue = choiceOrNone(rec.I32(C::LeavTrue), N::LeavTrue);
    in.LeavTarTrq = trq(C::LeavTarTrq);
    in.LeavUppTrq = trq(C::LeavUppTrq);
    in.LeavLowTrq = trq(C::LeavLowTrq);
    in.FreeSock = choiceOrNone(rec.I32(C::FreeSock), N::Sock);
    in.FreeTemp = choiceOrNone(rec.I32(C::FreeTemp), N::FreeTemp);
    in.FreeSync = choiceOrNone(rec.I32(C::FreeSync), N::FreeSync);
    in.FreeTrue = choiceOrNone(rec.I32(C::FreeTrue), N::FreeTrue);
    in.FreeTempTarTrq = trq(C::FreeTempTarTrq);
    in.FreeTempInsAng = trq(C::FreeTempInsAng);
    in.FreeSyncTrq = trq(C::FreeSyncTrq);
    in.FreeSyncOut1 = std::to_string(rec.I32(C::FreeSyncOut1));
    in.FreeSyncInp = std::to_string(rec.I32(C::FreeSyncInp));
    in.FreeSyncOut2 = std::to_string(rec.I32(C::FreeSyncOut2));
    in.FreeTrueTarTrq = trq(C::FreeTrueTarTrq);
    in.FreeTrueSngTrq = trq(C::FreeTrueSngTrq);
    in.FreeTrueTarAng = TDBase::FormatValue(f.Angle, rec.F32(C::FreeTrueTarAng));
    return in;
}
