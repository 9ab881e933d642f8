// Registers the wave windows with the main window: Monitor > Wave (Tag 2020, CWave[0]),
// Viewer > Wave (Tag 10020, CWave[1]), the live result view of the monitor and the service
// object WaveUtil.
#pragma once

void RegisterWaveWindows();
