// The choices of the "Others" settings window, without the window: five lists and the five
// words of a unit's OthersSettings block they stand for.
//   0 TR sampling interval (ms)  "1" to "10", chosen by text      "R047246"
//   1 TR mean times              "1" to "16", chosen by text      "R047244"
//   2 soft servo OFF             "No", "Yes" by item index        "R000688"
//   3 update of operation history "No", "Yes" by item index       "R000694"
//   4 torque filter              "quick", "middle", "slow"        "R000024"
#pragma once

#include <string>
#include <vector>

class TOthersChoices {
public:
    static constexpr int kFields = 5;
    // The items of field k.
    static const std::vector<std::string>& Items(int field);
    // The item index a received word selects in field k; -1 when it is not in the list.
    static int IndexOf(int field, short word);
    // The indexes a received block shows.
    static void FromBlock(const short block[kFields], int indexes[kFields]);
    // The block a transmit sends: false (block untouched) while a field has no choice, so that
    // nothing outside a field's list is written.
    static bool ToBlock(const int indexes[kFields], short block[kFields]);
};
