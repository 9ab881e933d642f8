// Registers the wave windows with the main window: Monitor > Wave (Tag 2020, CWave[0]),
// Viewer > Wave (Tag 10020, CWave[1]), Debug > Voltage wave (Tag 8070, CWaveV), the live result
// view of the monitor and the service object WaveUtil; and wires the numerical file viewer's "Show
// wave" and "Wave" to the wave viewer (InstallFileViewerHooks).
#pragma once

void RegisterWaveWindows();

#include <QString>

#include "link/ZEVWAVE.h"

class QWidget;
class TCWave;

// A new viewer (CWave[1]) in the main window's MDI area (alone when there is no main window),
// shown; with an owner it closes when the owner goes.
TCWave* NewViewer(QWidget* owner);
// For the numerical file viewer's "Show wave": closes an open viewer, makes a new one that
// closes with owner, shows the result's wave (TCWave::ShowResultWave) and its source file and
// record number (TCWave::SetSource).
TCWave* ShowWaveInNewViewer(QWidget* owner, const ZEVWAVE& result, const QString& file,
                            int recordNumber);
// Closes an open viewer and waits until it is gone (its settings written), then makes a new
// one that closes with owner.
TCWave* OpenOwnedViewer(QWidget* owner);
// For its Wave button: loads up to 30 records into the viewer (made when none is open) with
// TCWave::LoadWaves in mode (0 Over Write, 1 Additional, 2 Reference).
TCWave* LoadWavesIntoViewer(const ZEVWAVE* records, int count, int mode);
// Installs the two above as the numerical file viewer's hooks.
void InstallFileViewerHooks();
