// Easy prog condition files (zal leave course, zaf free course): the 380 bytes of one
// condition, nothing before or after, in the home folder's AutoPrg. Written whole through the
// whole-file replace helper (never half written); read from their first 380 bytes and mended
// (AutoCondition::Sanitize) since they come from outside.
//
// Also the transfer between the wizard's input fields and the input part of a record, on a
// plain structure of the fields' texts and choice indexes, so that the window stays thin.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "programs/AutoCondition.h"
#include "programs/TProgramEditor.h"

// "zal" for course 0, "zaf" otherwise.
const char* AutoConditionExtension(int course);
// The home folder's AutoPrg.
std::filesystem::path AutoConditionFolder();
// screw size and tool type made safe for a file name, joined by "_", with the extension.
std::string AutoConditionFileName(const std::string& screwSize, const std::string& toolType,
                                  int course);

// One row of the file list.
struct AutoConditionFileRow {
    std::string Name;            // file name with extension
    std::string Screw;           // offset 4
    std::string ToolType;        // offset 28
    std::string TrueTightening;  // "None", "Torque", "Angle", "Yield" by the stage 4 kind
    std::string TargetTorque;    // stage 4 target when the kind is 1, else "----"
    std::filesystem::path Path;
};

// Regular files of at least 380 bytes directly in folder whose extension is the course's
// (matched without regard to case), in folder order; unreadable files are left out.
std::vector<AutoConditionFileRow> ListAutoConditionFiles(const std::filesystem::path& folder,
                                                         int course,
                                                         const std::string& torqueFormat);
// Reads the first 380 bytes and mends them (a course other than 0 or 1 becomes course).
// False, with rec untouched, when fewer than 380 bytes can be read.
bool ReadAutoConditionFile(const std::filesystem::path& path, int course, AutoCondition& rec);
// Writes the 380 bytes whole; false (with err) when the file could not be written.
bool WriteAutoConditionFile(const std::filesystem::path& path, const AutoCondition& rec,
                            std::string* err = nullptr);

// The wizard's input fields: texts as shown, choices as item indexes (-1 none).
struct AutoInputs {
    int Course = 0;
    std::string ScrewSize;
    int ScrewMat = -1;
    std::string ScrewMaxTrq, ToolType, ToolMaxTrq, ToolMinTrq, ToolMaxSpd;
    int LeavSock = 0, LeavTemp = 0, LeavTrue = 0;
    std::string LeavTarTrq, LeavUppTrq, LeavLowTrq;
    int FreeSock = 0, FreeTemp = 0, FreeSync = 0, FreeTrue = 0;
    std::string FreeTempTarTrq, FreeTempInsAng, FreeSyncTrq, FreeSyncOut1, FreeSyncInp,
        FreeSyncOut2, FreeTrueTarTrq, FreeTrueSngTrq, FreeTrueTarAng;
};

// The item counts of the wizard's choice lists.
struct AutoChoiceCounts {
    static constexpr int Material = 4, Sock = 5, LeavTemp = 3, LeavTrue = 1, FreeTemp = 4,
                         FreeSync = 4, FreeTrue = 4;
};

// Fields to record (bytes 4-135 zeroed first; texts cut to 15 characters and a NUL; texts that
// do not convert give 0). fullScale is the tool type's full-scale torque (0 when not listed).
void AutoInputsToRecord(const AutoInputs& in, float fullScale, AutoCondition& rec);
// The tool type's full-scale torque from its tool table entry; 0 when there is none.
float AutoToolFullScale(const std::string& toolType);
// Record to fields: choice indexes outside their lists give -1 (no choice); the target angle in
// the angle format, the tool maximum speed in the speed format, other numbers in the torque
// format, codes as decimal integers. A course other than 0 or 1 gives 0.
AutoInputs AutoRecordToInputs(const AutoCondition& rec, const ProgramFormats& formats);
