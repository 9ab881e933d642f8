// Modal dialogs of the test-run and motor windows, and the alarm sound of the "Execute"
// window. Tests replace both: Hook answers a dialog instead of the user, Sound records what
// would play.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QDialog;

class TModal {
public:
    // Shows the dialog modally (through Hook when set); its result code.
    static int Run(QDialog* dialog);
    static std::function<int(QDialog*)> Hook;
};

// A looped sound, started by Play and ended by Stop or the object's end.
class TAlarmSound {
public:
    virtual ~TAlarmSound() = default;
    virtual void Play(const QString& file) = 0;
    virtual void Stop() = 0;
    // A new player: Factory when set, else one on Qt Multimedia.
    static std::unique_ptr<TAlarmSound> Make();
    static std::function<std::unique_ptr<TAlarmSound>()> Factory;
};
