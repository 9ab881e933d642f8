/*
 * Gives a window its shared behaviour from outside, mainly by filtering the window's events. The
 * first Show loads the settings and sets the restricted buttons, a Close saves the settings or is
 * put off while the busy count is above zero, and clicks or Enter on registered edits lead to the
 * number pad. The combo, the buttons and the callbacks must therefore be handed over before the
 * window is first shown. A close that was put off is made good by the last EndBusy.
 */
#include "shell/ui/TFeatureFrame.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"

// The window becomes the QObject parent, so this frame is deleted along with it. The window must
// not be null.
TFeatureFrame::TFeatureFrame(QWidget* window, std::string section)
    : QObject(window), window_(window), section_(std::move(section)) {
    window_->installEventFilter(this);
}

void TFeatureFrame::FillSpindles(QComboBox* box, FirstItem first, bool itemNumbers) {
    box->clear();
    if (first == FirstItem::Select) box->addItem("Select");
    if (first == FirstItem::All) box->addItem("ALL");
    for (int u = 1; u <= 32; ++u) {
        // With itemNumbers off, SpindleNumber has only the item's text to go by. The saved index
        // is a position, not a unit: index 3 is "03" when "ALL" stands first, but "04" without a
        // first item.
        if (itemNumbers)
            box->addItem(QString::asprintf("%2.2d", u), u);
        else
            box->addItem(QString::asprintf("%2.2d", u));
    }
}

int TFeatureFrame::SpindleNumber(const QComboBox* box) {
    if (!box) return 0;
    const int i = box->currentIndex();
    const QVariant data = i >= 0 ? box->itemData(i) : QVariant();
    return TDBase::ComboBoxNumber(i >= 0, data.isValid() ? intptr_t(data.toInt()) : 0,
                                  box->currentText().toStdString());
}

// The combo must already hold its items at the first showing, because Settings checks the stored
// index against the item count.
void TFeatureFrame::SetSpindleCombo(QComboBox* box, int defaultIndex, std::string key) {
    spindles_ = box;
    spindleDefault_ = defaultIndex;
    spindleKey_ = std::move(key);
}

void TFeatureFrame::Settings(int mode) {
    TFormPosition::Exchange(window_, section_, mode);
    IniFile ini(home::file("Forms.zin"));
    if (spindles_) {
        if (mode == 0) {
            const int i = ini.readInteger(section_, spindleKey_, spindleDefault_);
            spindles_->setCurrentIndex(i >= 0 && i < spindles_->count() ? i : -1);
        } else if (!SaveSpindleIndexWhen || SaveSpindleIndexWhen(spindles_->currentIndex())) {
            ini.writeInteger(section_, spindleKey_, spindles_->currentIndex());
        }
    }
    // Runs last, so on loading the window's own keys find the position and the combo already
    // restored.
    if (OwnSettings) OwnSettings(ini, mode);
}

void TFeatureFrame::SetRestrictedButtons(std::vector<QWidget*> buttons) {
    restricted_.clear();
    // Held as guarded pointers, so a button deleted before the first showing is skipped. Only
    // firstShow applies the list; one set later has no effect.
    for (QWidget* b : buttons) restricted_.emplace_back(b);
}

void TFeatureFrame::SetRanges(const FKEYRANGE* table, int count) {
    ranges_.assign(table, table + count);
}

void TFeatureFrame::AddNumberEdit(QLineEdit* edit) {
    edit->setReadOnly(true);
    edit->installEventFilter(this);
}

bool TFeatureFrame::NumberPad(QLineEdit* edit) {
    // An edit without a Tag property reads as 0 and takes the first entry. With five ranges, tags
    // 0 to 4 are accepted and others open no pad.
    const int tag = edit->property("Tag").toInt();
    if (tag < 0 || tag >= int(ranges_.size())) return false;
    // A copy, so what AdjustRange changes holds for this one entry and leaves the table as it was.
    FKEYRANGE range = ranges_[size_t(tag)];
    if (AdjustRange) AdjustRange(range, edit);
    const QString value = TAKeyN::Ask(window_, range, edit->text());
    if (value.isEmpty()) return false;
    edit->setText(value);
    return true;
}

bool TFeatureFrame::Confirm(int question, bool noDefault) {
    // Without a message object the answer counts as No, so Transmit sends nothing.
    return Msge && Msge->AskYesNo(question, noDefault) == TMsge::IDYES;
}

void TFeatureFrame::History(int unit, const char* action) const {
    if (DBase) DBase->AddOperationHistory(window_->windowTitle().toStdString(), unit, action);
}

void TFeatureFrame::Report(bool ok, int unit, const char* action) const {
    if (Msge) ok ? Msge->ShowInformation(8) : Msge->ShowWarning(6);
    History(unit, action);
}

bool TFeatureFrame::Transmit(int unit, const std::function<bool()>& op, int question,
                             bool noDefault, const char* action) {
    if (!Confirm(question, noDefault)) return false;
    Report(op(), unit, action);
    // True says only that the question was answered Yes and op ran; a failure of op shows in
    // Report's warning, not here.
    return true;
}

// The timer's timeouts are held back while the tick runs (a timed read processes events). A
// tick or a command meanwhile that stops the timer (auto receive "No") leaves it stopped; else
// the next tick comes a whole interval after this one's end.
void TFeatureFrame::Poll(QTimer* timer, const std::function<void()>& tick) {
    // Events processed inside the tick may delete the window and its timer, so the pointer is
    // tested before the timer is touched again.
    QPointer<QTimer> guard(timer);
    // The earlier state is kept and put back, so a nested Poll on the same timer does not release
    // the signals while the outer tick still runs.
    const bool blocked = timer->blockSignals(true);
    tick();
    if (!guard) return;
    guard->blockSignals(blocked);
    if (guard->isActive()) guard->start();
}

void TFeatureFrame::BeginBusy() {
    // Calls nest: only the outermost one makes the operation, and the matching last EndBusy drops
    // it.
    if (busy_++ == 0)
        operation_ = std::make_unique<TWindowLife::Operation>(window_, [this] {
            // StopBusy is looked up when the stop is asked for, so it may be set after BeginBusy.
            if (StopBusy) StopBusy();
        });
}

void TFeatureFrame::EndBusy() {
    if (busy_ > 0 && --busy_ == 0) operation_.reset();
    if (busy_ > 0) return;
    // TakePending stands first so that it is called even when closePending_ is already set.
    const bool asked = TWindowLife::TakePending(window_) || closePending_;
    closePending_ = false;
    // busy_ is 0 here, so the Close event passes the filter this time. Closing comes last, with no
    // member used after it.
    if (asked) Close();
}

void TFeatureFrame::Close() {
    TFormPosition::Close(window_);
}

void TFeatureFrame::ShowChild(QWidget* window) {
    if (!window) return;
    if (Main && !qobject_cast<QMdiSubWindow*>(window->parentWidget())) Main->AddChild(window);
    // Changing the window flag hides a widget in Qt, so show has to follow.
    if (!Main && !window->isWindow()) window->setWindowFlag(Qt::Window);
    // Asked after AddChild, so that a frame the window has just been given is the one raised.
    QWidget* frame = TFormPosition::Frame(window);
    frame->showNormal();
    window->show();
    frame->raise();
}

void TFeatureFrame::registerWindow(int tag, QWidget** global, std::function<QWidget*(TMain*)> make,
                                   std::function<bool()> before) {
    TMain::WindowEntry entry;
    entry.Pointer = global;
    entry.Create = [make](TMain* main) {
        QWidget* w = make(main);
        if (w) main->AddChild(w);
        return w;
    };
    TMain::RegisterWindow(tag, std::move(entry));
    if (before) TMain::RegisterBeforeOpen(tag, std::move(before));
}

void TFeatureFrame::firstShow() {
    // Set before loading, so a further Show event raised during Settings does not load a second
    // time.
    loaded_ = true;
    Settings(0);
    // Without a database object the restricted buttons stay hidden.
    const bool all = DBase && DBase->IsAllOperationsLevel();
    for (const auto& b : restricted_)
        if (b) b->setVisible(all);
}

bool TFeatureFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
            case QEvent::Show:
                if (!loaded_) firstShow();
                break;
            case QEvent::Close:
                if (busy_ > 0) {
                    // The event is swallowed and nothing is saved yet; EndBusy closes the window
                    // later, and that close saves.
                    closePending_ = true;
                    event->ignore();
                    return true;
                }
                // The filter runs before the window's own close handling, so the settings are
                // stored even if the window then refuses to close.
                Settings(1);
                break;
            case QEvent::KeyPress:
                if (escapeCloses_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                    Close();
                    return true;
                }
                break;
            default:
                break;
        }
        return false;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    // A click opens the pad only on an enabled edit; Return or Enter always does.
    if (!TWindowKit::IsPadRequest(event)) return false;
    if (event->type() == QEvent::MouseButtonRelease && !edit->isEnabled()) return false;
    NumberPad(edit);
    // The event is consumed whether or not the pad returned a value.
    return true;
}
