/*
 * Converts between the words of a settings block and item indexes in five choice lists. Both
 * directions take their limits from the sizes of the lists in Items, and ByText decides whether a
 * word is the index itself or one more than it.
 */
#include "maintenance/TOthersChoices.h"

namespace {

std::vector<std::string> Numbers(int last) {
    std::vector<std::string> v;
    for (int i = 1; i <= last; ++i) v.push_back(std::to_string(i));
    return v;
}

// Fields 0 and 1 are chosen by their text (the number); the others by item index.
bool ByText(int field) {
    return field < 2;
}

}  // namespace

const std::vector<std::string>& TOthersChoices::Items(int field) {
    static const std::vector<std::string> lists[kFields] = {
        Numbers(10), Numbers(16), {"No", "Yes"}, {"No", "Yes"}, {"quick", "middle", "slow"}};
    static const std::vector<std::string> none;
    return field >= 0 && field < kFields ? lists[field] : none;
}

int TOthersChoices::IndexOf(int field, short word) {
    const int n = int(Items(field).size());
    // In field 0 word 10 gives index 9 and word 0 gives no choice; in field 2 word 0 is the first
    // item.
    const int index = ByText(field) ? word - 1 : word;
    return index >= 0 && index < n ? index : -1;
}

void TOthersChoices::FromBlock(const short block[kFields], int indexes[kFields]) {
    for (int k = 0; k < kFields; ++k) indexes[k] = IndexOf(k, block[k]);
}

bool TOthersChoices::ToBlock(const int indexes[kFields], short block[kFields]) {
    for (int k = 0; k < kFields; ++k)
        if (indexes[k] < 0 || indexes[k] >= int(Items(k).size())) return false;
    for (int k = 0; k < kFields; ++k) block[k] = short(ByText(k) ? indexes[k] + 1 : indexes[k]);
    return true;
}
