/*
 * Turns the dialog's ticked criteria into SQL text with a parallel list of bound values. Build
 * starts from the condition that a wave exists and appends one part per active criterion; Ordered
 * adds the sorting to its result. The judgement tables serve both the item texts and the number
 * written into the condition.
 */
#include "waves/WaveCondition.h"

#include <cstdio>

#include "results/TNumeCondition.h"

namespace {
const char* const kJudgeText[WaveCondition::JudgeItems] = {"ALL",   "OK",    "NG",
                                                           "LIMIT", "ALARM", "STOP"};
// Must keep the order of kJudgeText: item 3 is "LIMIT" and gives TJud=32.
const int kJudgeValue[WaveCondition::JudgeItems] = {0, 1, 2, 32, 128, 64};
}  // namespace

const char* WaveCondition::JudgeText(int item) {
    return item >= 0 && item < JudgeItems ? kJudgeText[item] : "";
}

int WaveCondition::JudgeValue(int item) {
    return item >= 0 && item < JudgeItems ? kJudgeValue[item] : 0;
}

std::string WaveCondition::ToLikePattern(const std::string& text) {
    return TNumeCondition::LikePattern(text);
}

SqlStatement WaveCondition::Build(const WaveCriteria& c) {
    SqlStatement st;
    std::string& text = st.Text;
    // The fixed first condition lets add put " and " before its part without checking whether it
    // is the first.
    text = "WaveCnt>0";
    auto add = [&](const std::string& part) { text += " and " + part; };
    if (c.ChkSno) add(TNumeCondition::NumberList("SpNo", c.UnitNo, c.UnitFlags, 32));
    if (c.ChkPno) add(TNumeCondition::NumberList("PrNo", c.ProgramNo, c.ProgramFlags, 31));
    // Item 0 and indices outside the table add no judgement condition, so their value 0 is not
    // searched for.
    if (c.ChkJud && c.JudgeItem > 0 && c.JudgeItem < JudgeItems) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "TJud=%d", JudgeValue(c.JudgeItem));
        add(buf);
    }
    if (c.ChkSta)
        add(TNumeCondition::TimePart(">=", TNumeCondition::IntegerOf(c.StaHou),
                                     TNumeCondition::IntegerOf(c.StaMin)));
    if (c.ChkEnd)
        add(TNumeCondition::TimePart("<=", TNumeCondition::IntegerOf(c.EndHou),
                                     TNumeCondition::IntegerOf(c.EndMin)));
    // Holds pointers to the strings in c, which outlives this table. Column names come from these
    // literals because a bound value cannot stand for a column.
    const std::pair<bool, const std::pair<const char*, const std::string*>> texts[] = {
        {c.ChkMod, {"ModelType", &c.ModelType}},
        {c.ChkSer, {"SerialNo", &c.SerialNo}},
        {c.ChkSti, {"StationNo", &c.StationNo}},
        {c.ChkWor, {"WorkPosName", &c.WorkPosName}},
    };
    for (const auto& [ticked, col] : texts) {
        if (!ticked) continue;
        add(std::string(col.first) + " LIKE ?");
        // Placeholder and value are added in the same round, so their order agrees. With only
        // ChkSer and ChkWor ticked, the first ? takes the serial number and the second the work
        // position.
        st.Params.push_back(SqlValue::of(ToLikePattern(*col.second)));
    }
    text = "where " + text;
    return st;
}

SqlStatement WaveCondition::Ordered(const WaveCriteria& c) {
    SqlStatement st = Build(c);
    st.Text += " order by Dttm";
    return st;
}
