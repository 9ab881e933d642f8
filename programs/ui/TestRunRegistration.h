// Registers the test execution, multi-spindle execution, manual motor and step trace windows
// with the main window (Program > Execute, Execute multi, Trace; Manual > Motor).
#pragma once

void RegisterTestRunWindows();
