#include "shell/ui/TWindowLife.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "shell/ui/TAWait.h"
#include "shell/ui/TFormPosition.h"

namespace {

// True when w is root or lies inside it by parent widgets (dialogs and frames included).
bool within(const QWidget* w, const QWidget* root) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == root) return true;
    return false;
}

constexpr int kRetryMs = 50;

}  // namespace

TWindowLife::TWindowLife() = default;

TWindowLife& TWindowLife::instance() {
    static TWindowLife* life = new TWindowLife;  // lives as long as the program
    return *life;
}

void TWindowLife::Install() {
    TWindowLife& life = instance();
    if (life.installed_ || !qApp) return;
    life.installed_ = true;
    qApp->installEventFilter(&life);
}

TWindowLife::Operation::Operation(QWidget* window, std::function<void()> stop,
                                  bool refuseClose) {
    Install();
    TWindowLife& life = instance();
    id_ = life.nextId_++;
    life.ops_.push_back(Op{id_, window, std::move(stop), false, refuseClose});
    // While the program closes, a new operation is stopped once it runs (after its set-up:
    // the call is queued, and the link's hold-back lets queued calls through).
    if (life.closing_) {
        const int id = id_;
        QMetaObject::invokeMethod(&life, [id] { instance().stopOne(id); }, Qt::QueuedConnection);
    }
}

void TWindowLife::stopOne(int id) {
    auto it = std::find_if(ops_.begin(), ops_.end(), [id](const Op& o) { return o.id == id; });
    if (it == ops_.end() || it->stopAsked) return;
    it->stopAsked = true;
    const std::function<void()> stop = it->stop;
    if (stop)
        stop();
    else if (AWait)
        AWait->CancelFlag = true;
}

void TWindowLife::SetClosing(bool on) {
    instance().closing_ = on;
}

bool TWindowLife::Closing() {
    return instance().closing_;
}

TWindowLife::Operation::~Operation() {
    TWindowLife& life = instance();
    life.ops_.erase(std::remove_if(life.ops_.begin(), life.ops_.end(),
                                   [this](const Op& o) { return o.id == id_; }),
                    life.ops_.end());
    if (!life.pending_.empty()) life.schedule();
}

bool TWindowLife::Busy(const QWidget* window) {
    if (!window) return false;
    TWindowLife& life = instance();
    std::vector<const QWidget*> roots{window};
    // The windows owned by a root (through its frame) count as part of it, at any depth.
    for (size_t i = 0; i < roots.size() && roots.size() < 64; ++i) {
        for (const auto& [owner, owned] : life.owned_) {
            if (!owner || !owned || !within(owner, roots[i])) continue;
            const QWidget* frame = TFormPosition::Frame(owned.data());
            if (std::find(roots.begin(), roots.end(), frame) == roots.end())
                roots.push_back(frame);
        }
    }
    for (const QWidget* root : roots) {
        for (const Op& o : life.ops_)
            if (o.window && within(o.window, root)) return true;
        // A wait dialog of an operation that does not name itself.
        if (AWait && AWait->parentWidget() && within(AWait->parentWidget(), root)) return true;
    }
    return false;
}

bool TWindowLife::AnyBusy() {
    TWindowLife& life = instance();
    for (const Op& o : life.ops_)
        if (o.window) return true;
    return AWait != nullptr;
}

void TWindowLife::Own(QWidget* owner, QWidget* window) {
    if (!owner || !window) return;
    TWindowLife& life = instance();
    life.owned_.erase(std::remove_if(life.owned_.begin(), life.owned_.end(),
                                     [](const auto& p) { return !p.first || !p.second; }),
                      life.owned_.end());
    for (const auto& p : life.owned_)
        if (p.first == owner && p.second == window) return;
    life.owned_.emplace_back(owner, window);
    // The owner's end closes the window through its frame (its own close handling runs).
    QPointer<QWidget> guard(window);
    QObject::connect(owner, &QObject::destroyed, window, [guard] {
        if (guard) TFormPosition::Close(guard);
    });
}

void TWindowLife::Stop(const QWidget* window) {
    TWindowLife& life = instance();
    bool any = false;
    // Copied: a stop may end an operation at once.
    const std::vector<Op> ops = life.ops_;
    for (const Op& o : ops) {
        if (!o.window || (window && !Busy(window))) continue;
        if (window) {
            // Only the operations of this window and of the windows it owns.
            bool mine = within(o.window, window);
            for (const auto& [owner, owned] : life.owned_)
                if (owner && owned && within(owner, window) &&
                    within(o.window, TFormPosition::Frame(owned.data())))
                    mine = true;
            if (!mine) continue;
        }
        any = true;
        auto it = std::find_if(life.ops_.begin(), life.ops_.end(),
                               [&o](const Op& x) { return x.id == o.id; });
        if (it == life.ops_.end() || it->stopAsked) continue;
        it->stopAsked = true;
        if (o.stop)
            o.stop();
        else if (AWait)
            AWait->CancelFlag = true;
    }
    if (!any && AWait && (!window || within(AWait->parentWidget(), window)))
        AWait->CancelFlag = true;
}

bool TWindowLife::Close(QWidget* window) {
    if (!window) return true;
    Install();
    QWidget* frame = TFormPosition::Frame(window);
    if (Busy(frame)) {
        PutOff(frame, true);
        return false;
    }
    return frame->close();
}

bool TWindowLife::Replace(QWidget* window, std::function<void()> then) {
    Install();
    if (!window) {
        if (then) then();
        return true;
    }
    QPointer<QWidget> frame = TFormPosition::Frame(window);
    if (Busy(frame)) {
        TWindowLife& life = instance();
        life.pending_.push_back(Pending{frame, std::move(then), true});
        Stop(frame);
        life.schedule();
        return false;
    }
    if (!frame->close()) return false;
    delete frame.data();
    if (then) then();
    return true;
}

bool TWindowLife::refuses(const QWidget* window) {
    if (!window || qobject_cast<const QMainWindow*>(window)) return false;
    for (const Op& o : instance().ops_)
        if (o.window && o.refuseClose && within(o.window, window)) return true;
    return false;
}

void TWindowLife::PutOff(QWidget* window, bool stop) {
    if (!window) return;
    Install();
    // A window whose own rule refuses the close while its operation runs stays as it is.
    if (refuses(window)) return;
    TWindowLife& life = instance();
    const bool known = std::any_of(life.pending_.begin(), life.pending_.end(), [window](const Pending& p) {
        return p.frame == window && !p.replace;
    });
    if (!known) life.pending_.push_back(Pending{window, {}, false});
    if (stop) Stop(window);
    life.schedule();
}

int TWindowLife::PendingCount() {
    TWindowLife& life = instance();
    return int(std::count_if(life.pending_.begin(), life.pending_.end(),
                             [](const Pending& p) { return !p.frame.isNull(); }));
}

bool TWindowLife::ClosePending(const QWidget* window) {
    if (!window) return false;
    const QWidget* frame = TFormPosition::Frame(const_cast<QWidget*>(window));
    for (const Pending& p : instance().pending_)
        if (p.frame && (p.frame == window || p.frame == frame)) return true;
    return false;
}

bool TWindowLife::TakePending(const QWidget* window) {
    if (!window) return false;
    TWindowLife& life = instance();
    const QWidget* frame = TFormPosition::Frame(const_cast<QWidget*>(window));
    const auto end = std::remove_if(life.pending_.begin(), life.pending_.end(), [&](const Pending& p) {
        return !p.replace && p.frame && (p.frame == window || p.frame == frame);
    });
    const bool taken = end != life.pending_.end();
    life.pending_.erase(end, life.pending_.end());
    return taken;
}

void TWindowLife::schedule() {
    if (retryQueued_ || !qApp) return;
    retryQueued_ = true;
    QTimer::singleShot(kRetryMs, this, &TWindowLife::retry);
}

// The closes put off are made once their windows are free and no modal box is open (a box
// shown by the operation's code after its end may still return into the window).
void TWindowLife::retry() {
    retryQueued_ = false;
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [](const Pending& p) { return p.frame.isNull(); }),
                   pending_.end());
    if (pending_.empty()) return;
    if (QApplication::activeModalWidget()) {
        schedule();
        return;
    }
    std::vector<Pending> ready;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (Busy(it->frame)) {
            ++it;
        } else {
            ready.push_back(std::move(*it));
            it = pending_.erase(it);
        }
    }
    for (Pending& p : ready) {
        if (!p.frame) continue;
        if (!p.replace) {
            p.frame->close();
            continue;
        }
        QPointer<QWidget> frame = p.frame;
        if (!frame->close()) continue;
        delete frame.data();
        if (p.then) p.then();
    }
    if (!pending_.empty()) schedule();
}

bool TWindowLife::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // The wait dialog keeps its own rule (only its operation closes it); the main window
    // applies this rule in its own close handling (with a note in its status bar).
    if (qobject_cast<TAWait*>(w) || qobject_cast<QMainWindow*>(w)) return false;
    if (!Busy(w)) return false;
    event->ignore();
    PutOff(w, true);
    return true;
}
