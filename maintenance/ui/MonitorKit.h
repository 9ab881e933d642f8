// Pieces the live unit monitors share: the poll interval kept in the window's section of
// Forms.zin, and the one text panel of their status bar.
#pragma once

class QLabel;
class QStatusBar;
class QTimer;
class TFeatureFrame;

namespace monitorkit {

// The frame's own settings keep the timer's interval under "TimerInterval" in the window's
// section: 300 ms when the key is missing, at least 1 ms.
void KeepPollInterval(TFeatureFrame& frame, QTimer& timer);
// Panel 0 of the status bar ("StatusPanel0", translated as panel 0): a centred label of that
// width, with an empty panel taking the rest of the bar.
QLabel* AddStatusPanel(QStatusBar* bar, int width);

}  // namespace monitorkit
