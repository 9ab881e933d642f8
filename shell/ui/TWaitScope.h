// A long operation of a window on the GUI thread under its own wait dialog (global AWait): the
// dialog is shown running (it cannot be closed under the operation) and freed on every way
// out. Pump keeps the GUI alive with every pending event, timers included, so that collection
// goes on during a long conversion or join (the operations call it every few ms, outside
// their transactions). One such operation at a time: Busy() tells the commands that would
// start another.
#pragma once

#include <QPointer>
#include <memory>

#include "shell/ui/TWindowLife.h"

class QWidget;
class TAWait;

class TWaitScope {
public:
    // panels as TAWait takes them; firstMax the first bar's maximum.
    TWaitScope(QWidget* owner, int panels, int firstMax);
    ~TWaitScope();
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;

    // True while a wait dialog is open (a long operation runs).
    static bool Busy();
    void Pump();
    bool Cancelled() const;
    TAWait* Dialog() const;

private:
    QPointer<TAWait> dialog_;
    // The owner runs an operation until the scope ends (its close waits, Cancel stops it).
    std::unique_ptr<TWindowLife::Operation> operation_;
};
