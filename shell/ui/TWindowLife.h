// The one rule for the lifetime of every window: a window that owns a running operation is
// never deleted under it.
//
// - An operation (a loop over units, a transfer under the wait dialog, a long file job) is an
//   Operation object on the stack of the code that runs it, naming the window that owns it and
//   how to ask it to stop (its own Cancel road; without one the wait dialog's Cancel).
// - A window is busy while it, a widget inside it, a dialog it parents or a window it owns
//   (Own) runs an operation.
// - A close of a busy window (its close box, its Close button, its owner's close, "All close",
//   the main window's close, a signal) is put off: the operation is asked to stop and the close
//   is made again once no operation of the window runs and no modal box is open. Replacing a
//   window (Replace) waits the same way.
// - A window opened by another (Own) closes with it; closes and replacements go through the
//   window's frame, so that its own close handling runs once.
//
// Every close event of the program passes this rule (an application event filter installed
// with the first use), so windows need no code of their own for it.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

class TWindowLife : public QObject {
    Q_OBJECT
public:
    // An operation of window from construction to destruction. stop asks it to stop (called at
    // most once per request); without one the open wait dialog's Cancel is pressed. With
    // refuseClose a close of the window itself (its close box, its button, "All close") is
    // refused while it runs, as that window's own rule says, rather than put off; the program's
    // close still stops it and waits.
    class Operation {
    public:
        explicit Operation(QWidget* window, std::function<void()> stop = {},
                           bool refuseClose = false);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        int id_;
    };

    // True while window (or anything inside it, a dialog it parents, a window it owns) runs an
    // operation.
    static bool Busy(const QWidget* window);
    // True while any operation runs.
    static bool AnyBusy();
    // window closes with owner, and owner is busy while window is.
    static void Own(QWidget* owner, QWidget* window);
    // Asks every operation of window (nullptr: every operation) to stop.
    static void Stop(const QWidget* window = nullptr);

    // Closes window through its frame now when it is not busy (true when it closed), else puts
    // the close off as the rule says (false).
    static bool Close(QWidget* window);
    // Closes window through its frame and frees it at once, then runs then; a busy window is
    // asked to stop first and all this happens when its operation has ended. A window that
    // refuses to close stays and then does not run. True when it was done now.
    static bool Replace(QWidget* window, std::function<void()> then);
    // Puts a close of window off until it is no longer busy (the close filter and the link's
    // event hold-back use it); with stop its operations are asked to stop.
    static void PutOff(QWidget* window, bool stop = true);
    // The program is closing (the main window's close or a signal is put off): every
    // operation that starts from now on is asked to stop as soon as it runs.
    // (Cleared when the main window is gone.)
    static void SetClosing(bool on = true);
    static bool Closing();
    // Closes put off and not yet made.
    static int PendingCount();
    // True when a close of window (or of its frame) is put off.
    static bool ClosePending(const QWidget* window);
    // Takes the put-off close of window (or of its frame) for the caller to make now; true
    // when there was one. A replacement is not taken.
    static bool TakePending(const QWidget* window);

    // Installs the close filter (done by the first operation or close as well).
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWindowLife();
    static TWindowLife& instance();
    void retry();
    void schedule();

    struct Op {
        int id;
        QPointer<QWidget> window;
        std::function<void()> stop;
        bool stopAsked = false;
        bool refuseClose = false;
    };
    // True when a close of window is refused (not put off) by one of its operations.
    static bool refuses(const QWidget* window);
    struct Pending {
        QPointer<QWidget> frame;
        std::function<void()> then;  // a replacement's next step (the frame is freed first)
        bool replace = false;
    };
    std::vector<Op> ops_;
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> owned_;  // owner, window
    std::vector<Pending> pending_;
    int nextId_ = 1;
    bool installed_ = false;
    bool retryQueued_ = false;
    bool closing_ = false;
    void stopOne(int id);
};
