/*
 * Links a timer's interval to the window's settings through the frame's OwnSettings hook, and
 * builds the text panel of a status bar.
 */
#include "maintenance/ui/MonitorKit.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "platform/IniFile.h"
#include "shell/ui/TFeatureFrame.h"

namespace monitorkit {

void KeepPollInterval(TFeatureFrame& frame, QTimer& timer) {
    // The lambda holds references, so frame and timer must outlive its last call. The assignment
    // replaces a hook set before.
    frame.OwnSettings = [&frame, &timer](IniFile& ini, int mode) {
        // A stored 0 is raised to 1, since a QTimer of 0 ms fires on each pass of the event loop.
        if (mode == 0)
            timer.setInterval(std::max(1, ini.readInteger(frame.Section(), "TimerInterval", 300)));
        else
            ini.writeInteger(frame.Section(), "TimerInterval", timer.interval());
    };
}

QLabel* AddStatusPanel(QStatusBar* bar, int width) {
    auto* panel = new QLabel(bar);
    panel->setObjectName("StatusPanel0");
    panel->setProperty("panelIndex", 0);
    panel->setFixedWidth(width);
    panel->setAlignment(Qt::AlignCenter);
    bar->addWidget(panel);
    bar->addWidget(new QLabel(bar), 1);
    return panel;
}

}  // namespace monitorkit
