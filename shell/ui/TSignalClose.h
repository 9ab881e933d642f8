// Closing on SIGTERM, SIGINT and SIGHUP (logout, shut-down, kill, a service manager) the way
// File > Exit closes: the handler only writes the signal's number into a pipe; a socket
// notifier on the GUI thread reads it and calls the given function there. Nothing else runs
// inside the handler.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class TSignalClose : public QObject {
    Q_OBJECT
public:
    // Installs the handlers (one instance at a time); onSignal runs on the GUI thread.
    explicit TSignalClose(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    // Puts the default handling back.
    ~TSignalClose() override;

private:
    static void handler(int signal);
    void readSignals();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
