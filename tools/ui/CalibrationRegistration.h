// Installs the tool calibration windows: the tool window's calibration hook opens the window of
// the tool's proofreading kind (0 tool microcontroller, 1 older family, 2 current tool)
// modally for the chosen spindle, and the older-family window opens the torque-adjust table
// editor.
#pragma once

#include <QDialog>
#include <functional>

void RegisterCalibrationWindows();

// How the calibration windows are run modally (exec by default; tests may only show them).
extern std::function<void(QDialog*)> RunCalibrationDialog;
