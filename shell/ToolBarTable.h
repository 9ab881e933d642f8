// The tool bar layout: entries of the main window's tool bar, shared by the layout file
// ToolBar.zls, the main window and the tool bar editor.
#pragma once

#include <cstdint>

#pragma pack(push, 4)
struct ToolBarEntry {
    int32_t Style;       // 0 button, 1 check button, 2 drop-down, 3 separator, 4 divider
    int32_t ImageIndex;  // index into the main window's images, -1 none
    int32_t Tag;         // the menu command's Tag
    char Caption[40];    // at most 39 characters, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(ToolBarEntry) == 52, "tool bar entry is 52 bytes");

struct ToolBarTable {
    static constexpr int MaxEntries = 99;
    ToolBarEntry Entry[MaxEntries];
    int32_t Count;
};
static_assert(sizeof(ToolBarTable) == 99 * 52 + 4, "tool bar table");
