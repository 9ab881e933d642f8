/*
 * Turns a signal into an ordinary call from the event loop. The handler can interrupt code at any
 * point, so it only passes a byte through the pipe, and readSignals picks it up later. The pipe is
 * shared by the whole process, and its read end also marks that an instance is active.
 */
#include "shell/ui/TSignalClose.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

int pipeFds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

void TSignalClose::handler(int signal) {
    // Only async-signal-safe calls here.
    const int saved = errno;
    const unsigned char s = static_cast<unsigned char>(signal);
    if (pipeFds[1] >= 0) (void)!::write(pipeFds[1], &s, 1);
    errno = saved;
}

TSignalClose::TSignalClose(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // A second instance or a failed pipe leaves notifier_ null, and the destructor then changes
    // nothing. Non-blocking ends keep a full pipe from stalling the handler and let readSignals
    // stop once the pipe is empty.
    if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSignalClose::readSignals);
    struct sigaction sa {};
    sa.sa_handler = &TSignalClose::handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals) ::sigaction(s, &sa, nullptr);
}

TSignalClose::~TSignalClose() {
    if (!notifier_) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    // The default action returns before the pipe is closed, so later signals no longer reach the
    // handler.
    for (int s : kSignals) ::sigaction(s, &sa, nullptr);
    delete notifier_;
    notifier_ = nullptr;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TSignalClose::readSignals() {
    unsigned char s[16];
    ssize_t n;
    while ((n = ::read(pipeFds[0], s, sizeof s)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (onSignal_) onSignal_(s[i]);
}
