// The named fields of a tool record as the motor view and the printout list them: one row per
// field with the view's grid (1 to 4, 0 for none) and label, the printout's block (0 none,
// 1 left, 2 right), language key and label, and the value text. The printout's gear rate has
// three decimals where the view has two.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "link/ToolRecord.h"

struct ToolFieldRow {
    int grid;               // motor view grid, 0 when not shown there
    const char* viewLabel;  // its label there
    int block;              // printout block: 1 left, 2 right, 0 not printed
    const char* printKey;   // language key of the printed label
    const char* printLabel;
    std::function<QString(const ToolRecord&)> value;
    bool gapAfter = false;  // the printout skips a line after the row
    std::function<QString(const ToolRecord&)> printValue = {};  // when it differs
};

const std::vector<ToolFieldRow>& ToolFieldRows();
