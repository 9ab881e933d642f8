// Registers the work monitor windows with the main window: Monitor > Work (Tag 2100, CWork)
// with its result view (every collected result offered to the open monitor) and Monitor >
// Judge code (Tag 2110, CJudgeCodeMoni).
#pragma once

#include <filesystem>

void RegisterWorkWindows();

// The demo home's sample layout: a picture of a workpiece ("Demo.bmp") and a layout
// ("Demo.zws") with one spindle marker per demo unit (at most 8), both in the folder
// WorkPositionMonitor of home; files that exist are left as they are. The layout's path.
std::filesystem::path WriteDemoWorkLayout(const std::filesystem::path& home, int units);
