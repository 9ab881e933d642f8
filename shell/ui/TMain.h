// The main window (form Main): MDI parent with the menu tree, tool bar, seven-panel status bar
// and three timers. Owns the program's service objects from creation to destruction and
// dispatches every command by the sender's Tag.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/UnitStatus.h"
#include "link/ZEVWAVE.h"
#include "shell/ToolBarTable.h"

namespace Ui {
class TMain;
}
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;
class TJournal;
class TResultStore;
class TLinkUiWindow;

class TMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* Version = "1.02.29";
    static constexpr int CollectTag = 6011;

    // A feature window the dispatch can open: its global pointer and how to construct it.
    struct WindowEntry {
        QWidget** Pointer = nullptr;
        std::function<QWidget*(TMain*)> Create;
    };
    // Called by the result pump for every stored result, then once after each tick's batch.
    struct ResultView {
        std::function<void(const ZEVWAVE&)> OnResult;
        std::function<void()> OnBatchEnd;
    };

    // A factory that shows its window itself (a modal dialog made anew each time) returns
    // nullptr. Tag 30100 registers the program window made by Program > Program > New.
    // Feature windows and result views are registered before the main window is created (the
    // program's entry knows every window library); commands without one stay disabled.
    static void RegisterWindow(int tag, WindowEntry entry);
    static void RegisterResultView(ResultView view);
    // A service object of a feature library (made after Language and before DBModule, deleted
    // after DBModule), so that the shell does not depend on the feature's folder.
    struct Service {
        QString Name;
        std::function<void()> Create;
        std::function<void()> Destroy;
    };
    static void RegisterService(Service service);
    // Runs before the window of the tag is looked for at every command (closes a window of
    // another kind that holds the same global pointer, e.g. the tool window's backup view).
    // False puts the command off: the hook itself opens the window later (when the window it
    // replaces has ended its operation).
    static void RegisterBeforeOpen(int tag, std::function<bool()> before);
    // Opens (or shows) the window of the tag as its menu command does.
    void OpenWindow(int tag) { openWindow(tag); }
    static void ClearRegistrations();
    // The Tags of the registered windows, ascending.
    static std::vector<int> RegisteredTags();

    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // Commands by Tag (menu items, tool buttons, popup items).
    void MenuItemClick(QObject* sender);
    // True when the motor-operation window of the tag (3020, 3050, 4020) is not open and one
    // of the other two is.
    bool IsMotorWindowOpen(int tag) const;
    static void NumberProgramWindow(QWidget* window, int n);
    // The open program windows (classes TCProg and TCProgL) in child order.
    QList<QWidget*> ProgramWindows() const;
    QMenu* PopupMenu() const { return popup_; }
    void FormSettings(int mode);
    void BuildToolBar();
    void ToolBarSnapshot(ToolBarTable& table) const;
    void LoadMenuIcons();
    QAction* FindMenuItem(const QString& caption, QMenu* parent) const;
    // The first command (menu item without a submenu) with the tag; nullptr when none.
    QAction* ActionByTag(int tag) const;
    QToolButton* CollectButton() const { return collectButton_; }
    bool Collecting() const;
    // "Ostelin  Ver..." without the caption string of the start display.
    QString BaseCaption() const { return baseCaption_; }
    // Applies a change to settings the receive threads read (receive settings, communication
    // table, ports, network address, a loaded bundle). While collecting, the four threads are
    // stopped first (each waits for its running poll), so no poll sees a half-made change.
    // Then change() runs; with reopenSockets the channel sockets are closed and opened again
    // (warning 11 when one fails to open); with sync, and only while collecting, every enabled
    // unit's ring read indices move next to its write indices; last the four threads are
    // prepared again, active only while collecting. False when a socket failed to reopen.
    bool RestartCollection(const std::function<void()>& change, bool reopenSockets, bool sync);
    // Called with "stop", "change", "close", "open", "sync" and "prepare" as the restart helper
    // reaches each step (for tests).
    static std::function<void(const char*)> RestartOrderHook;

    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    // One Timer3 tick at the given local time (Timer3Timer passes the time now).
    void Timer3Tick(double now);
    // How often the daily data folder maintenance has run.
    int MaintenanceRuns = 0;
    void ShowLanAddress();
    QString ResultDatabaseName(const ZEVNUME& result, double time) const;

    // The setting-file bundle (extension zss): mode 1 writes it, mode 0 reads it; true on
    // success. Reading refuses while a wave window is open (its settings would be overwritten
    // when it closes).
    bool SettingFile(const QString& fileName, int mode);
    // True while a wave window (monitor, viewer or multi-spindle monitor) is open.
    bool WaveWindowOpen() const;
    // File > Data conversion: older data files into a result database file.
    void ConvertDataFiles();
    // The main menu bar (the tool bar editor lists its commands).
    QMenuBar* MainMenuBar() const;

    QMdiArea* ClientArea() const { return mdi_; }
    QString PanelText(int panel) const;
    // The status bar's copy of a unit's state (unit 1 to 32), refreshed from the threads.
    UnitStatus& StatusCopy(int unit) { return unitStatus_[size_t((unit - 1) & 31)]; }
    QString StoreErrorText() const;
    // The result storing (queue to database and CSV files) and its journal.
    TResultStore* Store() const { return store_.get(); }
    TJournal* ResultJournal() const { return journal_.get(); }
    // The note on units that did not answer when collection was switched on ("" when none).
    QString CollectNoteText() const;
    QTimer* Timer(int n) const;
    // A signal asked the program to end (SIGTERM, SIGINT, SIGHUP): closes as File > Exit does.
    // Open modal boxes are answered Cancel or No (nested ones one after the other), running
    // operations are asked to stop (a unit being restored or programmed is finished first), and
    // the close follows when they have ended; the event loop then ends with status 0. A second
    // signal while this runs ends the program at once after the result store has been flushed.
    void CloseOnSignal(int signal);
    bool CloseRequested() const { return closeRequested_; }
    // Shows a window in the MDI area (created by the caller) as a child of the main window.
    QMdiSubWindow* AddChild(QWidget* window);
    // Sizes a child's frame to hold a window of size design, within the client area.
    void FitChildFrame(QMdiSubWindow* sub, QSize design);
    // A name unique among the children: base, base_1, base_2, ...
    QString UniqueChildName(const QString& base) const;

    // The order in which the service objects were created and deleted ("+Utils", "-DBase").
    static QStringList ServiceLog;

    // Budget of one result pump tick in ms: results left over wait for the next tick.
    int PumpBudgetMs = 150;
    // The pause before the next tick while results are still waiting after one.
    static constexpr int BacklogIntervalMs = 20;
    // The pause between a result's arrival and the tick that stores it, when the timer would
    // otherwise wait longer: results that arrive together (the spindles of one cycle) are stored
    // in one tick.
    static constexpr int ArrivalDelayMs = 10;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void FormIdle();
    void FormDestroy();
    void collect(QObject* sender);
    void markCollecting();
    std::function<bool(int)> resumeRule();
    void notePassedOver(const std::vector<std::pair<int, int>>& passed);
    void settingFileCommand(int tag);
    void openToolBarEditor();
    bool prepareUnits(QStringList& silent);
    void setCollectNote(const QString& text);
    void reportSettingProblems();
    void fitToScreen();
    void allClose();
    void programPopup();
    void programPopupItem(QObject* sender);
    void openWindow(int tag);
    // Stores what the queue (and the journal's left-overs) hold, within the budget, and shows
    // how storing goes.
    int pumpResults(int budgetMs);
    void wakePump();
    void showStoreStatus();
    void drainQueue();
    // One step of the close a signal asked for (answers a modal box, asks operations to stop,
    // closes once nothing runs).
    void signalCloseStep();
    // The second signal: results stored, then the process ends.
    [[noreturn]] void endAtOnce();
    void setPanel(int panel, const QString& text);
    void setStoreError(const QString& text);
    void updateCommandStates();
    void buildStatusBar();

    std::unique_ptr<Ui::TMain> ui;
    // The link's window side, installed from creation to destruction.
    std::unique_ptr<TLinkUiWindow> linkUi_;
    QMdiArea* mdi_ = nullptr;
    QTimer timer1_, timer2_, timer3_;
    int pumpInterval_ = 400;                // Forms.zin [Main] Timer2Interval
    bool programStop_ = false;  // collection switched off by the program, not the user
    QString passedOver_;        // results passed over by the last preparation of the units
    std::atomic<bool> wakePending_{false};  // a wakePump call is posted and not yet run
    QList<QLabel*> panels_;
    QLabel* storeError_ = nullptr;
    QLabel* collectNote_ = nullptr;
    QMenu* popup_ = nullptr;
    QToolButton* collectButton_ = nullptr;
    // The commands found by ActionByTag: the timers and the pump ask for the collect command
    // many times a second, and a search walks every window.
    mutable std::map<int, QPointer<QAction>> actionByTag_;
    QList<QIcon> imageList_;
    std::unique_ptr<ZEVWAVE> current_;
    std::unique_ptr<TJournal> journal_;
    std::unique_ptr<TResultStore> store_;
    QString storeNotice_;  // a notice (file set aside, results replayed) kept until an error
    std::array<UnitStatus, 32> unitStatus_{};
    bool startCollect_ = false, startNumerical_ = false, startWave_ = false,
         startMultiWave_ = false, startWorkMonitor_ = false;
    QString captionString_;
    QString baseCaption_;
    bool shownOnce_ = false;
    // Start checks of the home folder (before the services are made).
    std::vector<std::string> setAside_;
    std::vector<std::string> startProblems_;  // settings of the main window's own
    bool homeWritable_ = true;
    bool destroyed_ = false;
    bool closeRequested_ = false;
    QTimer signalClose_;
    // Timer1 state.
    int rrIndex_ = -1;
    int lastAppCode_ = 0;
    int lastDriverCode_ = 0;
    // Timer3 state.
    bool midnightDone_ = false;

    static std::map<int, WindowEntry>& windows();
    static std::map<int, std::function<bool()>>& beforeOpen();
    static std::vector<ResultView>& resultViews();
    static std::vector<Service>& services();
};

extern TMain* Main;
