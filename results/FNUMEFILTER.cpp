/*
 * Keeps a search filter as a plain fixed-layout record and moves it to and from an ini section.
 * Load starts from Defaults and reads key by key, passing texts through SetText, which fits them
 * into their 32-byte fields. Save writes the same keys back, with textOf turning the fields into
 * strings again, so a key renamed in one has to be renamed in the other.
 */
#include "results/FNUMEFILTER.h"

#include <algorithm>
#include <cstring>

#include "platform/IniFile.h"
#include "shell/TUtils.h"

FNUMEFILTER FNUMEFILTER::Defaults() {
    FNUMEFILTER f;
    // Zero is already the wanted default for the start time, the texts and the check flags; only
    // the fields that differ are set below.
    std::memset(&f, 0, sizeof f);
    f.SpindleNo = 1;
    f.ProgramNo = 1;
    f.Judge = 1;
    f.EndHou = 23;
    f.EndMin = 59;
    return f;
}

void FNUMEFILTER::SetText(char (&field)[32], const std::string& text) {
    // Cut within the 31 bytes at a character boundary: no half character is stored.
    const std::string cut = TUtils::CutText(text, int(sizeof field) - 1);
    // Clearing the whole field first removes the rest of a longer earlier text and leaves the last
    // byte as the terminating NUL, as at most 31 bytes are copied over it.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, cut.data(), cut.size());
}

namespace {
std::string textOf(const char (&field)[32]) {
    // The length search stops at the field's end, so a field filled without a NUL gives 32
    // characters and nothing beyond it is read.
    return std::string(field, strnlen(field, sizeof field));
}
}  // namespace

FNUMEFILTER FNUMEFILTER::Load(const IniFile& ini, const std::string& s) {
    FNUMEFILTER f = Defaults();
    // The fallback values repeat those in Defaults, so a changed default has to be changed in both
    // places.
    f.SpindleNo = ini.readInteger(s, "NumeFilter_SpindleNo", 1);
    f.ProgramNo = ini.readInteger(s, "NumeFilter_ProgramNo", 1);
    f.Judge = ini.readInteger(s, "NumeFilter_Judge", 1);
    SetText(f.ModelType, ini.readString(s, "NumeFilter_ModelType", ""));
    SetText(f.SerialNo, ini.readString(s, "NumeFilter_SerialNo", ""));
    SetText(f.StationNo, ini.readString(s, "NumeFilter_StationNo", ""));
    SetText(f.WorkPosName, ini.readString(s, "NumeFilter_WorkPosName", ""));
    f.StaHou = ini.readInteger(s, "NumeFilter_StaHou", 0);
    f.StaMin = ini.readInteger(s, "NumeFilter_StaMin", 0);
    f.EndHou = ini.readInteger(s, "NumeFilter_EndHou", 23);
    f.EndMin = ini.readInteger(s, "NumeFilter_EndMin", 59);
    f.ChkSno = ini.readBool(s, "NumeFilter_ChkSno", false);
    f.ChkPno = ini.readBool(s, "NumeFilter_ChkPno", false);
    f.ChkJud = ini.readBool(s, "NumeFilter_ChkJud", false);
    f.ChkMod = ini.readBool(s, "NumeFilter_ChkMod", false);
    f.ChkSer = ini.readBool(s, "NumeFilter_ChkSer", false);
    f.ChkSti = ini.readBool(s, "NumeFilter_ChkSti", false);
    f.ChkWor = ini.readBool(s, "NumeFilter_ChkWor", false);
    f.ChkSta = ini.readBool(s, "NumeFilter_ChkSta", false);
    f.ChkEnd = ini.readBool(s, "NumeFilter_ChkEnd", false);
    return f;
}

void FNUMEFILTER::Save(IniFile& ini, const std::string& s, const FNUMEFILTER& f) {
    ini.writeInteger(s, "NumeFilter_SpindleNo", f.SpindleNo);
    ini.writeInteger(s, "NumeFilter_ProgramNo", f.ProgramNo);
    ini.writeInteger(s, "NumeFilter_Judge", f.Judge);
    ini.writeString(s, "NumeFilter_ModelType", textOf(f.ModelType));
    ini.writeString(s, "NumeFilter_SerialNo", textOf(f.SerialNo));
    ini.writeString(s, "NumeFilter_StationNo", textOf(f.StationNo));
    ini.writeString(s, "NumeFilter_WorkPosName", textOf(f.WorkPosName));
    ini.writeInteger(s, "NumeFilter_StaHou", f.StaHou);
    ini.writeInteger(s, "NumeFilter_StaMin", f.StaMin);
    ini.writeInteger(s, "NumeFilter_EndHou", f.EndHou);
    ini.writeInteger(s, "NumeFilter_EndMin", f.EndMin);
    ini.writeBool(s, "NumeFilter_ChkSno", f.ChkSno);
    ini.writeBool(s, "NumeFilter_ChkPno", f.ChkPno);
    ini.writeBool(s, "NumeFilter_ChkJud", f.ChkJud);
    ini.writeBool(s, "NumeFilter_ChkMod", f.ChkMod);
    ini.writeBool(s, "NumeFilter_ChkSer", f.ChkSer);
    ini.writeBool(s, "NumeFilter_ChkSti", f.ChkSti);
    ini.writeBool(s, "NumeFilter_ChkWor", f.ChkWor);
    ini.writeBool(s, "NumeFilter_ChkSta", f.ChkSta);
    ini.writeBool(s, "NumeFilter_ChkEnd", f.ChkEnd);
}
