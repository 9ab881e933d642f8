// Registers the live unit monitors with the main window: Monitor > Sensor (2030, CADmo),
// Monitor > I/O (2040) and Manual > I/O (4010) on the one CIOmo, Monitor > Index (2050, CInde),
// Monitor > Serial (2060, CSemo), Monitor > Connected spindle (2070, CCSmo), Monitor > Status
// (2080, CSTmo), Debug > LAN monitor (8080, CLANmo), Debug > Current voltage monitor (8090,
// CDebu6).
#pragma once

void RegisterMonitorWindows();
