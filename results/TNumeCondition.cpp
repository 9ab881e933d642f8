/*
 * Turns search criteria into an SQL where clause with bound parameters, and into a readable
 * description of the same criteria. Build adds one part per checked criterion, joined by "and",
 * using NumberList, the judgement table, LikePattern and TimePart; Describe walks the criteria in
 * the same order. FromFilter converts a filter record into the criteria both of them take. The
 * judgement table links item number, label, value and SQL test, so its order also fixes the item
 * numbers.
 */
#include "results/TNumeCondition.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/NumberText.h"

namespace {
struct JudgeChoice {
    const char* text;
    int value;
    // The rows of the judgement class the Judge column shows (TDBase::JudgeClass of the low
    // byte): bit 7 alarm before bit 6 stop before bit 5 limit before bit 1 NG before bit 0 OK.
    const char* clause;
};
// The masks keep the bits of higher rank, so a row falls under one choice at most. TJud 3 (OK and
// NG bits) gives 3 & 227 = 3, not OK, and 3 & 226 = 2, so NG. TJud 192 gives 192 & 192 = 192, not
// STOP, and 192 & 128 = 128, so ALARM. A row whose highest class is limit (bit 5) matches none of
// the four. The value column is the code of the choice, not a bit of TJud.
const JudgeChoice kJudge[TNumeCondition::JudgeChoices] = {
    {"OK", 1, "(TJud & 227)=1"},
    {"NG", 2, "(TJud & 226)=2"},
    {"ALARM", 32, "(TJud & 128)=128"},
    {"STOP", 64, "(TJud & 192)=64"},
};

// Same order as Model, Serial, Station, WorkPos in NumeCriteria and as its Texts; Build uses one
// index for all three.
const char* const kTextColumns[4] = {"ModelType", "SerialNo", "StationNo", "WorkPosName"};

}  // namespace

// A nonzero number wins over the flags. With number 0 and flags 1 and 3 set, column SpNo gives
// "(SpNo=1 or SpNo=3 )"; the parentheses keep the "or" together when Build joins parts with "and".
// Null flags count as none set.
std::string TNumeCondition::NumberList(const char* column, int number, const int32_t* flags,
                                       int count) {
    char buf[48];
    if (number != 0) {
        std::snprintf(buf, sizeof buf, "%s=%d", column, number);
        return buf;
    }
    std::string list;
    for (int i = 0; flags && i < count; ++i) {
        if (!flags[i]) continue;
        if (!list.empty()) list += " or ";
        std::snprintf(buf, sizeof buf, "%s=%d ", column, i + 1);
        list += buf;
    }
    // No number chosen: this criterion selects no row.
    return list.empty() ? "(0=1)" : "(" + list + ")";
}

// The two-digit padding makes text comparison follow the clock: '08:05' sorts before '10:00'.
// Seconds are cut off, so "<=" with 23:59 still takes in the whole last minute.
std::string TNumeCondition::TimePart(const char* op, int hour, int minute) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "substr(Dttm,12,5) %s '%02d:%02d'", op, hour, minute);
    return buf;
}

const char* TNumeCondition::JudgeText(int item) {
    return item >= 0 && item < JudgeChoices ? kJudge[item].text : "";
}

std::string TNumeCondition::Describe(const NumeCriteria& c) {
    std::string out;
    auto add = [&out](const std::string& part) {
        if (!out.empty()) out += "; ";
        out += part;
    };
    // A dash stands for an empty choice, the case in which NumberList selects no row.
    auto numbers = [](int single, const int32_t* flags, int count) {
        if (single > 0 || !flags) return std::to_string(single);
        std::string list;
        for (int i = 0; i < count; ++i)
            if (flags[i]) list += (list.empty() ? "" : ",") + std::to_string(i + 1);
        return list.empty() ? std::string("-") : list;
    };
    // Clamping to 0..99 keeps the text at five characters, which fit the buffer with the
    // terminator.
    auto clock = [](int h, int m) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", std::clamp(h, 0, 99), std::clamp(m, 0, 99));
        return std::string(text);
    };
    const bool* on = c.Checked;
    if (on[NumeCriteria::Unit]) add("SP No. " + numbers(c.UnitNo, c.UnitFlags, 32));
    if (on[NumeCriteria::Program]) add("Prg No. " + numbers(c.ProgramNo, c.ProgramFlags, 31));
    if (on[NumeCriteria::Judge]) add(std::string("Judge ") + JudgeText(JudgeItem(c.JudgeValue)));
    const char* names[4] = {"Model type", "Serial No.", "Station No.", "Work position"};
    for (int i = 0; i < 4; ++i)
        if (on[NumeCriteria::Model + i]) add(std::string(names[i]) + " " + c.Texts[i]);
    if (on[NumeCriteria::Start]) add("Start " + clock(c.StaHou, c.StaMin));
    if (on[NumeCriteria::End]) add("End " + clock(c.EndHou, c.EndMin));
    return out;
}

int TNumeCondition::JudgeValue(int item) {
    return item >= 0 && item < JudgeChoices ? kJudge[item].value : 1;
}

// The fallback to item 0 means that Build and Describe both treat an unknown stored value as OK.
int TNumeCondition::JudgeItem(int value) {
    for (int i = 0; i < JudgeChoices; ++i)
        if (kJudge[i].value == value) return i;
    return 0;
}

int TNumeCondition::IntegerOf(const std::string& text) {
    return numbertext::Int(text, 0);
}

// Makes the user's wildcards those of LIKE: "AB*?" becomes "AB%_".
std::string TNumeCondition::LikePattern(const std::string& text) {
    std::string p = text;
    for (char& ch : p) {
        if (ch == '*')
            ch = '%';
        else if (ch == '?')
            ch = '_';
    }
    return p;
}

SqlStatement TNumeCondition::Build(const NumeCriteria& c) {
    SqlStatement st;
    std::string& clause = st.Text;
    auto add = [&](const std::string& part) {
        if (!clause.empty()) clause += " and ";
        clause += part;
    };
    if (c.Checked[NumeCriteria::Unit]) add(NumberList("SpNo", c.UnitNo, c.UnitFlags, 32));
    if (c.Checked[NumeCriteria::Program]) add(NumberList("PrNo", c.ProgramNo, c.ProgramFlags, 31));
    if (c.Checked[NumeCriteria::Judge]) add(kJudge[JudgeItem(c.JudgeValue)].clause);
    for (int t = 0; t < 4; ++t) {
        if (!c.Checked[NumeCriteria::Model + t]) continue;
        add(std::string(kTextColumns[t]) + " LIKE ?");
        // Parameters bind by position, so each value is pushed together with its "?"; the parts
        // without one do not shift them.
        st.Params.push_back(SqlValue::of(LikePattern(c.Texts[t])));
    }
    // Start and end are joined by "and" like the rest, so a start of 22:00 with an end of 06:00
    // matches no time of day.
    if (c.Checked[NumeCriteria::Start]) add(TimePart(">=", c.StaHou, c.StaMin));
    if (c.Checked[NumeCriteria::End]) add(TimePart("<=", c.EndHou, c.EndMin));
    if (!clause.empty()) clause = "where " + clause;
    return st;
}

NumeCriteria TNumeCondition::FromFilter(const FNUMEFILTER& f) {
    NumeCriteria c;
    // Listed in the order of the NumeCriteria enum, because the loop copies by index.
    const bool checks[NumeCriteria::Count] = {f.ChkSno, f.ChkPno, f.ChkJud, f.ChkMod, f.ChkSer,
                                              f.ChkSti, f.ChkWor, f.ChkSta, f.ChkEnd};
    for (int i = 0; i < NumeCriteria::Count; ++i) c.Checked[i] = checks[i];
    // UnitFlags and ProgramFlags stay null here, so a checked number of 0 becomes "(0=1)" in
    // Build.
    c.UnitNo = f.SpindleNo;
    c.ProgramNo = f.ProgramNo;
    c.JudgeValue = f.Judge;
    const char(*texts[4])[32] = {&f.ModelType, &f.SerialNo, &f.StationNo, &f.WorkPosName};
    // strnlen stops at 32, so a field filled to its end without a terminator is read no further.
    for (int t = 0; t < 4; ++t) c.Texts[t] = std::string(*texts[t], strnlen(*texts[t], 32));
    c.StaHou = f.StaHou;
    c.StaMin = f.StaMin;
    c.EndHou = f.EndHou;
    c.EndMin = f.EndMin;
    return c;
}
