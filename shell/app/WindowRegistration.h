// Every window of the program by its menu Tag: the feature libraries' registrations and the
// windows of the shell and result libraries. Called once before the main window is made (the
// program's entry and the window tests that open every menu command).
#pragma once

void RegisterProgramWindows();
