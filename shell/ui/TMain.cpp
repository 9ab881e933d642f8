#include "shell/ui/TMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "link/TDataManager.h"
#include "link/TReceiveThread.h"
#include "link/TWinComms.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "platform/ResultDbFile.h"
#include "results/TDBModule.h"
#include "results/TFileManage.h"
#include "results/TResultStore.h"
#include "shell/TDBase.h"
#include "shell/TJournal.h"
#include "shell/TSettingsCheck.h"
#include "shell/TUtils.h"
#include "shell/ui/ElidedLabel.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TLinkUiWindow.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TShippedFiles.h"
#include "shell/ui/TToolTableDialog.h"
#include "shell/ui/TWindowLife.h"
#include "ui_TMain.h"

TMain* Main = nullptr;
QStringList TMain::ServiceLog;
std::function<void(const char*)> TMain::RestartOrderHook;

namespace {

constexpr int kPanelCount = 7;
constexpr int kPanelWidths[kPanelCount] = {120, 90, 30, 100, 190, 250, 40};
constexpr bool kPanelCentred[kPanelCount] = {true, true, true, true, false, false, true};

const char* const kStateTexts[9] = {"",        "Error",   "Initial",
                                    "Alarm",   "Origin",  "Action",
                                    "Battery", "Standby", "Version difference"};

// Commands the main window carries out itself.
bool isDirectCommand(int tag) {
    switch (tag) {
        case 1040:
        case 1051:
        case 1052:
        case 1060:
        case 4030:
        case 6011:
        case 7020:
        case 7010:
        case 7030:
        case 7040:
        case 7050:
        case 9010:
            return true;
        default:
            return false;
    }
}

int tagOf(const QObject* o) {
    return o ? o->property("Tag").toInt() : 0;
}

IniFile formsIni() {
    return IniFile(home::file("Forms.zin"));
}

std::string str(const QString& s) {
    return s.toStdString();
}

// Every leaf action below a menu, depth first in menu order.
void leafActions(QMenu* menu, QList<QAction*>& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (QMenu* sub = a->menu())
            leafActions(sub, out);
        else
            out << a;
    }
}

}  // namespace

std::map<int, TMain::WindowEntry>& TMain::windows() {
    static std::map<int, WindowEntry> w;
    return w;
}

std::vector<TMain::ResultView>& TMain::resultViews() {
    static std::vector<ResultView> v;
    return v;
}

std::map<int, std::function<bool()>>& TMain::beforeOpen() {
    static std::map<int, std::function<bool()>> m;
    return m;
}

void TMain::RegisterBeforeOpen(int tag, std::function<bool()> before) {
    beforeOpen()[tag] = std::move(before);
}

void TMain::RegisterWindow(int tag, WindowEntry entry) {
    windows()[tag] = std::move(entry);
}
void TMain::RegisterResultView(ResultView view) {
    resultViews().push_back(std::move(view));
}
void TMain::RegisterService(Service service) {
    services().push_back(std::move(service));
}
std::vector<int> TMain::RegisteredTags() {
    std::vector<int> tags;
    for (const auto& [tag, entry] : windows()) tags.push_back(tag);
    return tags;
}
void TMain::ClearRegistrations() {
    windows().clear();
    beforeOpen().clear();
    resultViews().clear();
    services().clear();
}

std::vector<TMain::Service>& TMain::services() {
    static std::vector<Service> s;
    return s;
}

TMain::TMain(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::TMain), current_(std::make_unique<ZEVWAVE>()) {
    ui->setupUi(this);
    Main = this;
    mdi_ = ui->ClientArea;
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    buildStatusBar();
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu");
    ui->ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    for (QAction* a : findChildren<QAction*>()) {
        if (tagOf(a) == 0) continue;
        connect(a, &QAction::triggered, this, [this, a] { MenuItemClick(a); });
    }

    timer1_.setInterval(1000);
    timer2_.setInterval(400);
    timer3_.setInterval(10000);
    connect(&timer1_, &QTimer::timeout, this, &TMain::Timer1Timer);
    connect(&timer2_, &QTimer::timeout, this, &TMain::Timer2Timer);
    connect(&timer3_, &QTimer::timeout, this, &TMain::Timer3Timer);

    // Every close of a window from here on passes the window lifetime rule.
    TWindowLife::Install();
    FormCreate();
    // No result database is replaced or deleted while it is the day's file being collected
    // into, or a file a window walks.
    resultdb::SetInUseCheck(
        [this](const std::string& path) { return TFileManage::InUse(path, Collecting()); });
    timer1_.start();
}

TMain::~TMain() {
    FormDestroy();
    if (Main == this) Main = nullptr;
}

void TMain::buildStatusBar() {
    QStatusBar* bar = ui->StatusBar;
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < kPanelCount; ++i) {
        auto* l = new ElidedLabel(bar, kPanelWidths[i]);
        l->setObjectName(QString("StatusPanel%1").arg(i));
        l->setProperty("panelIndex", i);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        if (i < kPanelCount - 1) l->setMaximumWidth(qMax(kPanelWidths[i], 2 * kPanelWidths[i]));
        l->setAlignment(kPanelCentred[i] ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        bar->addPermanentWidget(l, i == 5 ? 1 : 0);
        panels_ << l;
    }
    storeError_ = new ElidedLabel(bar);
    storeError_->setObjectName("StoreError");
    storeError_->setStyleSheet("color: #b00000; font-weight: bold");
    storeError_->setVisible(false);
    bar->addWidget(storeError_, 1);
    collectNote_ = new ElidedLabel(bar);
    collectNote_->setObjectName("CollectNote");
    collectNote_->setVisible(false);
    bar->addWidget(collectNote_, 1);
}

void TMain::setPanel(int panel, const QString& text) {
    if (panel >= 0 && panel < panels_.size()) {
        // A text cut to fit its panel shows whole as the panel's tool tip.
        panels_[panel]->setText(text);
        panels_[panel]->setToolTip(text);
    }
}

QString TMain::PanelText(int panel) const {
    return panel >= 0 && panel < panels_.size() ? panels_[panel]->text() : QString();
}

QString TMain::StoreErrorText() const {
    return storeError_->text();
}

QString TMain::CollectNoteText() const {
    return collectNote_->text();
}

void TMain::setCollectNote(const QString& text) {
    collectNote_->setText(text);
    collectNote_->setToolTip(text);
    collectNote_->setVisible(!text.isEmpty());
}

void TMain::setStoreError(const QString& text) {
    storeError_->setText(text);
    storeError_->setToolTip(text);
    storeError_->setVisible(!text.isEmpty());
}

QTimer* TMain::Timer(int n) const {
    auto* self = const_cast<TMain*>(this);
    return n == 1 ? &self->timer1_ : n == 2 ? &self->timer2_ : n == 3 ? &self->timer3_ : nullptr;
}

QAction* TMain::ActionByTag(int tag) const {
    // The commands come with the main window and live as long as it: one found stays the
    // first of its tag. It is looked for again once it is gone or no longer fits.
    const auto known = actionByTag_.find(tag);
    if (known != actionByTag_.end() && known->second && tagOf(known->second) == tag &&
        !known->second->menu())
        return known->second;
    for (QAction* a : findChildren<QAction*>()) {
        if (tagOf(a) == tag && !a->menu()) {
            actionByTag_[tag] = a;
            return a;
        }
    }
    return nullptr;
}

bool TMain::Collecting() const {
    QAction* a = ActionByTag(CollectTag);
    return a && a->isChecked();
}

// ---- start-up -------------------------------------------------------------------------------

void TMain::FormSettings(int mode) {
    IniFile ini = formsIni();
    const std::string s = "Main";
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect work = screen ? screen->availableGeometry() : full;
    const int dw = full.width() - work.width(), dh = full.height() - work.height();
    QAction* debugMenu = ui->MainMenu8->menuAction();
    QAction* easy = ActionByTag(3030);
    QAction* toolbar = ActionByTag(7040);
    QAction* statusbar = ActionByTag(7050);
    if (mode == 0) {
        // Never larger than the screen's work area (the frame is fitted once shown).
        const int w = qBound(200, ini.readInteger(s, "FormWidth", 1024 - dw), work.width());
        const int h = qBound(150, ini.readInteger(s, "FormHeight", 768 - dh), work.height());
        const int top = ini.readInteger(s, "FormTop", (full.height() - h - dh) / 2);
        const int left = ini.readInteger(s, "FormLeft", (full.width() - w - dw) / 2);
        resize(w, h);
        move(left, top);
        if (ini.readInteger(s, "WindowState", 0) != 0) setWindowState(Qt::WindowMaximized);
        easy->setVisible(ini.readBool(s, "ShowEasyProgram", true));
        toolbar->setChecked(ini.readBool(s, "Toolbar", true));
        statusbar->setChecked(ini.readBool(s, "Statusbar", true));
        debugMenu->setVisible(ini.readBool(s, "MainMenu_Debug", false));
        const int interval = ini.readInteger(s, "Timer2Interval", 400);
        if (interval < 1 || interval > 60000) {
            startProblems_.push_back(
                "Forms.zin [Main] Timer2Interval=" + ini.readString(s, "Timer2Interval", "") +
                ": not a whole number from 1 to 60000; 400 is used");
        }
        pumpInterval_ = interval < 1 || interval > 60000 ? 400 : interval;
        timer2_.setInterval(pumpInterval_);
        const std::string sd = "StartDisplay";
        startCollect_ = ini.readBool(sd, "Collect", false);
        startNumerical_ = ini.readBool(sd, "Numerical", false);
        startWave_ = ini.readBool(sd, "Wave", false);
        startMultiWave_ = ini.readBool(sd, "MultiWave", false);
        startWorkMonitor_ = ini.readBool(sd, "WorkMonitor", false);
        captionString_ = QString::fromStdString(ini.readString(sd, "CaptionString", ""));
    } else {
        const Qt::WindowStates st = windowState();
        if (!(st & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
            ini.writeInteger(s, "FormTop", pos().y());
            ini.writeInteger(s, "FormLeft", pos().x());
            ini.writeInteger(s, "FormWidth", width());
            ini.writeInteger(s, "FormHeight", height());
            ini.writeInteger(s, "WindowState", 0);
        } else {
            ini.writeInteger(s, "WindowState", 1);
        }
        ini.writeBool(s, "ShowEasyProgram", easy->isVisible());
        ini.writeBool(s, "Toolbar", toolbar->isChecked());
        ini.writeBool(s, "Statusbar", statusbar->isChecked());
        ini.writeBool(s, "MainMenu_Debug", debugMenu->isVisible());
        ini.writeInteger(s, "Timer2Interval", pumpInterval_);
    }
}

void TMain::FormCreate() {
    ServiceLog.clear();
    // Settings files that are not text are set aside before anything reads or extends them.
    setAside_.clear();
    startProblems_.clear();
    TSettingsCheck::AtStart(home::dir(), setAside_, homeWritable_);
    // Damaged text tables are set aside and named; the shipped English ones go into the home
    // folder when they are missing there.
    const QStringList damagedTables = TShippedFiles::CheckTables(startProblems_);
    TShippedFiles::InstallMissing();
    FormSettings(0);
    Utils = new TUtils;
    ServiceLog << "+Utils";
    DBase = new TDBase;
    ServiceLog << "+DBase";
    TToolTableDialog::Install();
    WinComms = new TWinComms;
    ServiceLog << "+WinComms";
    {
        // The group index is added to the third octet of every unit's address.
        int ip1, ip2, ip3;
        TWinComms::ReadLanAddress(ip1, ip2, ip3, nullptr);
        if (DBase->GroupIndex < 0 || ip3 + DBase->GroupIndex > 254) {
            startProblems_.push_back(
                "Ostelin.zin [Communication] GroupIndex=" + std::to_string(DBase->GroupIndex) +
                ": the units' third address octet would leave 0 to 254; 0 "
                "is used");
            DBase->GroupIndex = 0;
        }
    }
    // A damaged table that stayed in place is not read: the shipped one is.
    auto tableFile = [&](const char* name) {
        return damagedTables.contains(name)
                   ? std::filesystem::path(TShippedFiles::ShippedPath(name).toStdString())
                   : home::file(name);
    };
    Msge = new TMsge(tableFile("Message.zls"));
    ServiceLog << "+Msge";
    // Every long link operation from here on shows its wait dialog and numbered messages.
    linkUi_ = std::make_unique<TLinkUiWindow>();
    SetLinkUi(linkUi_.get());
    Language = new TLanguage(tableFile("Language.zls"));
    ServiceLog << "+Language";
    for (const Service& sv : services()) {
        if (sv.Create) sv.Create();
        ServiceLog << "+" + sv.Name;
    }
    DBModule = new TDBModule;
    ServiceLog << "+DBModule";
    for (int i = 0; i < 4; ++i) ReceiveThread[i] = new TReceiveThread(i, this);
    ServiceLog << "+ReceiveThread";
    LoadMenuIcons();
    Language->Translate(this);
    BuildToolBar();
    unitStatus_.fill(UnitStatus{});
    DataManager = new TDataManager;
    DataManager->LoadFactorTable();
    ServiceLog << "+DataManager";
    // The journal: results are on disk before a unit lets go of them. Without it (the home
    // folder cannot take it) collection works as before, results waiting only in memory.
    journal_ = std::make_unique<TJournal>();
    if (journal_->Open(home::file(TJournal::FileName))) {
        DataManager->SetJournal(journal_.get());
        // Receive threads hand results to the journal's group commit and go on polling.
        DataManager->SetDeferredJournal(true);
        if (!journal_->Healed().empty()) {
            const QString text = Msge->Text(309).arg(
                QString::fromStdString(journal_->File().string()),
                QString::fromStdString(journal_->Healed()),
                QString::fromStdString(journal_->HealedAs()));
            storeNotice_ = text;
            startProblems_.push_back(text.toStdString());
        }
    } else {
        storeNotice_ = Msge->Text(185).arg(QString::fromStdString(journal_->File().string()),
                                           QString::fromStdString(journal_->Error()));
        startProblems_.push_back(storeNotice_.toStdString());
    }
    store_ = std::make_unique<TResultStore>(*DBModule, *DBase,
                                            DataManager->Journal() ? journal_.get() : nullptr);
    // A result arriving while the pump waits out its full interval brings the next tick forward
    // (wakePump); one wake at a time is posted to this thread.
    DataManager->SetArrivalHook([this] {
        if (!wakePending_.exchange(true))
            QMetaObject::invokeMethod(this, &TMain::wakePump, Qt::QueuedConnection);
    });
    store_->OnStored = [this](const ZEVWAVE& r) {
        DBase->StoreNumerical(r.Nume);
        if (r.sampleCount() > 1) DBase->StoreWave(r);
        if (!destroyed_)
            for (const ResultView& v : resultViews())
                if (v.OnResult) v.OnResult(r);
    };
    // Results of a run that ended before storing them are stored first, before collection.
    if (const int replayed = store_->Replay(); replayed > 0) {
        pumpResults(60000);
        storeNotice_ = Msge->Text(189).arg(replayed);
    }
    showStoreStatus();
    updateCommandStates();
}

void TMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (shownOnce_) return;
    shownOnce_ = true;
    FormShow();
    // The first idle moment after the window is shown.
    QTimer::singleShot(0, this, &TMain::FormIdle);
}

// The whole window, frame included, inside the screen's work area: a size or place from the
// settings (or the 1024 x 768 default on a panel of that size) that would put the status bar
// or the close box out of reach is cut down and moved in.
void TMain::fitToScreen() {
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect work = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const int extraW = frame.width() - width(), extraH = frame.height() - height();
    const int w = qMin(width(), work.width() - extraW);
    const int h = qMin(height(), work.height() - extraH);
    if (w != width() || h != height()) resize(qMax(w, 200), qMax(h, 150));
    const QRect now = frameGeometry();
    const int left =
        qBound(work.left(), now.left(), qMax(work.left(), work.right() + 1 - now.width()));
    const int top =
        qBound(work.top(), now.top(), qMax(work.top(), work.bottom() + 1 - now.height()));
    if (left != now.left() || top != now.top()) move(left, top);
}

void TMain::FormShow() {
    fitToScreen();
    baseCaption_ = QString("Ostelin  Ver%1").arg(Version);
    setWindowTitle(baseCaption_);
    // Units on loopback may not include 127.0.0.1, where the channel sockets are bound.
    std::string local;
    // The start-up warnings do not wait for their answer: collection starts meanwhile.
    if (!TWinComms::LocalBindAddress(local))
        Msge->ShowWarningModeless(this, 198);
    else if (!WinComms->OpenSockets())
        Msge->ShowWarningModeless(this, 11);
    reportSettingProblems();
    for (int i = 0; i < kPanelCount; ++i) setPanel(i, QString());
    Timer1Timer();
    ui->ToolBar->setVisible(ActionByTag(7040)->isChecked());
    ui->StatusBar->setVisible(ActionByTag(7050)->isChecked());
    ActionByTag(5020)->setVisible(ui->MainMenu8->menuAction()->isVisible());

    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path data = DBase->FolderSetting.DataSave;
    if (data.empty() || !fs::exists(data, ec)) {
        if (!data.empty() && fs::create_directory(data, ec)) {
            Msge->ShowInformationModeless(this, 102);
        } else {
            fs::path fallback = home::dir() / "Data";
            std::string text = fallback.string() + "/";
            std::memset(DBase->FolderSetting.DataSave, 0, sizeof DBase->FolderSetting.DataSave);
            std::strncpy(DBase->FolderSetting.DataSave, text.c_str(),
                         sizeof DBase->FolderSetting.DataSave - 1);
            if (fs::create_directory(fallback, ec)) Msge->ShowInformationModeless(this, 102);
        }
    }
    for (const char* f : {"Program", "Tool", "AutoPrg"})
        fs::create_directories(home::dir() / f, ec);
}

// Once at start: a home folder that cannot be written, settings files set aside, and settings
// whose defaults are used instead of their malformed or out-of-range values.
void TMain::reportSettingProblems() {
    auto lines = [](const std::vector<std::string>& v) {
        QStringList out;
        for (const std::string& s : v) out << QString::fromStdString(s);
        return out.join('\n');
    };
    if (!homeWritable_)
        Msge->ShowWarningModeless(this, 193, QString::fromStdString(home::dir().string()));
    if (!setAside_.empty()) Msge->ShowWarningModeless(this, 192, lines(setAside_));
    std::vector<std::string> problems = WinComms->SettingProblems;
    problems.insert(problems.end(), DBase->SettingProblems.begin(), DBase->SettingProblems.end());
    problems.insert(problems.end(), startProblems_.begin(), startProblems_.end());
    if (!problems.empty()) Msge->ShowWarningModeless(this, 191, lines(problems));
}

void TMain::FormIdle() {
    if (destroyed_) return;
    const MaintenanceSettings& m = DBase->Maintenance;
    if (m.AtStart && (m.Flg1 || m.Flg2)) {
        if (Msge->AskYesNo(97) == TMsge::IDYES) DBase->MaintainDataFolder();
    }
    if (m.OptimizationStarting) DBase->CleanFileMemos(m.OptimizationFileType);
    if (startCollect_) {
        QAction* c = ActionByTag(CollectTag);
        c->setChecked(false);
        c->trigger();
    } else {
        for (int i = 0; i < 4; ++i) ReceiveThread[i]->Prepare(false);
    }
    const std::pair<bool, int> starts[] = {{startNumerical_, 2010},
                                           {startWave_, 2020},
                                           {startMultiWave_, 2090},
                                           {startWorkMonitor_, 2100}};
    for (auto [on, tag] : starts)
        if (on) {
            if (QAction* a = ActionByTag(tag); a && a->isEnabled()) a->trigger();
        }
    setWindowTitle(baseCaption_ + " " + captionString_);
    Timer3Timer();
    ShowLanAddress();
}

// ---- shut-down ------------------------------------------------------------------------------

void TMain::closeEvent(QCloseEvent* e) {
    // A window in the middle of a long operation runs code that must not be torn down under
    // it: the operation is asked to stop, and the program closes once it has ended.
    if (AWait || TWindowLife::AnyBusy()) {
        // Short enough for the panel; the whole note is the panel's tool tip.
        setPanel(4, "Busy: closing when the operation ends");
        panels_[4]->setToolTip(Msge->Text(199));
        e->ignore();
        TWindowLife::SetClosing();
        TWindowLife::PutOff(this, true);
        return;
    }
    // Every child gets its own close handling (settings, operations under way).
    mdi_->closeAllSubWindows();
    if (!mdi_->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    FormSettings(1);
    e->accept();
    // A close asked for by a signal ends the event loop also when other top-level windows
    // (a window shown outside the main window) are still open.
    if (closeRequested_)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TMain::CloseOnSignal(int signal) {
    if (destroyed_) return;
    if (closeRequested_ && signal != 0) endAtOnce();
    closeRequested_ = true;
    // Running operations are asked to stop at once (also from inside their own processing);
    // the close waits for their end. One that starts meanwhile is stopped as it starts.
    TWindowLife::SetClosing();
    TWindowLife::PutOff(this, true);
    if (!signalClose_.isActive()) {
        signalClose_.setInterval(100);
        connect(&signalClose_, &QTimer::timeout, this, &TMain::signalCloseStep,
                Qt::UniqueConnection);
        signalClose_.start();
    }
    signalCloseStep();
}

void TMain::signalCloseStep() {
    if (destroyed_) return;
    // A popup menu first, then the innermost modal box: answered as Cancel or No (a message
    // box by its escape button). The box's caller goes on; the next step takes the next box.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (qobject_cast<TAWait*>(modal)) {
            static_cast<TAWait*>(modal)->CancelFlag = true;
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->close();
            if (box->isVisible()) box->reject();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        return;
    }
    TWindowLife::Stop();
    if (AWait || TWindowLife::AnyBusy()) return;
    signalClose_.stop();
    if (!isVisible()) {
        // Not shown yet or already closed: only the event loop is left to end.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    if (!close()) signalClose_.start();
}

void TMain::endAtOnce() {
    destroyed_ = true;
    timer1_.stop();
    timer2_.stop();
    timer3_.stop();
    for (int i = 0; i < 4; ++i) {
        delete ReceiveThread[i];
        ReceiveThread[i] = nullptr;
    }
    if (DataManager) DataManager->SetArrivalHook(nullptr);
    drainQueue();
    store_.reset();
    if (DataManager) DataManager->SetJournal(nullptr);
    journal_.reset();
    TDBase::FlushOperationHistory();  // the history lines handed in are written too
    std::fflush(nullptr);
    ::_exit(0);
}

// Stores every result still waiting in the queue (collection already stopped). What cannot be
// stored now stays in the journal for the next start.
void TMain::drainQueue() {
    if (!DataManager || !DBModule || !DBase || !store_) return;
    while (DataManager->PendingCount() > 0 || store_->Held() > 0) {
        pumpResults(5000);
        if (store_->LastStatus().cause != TResultStore::Cause::None) break;
    }
}

void TMain::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    resultdb::SetInUseCheck(nullptr);
    signalClose_.stop();
    TWindowLife::SetClosing(false);
    timer1_.stop();
    timer2_.stop();
    timer3_.stop();
    // Children go first: they read the services in their own destruction. A child may take
    // others with it (the windows it opened), so each is looked at again before it goes.
    QList<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow* w : mdi_->subWindowList()) children << w;
    for (const QPointer<QMdiSubWindow>& w : children) delete w.data();
    for (int i = 0; i < 4; ++i) {
        delete ReceiveThread[i];
        ReceiveThread[i] = nullptr;
    }
    ServiceLog << "-ReceiveThread";
    if (DataManager) DataManager->SetArrivalHook(nullptr);
    // Results handed to the journal land in the queue before it is drained.
    if (journal_) journal_->WaitIdle();
    drainQueue();
    store_.reset();
    if (DataManager) DataManager->SetJournal(nullptr);
    journal_.reset();
    delete DataManager;
    DataManager = nullptr;
    ServiceLog << "-DataManager";
    delete DBModule;
    DBModule = nullptr;
    ServiceLog << "-DBModule";
    for (auto it = services().rbegin(); it != services().rend(); ++it) {
        if (it->Destroy) it->Destroy();
        ServiceLog << "-" + it->Name;
    }
    delete Utils;
    Utils = nullptr;
    ServiceLog << "-Utils";
    delete Language;
    Language = nullptr;
    ServiceLog << "-Language";
    SetLinkUi(nullptr);
    linkUi_.reset();
    delete Msge;
    Msge = nullptr;
    ServiceLog << "-Msge";
    if (WinComms) WinComms->CloseSockets();
    delete WinComms;
    WinComms = nullptr;
    ServiceLog << "-WinComms";
    delete DBase;
    DBase = nullptr;
    ServiceLog << "-DBase";
}

// ---- menu icons, tool bar ------------------------------------------------------------------

QAction* TMain::FindMenuItem(const QString& caption, QMenu* parent) const {
    QList<QAction*> leaves;
    if (parent) {
        leafActions(parent, leaves);
    } else {
        for (QAction* top : ui->MainMenu->actions())
            if (QMenu* m = top->menu()) leafActions(m, leaves);
    }
    for (QAction* a : leaves)
        if (a->text().trimmed().compare(caption, Qt::CaseInsensitive) == 0 &&
            a->property("ImageIndex").toInt() == -1)
            return a;
    return nullptr;
}

void TMain::LoadMenuIcons() {
    imageList_.clear();
    for (QAction* a : findChildren<QAction*>()) a->setProperty("ImageIndex", -1);
    IniFile ini(home::file("IconList.zin"));
    for (const std::string& section : ini.sections()) {
        for (const std::string& key : ini.keys(section)) {
            QAction* a = FindMenuItem(QString::fromStdString(key), nullptr);
            if (!a) continue;
            if (!a->isVisible()) {
                a->setProperty("ImageIndex", -1);
                continue;
            }
            const QString file = QString::fromStdString(
                (home::dir() / "Icons" / ini.readString(section, key, "")).string());
            QIcon icon(file);
            if (QFile::exists(file) && !icon.isNull()) {
                a->setProperty("ImageIndex", int(imageList_.size()));
                a->setIcon(icon);
                imageList_ << icon;
            } else {
                a->setProperty("ImageIndex", tagOf(a) != 0 ? 99 : -1);
            }
        }
    }
}

void TMain::BuildToolBar() {
    ToolBarTable table;
    if (!TDBase::ToolBarSettings(table, 0)) {
        std::memset(&table, 0, sizeof table);
        const char* names[] = {"MainMenu6_1_1", "-", "MainMenu2_1", "MainMenu2_2", "MainMenu2_3",
                               "MainMenu2_4",   "-", "MainMenu3_1", "MainMenu3_2", "-",
                               "MainMenu6_5",   "-", "-",           "MainMenu7_3", "-"};
        for (const char* n : names) {
            ToolBarEntry& e = table.Entry[table.Count++];
            if (std::strcmp(n, "-") == 0) {
                e.Style = 3;
                e.ImageIndex = -1;
                continue;
            }
            QAction* a = findChild<QAction*>(n);
            e.Style = a->property("HelpContext").toInt();
            e.ImageIndex = a->property("ImageIndex").toInt();
            e.Tag = tagOf(a);
            std::strncpy(e.Caption, str(a->text()).c_str(), sizeof e.Caption - 1);
        }
    }
    ui->ToolBar->clear();
    collectButton_ = nullptr;
    for (int i = 0; i < table.Count && i < ToolBarTable::MaxEntries; ++i) {
        const ToolBarEntry& e = table.Entry[i];
        if (e.Style == 3 || e.Style == 4) {
            auto* sep = new QWidget(ui->ToolBar);
            sep->setFixedWidth(8);
            sep->setProperty("Style", int(e.Style));
            ui->ToolBar->addWidget(sep);
            continue;
        }
        auto* b = new QToolButton(ui->ToolBar);
        b->setObjectName(QString("ToolButton%1").arg(i + 1));
        b->setText(QString::fromLocal8Bit(e.Caption, int(strnlen(e.Caption, sizeof e.Caption))));
        b->setProperty("Tag", int(e.Tag));
        b->setProperty("Style", int(e.Style));
        b->setProperty("ImageIndex", int(e.ImageIndex));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        if (e.ImageIndex >= 0 && e.ImageIndex < imageList_.size()) {
            // Every picture at the buttons' size: a smaller image is scaled up, so that 16-px
            // pictures do not stand small beside 32-px ones.
            QIcon icon = imageList_[e.ImageIndex];
            const QSize want = ui->ToolBar->iconSize();
            const QSize have = icon.actualSize(want);
            if (!have.isEmpty() && have.width() < want.width() && have.height() < want.height())
                icon = QIcon(icon.pixmap(have, 1.0).scaled(want, Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
            b->setIconSize(want);
            b->setIcon(icon);
        }
        b->setFixedSize(65, 55);
        b->setAutoRaise(true);
        b->setCheckable(e.Style == 1);
        connect(b, &QToolButton::clicked, this, [this, b] { MenuItemClick(b); });
        ui->ToolBar->addWidget(b);
        if (e.Tag == CollectTag && !collectButton_) collectButton_ = b;
    }
}

void TMain::ToolBarSnapshot(ToolBarTable& table) const {
    std::memset(&table, 0, sizeof table);
    for (QWidget* w : ui->ToolBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVariant style = w->property("Style");
        if (!style.isValid() || table.Count >= ToolBarTable::MaxEntries) continue;
        ToolBarEntry& e = table.Entry[table.Count++];
        e.Style = style.toInt();
        e.ImageIndex = w->property("ImageIndex").isValid() ? w->property("ImageIndex").toInt() : -1;
        e.Tag = w->property("Tag").toInt();
        if (auto* b = qobject_cast<QToolButton*>(w))
            std::strncpy(e.Caption, str(b->text()).c_str(), sizeof e.Caption - 1);
    }
}

// Commands without a window or action of their own in this build stay disabled, in the menu
// and on the tool bar.
void TMain::updateCommandStates() {
    for (QAction* a : findChildren<QAction*>()) {
        const int tag = tagOf(a);
        if (tag == 0 || a->menu()) continue;
        bool available = isDirectCommand(tag) || windows().count(tag) > 0 ||
                         (tag == 3010 && windows().count(30100) > 0);
        a->setEnabled(available);
    }
    for (QToolButton* b : ui->ToolBar->findChildren<QToolButton*>()) {
        QAction* a = ActionByTag(tagOf(b));
        b->setEnabled(a && a->isEnabled());
    }
}

// ---- command dispatch ----------------------------------------------------------------------

QMdiSubWindow* TMain::AddChild(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The window's own size from its form (else what its layout asks for), taken before the
    // frame fits it to its minimum.
    const QSize design =
        window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    QMdiSubWindow* sub = mdi_->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    FitChildFrame(sub, design);
    return sub;
}

// The frame around a window of that size, never larger than the client area (nor smaller than
// the window's minimum).
void TMain::FitChildFrame(QMdiSubWindow* sub, QSize design) {
    QWidget* window = sub->widget();
    if (!window || !design.isValid()) return;
    const QSize extra = TFormPosition::FrameExtra(window);
    const QSize area = mdi_->viewport()->size();
    QSize want = (design + extra).boundedTo(area).expandedTo(sub->minimumSizeHint());
    want = want.boundedTo(sub->maximumSize());
    sub->resize(want);
}

QString TMain::UniqueChildName(const QString& base) const {
    auto taken = [this](const QString& n) {
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (s->widget() && s->widget()->objectName() == n) return true;
        return false;
    };
    if (!taken(base)) return base;
    for (int i = 1;; ++i)
        if (!taken(QString("%1_%2").arg(base).arg(i))) return QString("%1_%2").arg(base).arg(i);
}

void TMain::openWindow(int tag) {
    auto it = windows().find(tag);
    if (it == windows().end()) return;
    WindowEntry& e = it->second;
    if (auto b = beforeOpen().find(tag); b != beforeOpen().end() && b->second && !b->second())
        return;
    QWidget* w = e.Pointer ? *e.Pointer : nullptr;
    if (!w) {
        w = e.Create(this);
        if (!w) return;
        if (e.Pointer) *e.Pointer = w;
        if (!qobject_cast<QMdiSubWindow*>(w->parentWidget())) AddChild(w);
    }
    QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
    frame->showNormal();
    w->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) mdi_->setActiveSubWindow(sub);
    frame->raise();
}

bool TMain::IsMotorWindowOpen(int tag) const {
    auto open = [](int t) {
        auto it = windows().find(t);
        return it != windows().end() && it->second.Pointer && *it->second.Pointer;
    };
    if (open(tag)) return false;
    for (int t : {3020, 3050, 4020})
        if (t != tag && open(t)) return true;
    return false;
}

void TMain::NumberProgramWindow(QWidget* window, int n) {
    window->setWindowTitle(QString("%1%2").arg(window->windowTitle()).arg(n));
}

QList<QWidget*> TMain::ProgramWindows() const {
    QList<QWidget*> out;
    for (QMdiSubWindow* s : mdi_->subWindowList()) {
        QWidget* w = s->widget();
        if (!w) continue;
        const QString cls = w->metaObject()->className();
        if (cls == "TCProg" || cls == "TCProgL") out << w;
    }
    return out;
}

// The Program popup: "New", a separator and one item per open program window.
void TMain::programPopup() {
    popup_->clear();
    auto add = [this](const QString& caption, const QString& hint) {
        QAction* a = popup_->addAction(caption);
        a->setProperty("Tag", 30100);
        a->setProperty("Hint", hint);
        connect(a, &QAction::triggered, this, [this, a] { MenuItemClick(a); });
    };
    add(Language->ReadString("Main", "ProgramMenu_New", "New"), QString());
    popup_->addSeparator();
    for (QWidget* w : ProgramWindows()) add(w->windowTitle(), w->objectName());
    popup_->popup(QCursor::pos());
}

void TMain::programPopupItem(QObject* sender) {
    const QString hint = sender ? sender->property("Hint").toString() : QString();
    if (!hint.isEmpty()) {
        for (QMdiSubWindow* s : mdi_->subWindowList()) {
            if (s->widget() && s->widget()->objectName() == hint) {
                s->showNormal();
                mdi_->setActiveSubWindow(s);
                return;
            }
        }
        return;
    }
    auto it = windows().find(30100);
    if (it == windows().end()) return;
    // Every "New" makes a further program window; the pointer holds the newest.
    QWidget* w = it->second.Create(this);
    if (!w) return;
    if (w->objectName().isEmpty()) w->setObjectName("CProg");
    w->setObjectName(UniqueChildName(w->objectName()));
    int items = 0;
    for (QAction* a : popup_->actions())
        if (!a->isSeparator()) ++items;
    NumberProgramWindow(w, items);
    if (it->second.Pointer) *it->second.Pointer = w;
    if (!qobject_cast<QMdiSubWindow*>(w->parentWidget())) AddChild(w);
    QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    frame->showNormal();
    w->show();
    mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame));
}

void TMain::MenuItemClick(QObject* sender) {
    const int tag = tagOf(sender);
    switch (tag) {
        case 1060:
            close();
            return;
        case 4030:
            // A broadcast to every unit: always asked first.
            if (Msge->AskYesNo(61) == TMsge::IDYES && !WinComms->ResetErrors(255, 2))
                Msge->ShowWarning(194);
            return;
        case CollectTag:
            collect(sender);
            return;
        case 7020: {
            // All icon: every child minimised, last to first; the icons line up at the bottom.
            const QList<QMdiSubWindow*> list = mdi_->subWindowList();
            for (int i = int(list.size()) - 1; i >= 0; --i) list[i]->showMinimized();
            return;
        }
        case 7030:
            allClose();
            return;
        case 1040:
            ConvertDataFiles();
            return;
        case 1051:
        case 1052:
            settingFileCommand(tag);
            return;
        case 7010:
            openToolBarEditor();
            return;
        case 7040:
        case 7050: {
            // A checkable menu item has toggled its check mark when it was triggered.
            QAction* a = ActionByTag(tag);
            if (!qobject_cast<QAction*>(sender)) a->setChecked(!a->isChecked());
            (tag == 7040 ? static_cast<QWidget*>(ui->ToolBar) : ui->StatusBar)
                ->setVisible(a->isChecked());
            return;
        }
        case 9010: {
            // No message box when the page cannot be opened; the status bar says so.
            const QString page =
                QString::fromStdString((home::dir() / "Help" / "help.html").string());
            if (!QFileInfo::exists(page) || !QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
                ui->StatusBar->showMessage(Msge->Text(196) + " (" + page + ")", 15000);
            return;
        }
        case 3010:
            programPopup();
            return;
        case 30100:
            programPopupItem(sender);
            return;
        case 3020:
        case 3050:
        case 4020:
            // One motor-operation window at a time.
            if (IsMotorWindowOpen(tag)) {
                Msge->ShowWarning(147);
                return;
            }
            openWindow(tag);
            return;
        default:
            openWindow(tag);
            return;
    }
}

void TMain::collect(QObject* sender) {
    QAction* item = ActionByTag(CollectTag);
    if (auto* b = qobject_cast<QToolButton*>(sender)) {
        item->setChecked(b->isChecked());
    } else if (collectButton_) {
        // The menu item has toggled its check mark when it was triggered.
        collectButton_->setChecked(item->isChecked());
    }
    QStringList silent;
    if (item->isChecked() && !prepareUnits(silent)) {
        // Cancelled: collection stays off, and the user is told so.
        item->setChecked(false);
        if (collectButton_) collectButton_->setChecked(false);
        Msge->ShowWarning(190);
    }
    if (item->isChecked()) {
        markCollecting();
        for (int i = 0; i < 4; ++i) ReceiveThread[i]->Prepare(true);
        timer2_.start(pumpInterval_);
    } else {
        for (int i = 0; i < 4; ++i) ReceiveThread[i]->Stop();
        timer2_.stop();
        // Switched off by the user: the next start passes over what waits in the units. The
        // program's own stop (no space left) keeps the mark, so nothing waiting is passed over.
        if (!programStop_ && journal_) journal_->ClearCollecting();
    }
    for (int i = 2; i < kPanelCount; ++i) setPanel(i, QString());
    QStringList notes;
    if (!silent.isEmpty() && item->isChecked()) notes << Msge->Text(197) + " " + silent.join(' ');
    if (!passedOver_.isEmpty() && item->isChecked()) notes << passedOver_;
    passedOver_.clear();
    setCollectNote(notes.join(' '));
}

// The units being collected from are marked in the journal; units no longer enabled lose
// their mark.
void TMain::markCollecting() {
    if (!journal_ || !DataManager || !DataManager->Journal()) return;
    std::vector<int> on, off;
    for (int u = 1; u <= 32; ++u) (DBase->ReceiveValue(u, 70) != 0 ? on : off).push_back(u);
    journal_->SetCollecting(off, false);
    journal_->SetCollecting(on, true);
}

// What SyncRingIndices needs to know: whether collection goes on where it stopped for a unit.
std::function<bool(int)> TMain::resumeRule() {
    std::vector<int> units;
    if (journal_ && DataManager && DataManager->Journal()) units = journal_->CollectingUnits();
    return [units](int u) { return std::find(units.begin(), units.end(), u) != units.end(); };
}

void TMain::notePassedOver(const std::vector<std::pair<int, int>>& passed) {
    if (passed.empty()) return;
    QStringList parts;
    for (auto [unit, count] : passed)
        parts << QString::asprintf("%02d: ", unit) +
                     (count < 0 ? QString("?") : QString::number(count));
    passedOver_ = Msge->Text(308).arg(parts.join(", "));
}

// The ring layout check and the index synchronisation of every enabled unit, one unit after
// the other under the wait dialog (one bar step per unit). A unit that does not answer the
// layout read is not asked again for its indices. False when Cancel was pressed; silent gets
// the numbers of the units that did not answer.
bool TMain::prepareUnits(QStringList& silent) {
    std::vector<int> units;
    for (int u = 1; u <= 32; ++u)
        if (DBase->ReceiveValue(u, 70) != 0) units.push_back(u);
    if (units.empty()) return true;
    TLinkUi& ui = LinkUi();
    ui.WaitOpen(this, false, int(units.size()));
    bool cancelled = false;
    const auto resume = resumeRule();
    std::vector<std::pair<int, int>> passed;
    for (int u : units) {
        if ((cancelled = ui.WaitCancelled())) break;
        WinComms->CheckRingLayout(u);
        const int channel = WinComms->ChannelOfUnit(u, nullptr);
        const bool answered = WinComms->LastCode(channel) == TWinSocket::kDone;
        if (!answered || !WinComms->SyncRingIndices(u, resume, &passed))
            silent << QString::asprintf("%02d", u);
        ui.ProcessMessages();
        ui.WaitStep(1);
    }
    notePassedOver(passed);
    if (!cancelled) cancelled = ui.WaitCancelled();
    ui.WaitClose();
    return !cancelled;
}

bool TMain::RestartCollection(const std::function<void()>& change, bool reopenSockets, bool sync) {
    auto step = [](const char* name) {
        if (RestartOrderHook) RestartOrderHook(name);
    };
    const bool collecting = Collecting();
    if (collecting) {
        step("stop");
        for (TReceiveThread* t : ReceiveThread)
            if (t) t->Stop();
    }
    step("change");
    if (change) change();
    bool ok = true;
    if (reopenSockets && WinComms) {
        step("close");
        WinComms->CloseSockets();
        step("open");
        ok = WinComms->OpenSockets();
        if (!ok && Msge) Msge->ShowWarning(11);
    }
    if (sync && collecting && WinComms) {
        step("sync");
        // Units collected from before go on where they stopped; units newly enabled start with
        // their newest result.
        std::vector<std::pair<int, int>> passed;
        WinComms->SyncRingIndices(0, resumeRule(), &passed);
        if (Msge) {
            notePassedOver(passed);
            if (!passedOver_.isEmpty()) setCollectNote(passedOver_);
            passedOver_.clear();
        }
    }
    if (collecting) markCollecting();
    step("prepare");
    for (TReceiveThread* t : ReceiveThread)
        if (t) t->Prepare(collecting);
    return ok;
}

// Every child is asked to close, so that its own close handling runs (settings saved,
// operations under way ended). A child running a long operation is asked to stop it and
// closes when it has.
void TMain::allClose() {
    const QList<QMdiSubWindow*> list = mdi_->subWindowList();
    for (int i = list.size() - 1; i >= 0; --i) TWindowLife::Close(list[i]);
}

// ---- timers and the result pump ------------------------------------------------------------

void TMain::Timer1Timer() {
    timer1_.stop();
    struct Restart {
        QTimer& t;
        ~Restart() { t.start(); }
    } restart{timer1_};
    if (!Collecting()) {
        lastAppCode_ = 0;
        lastDriverCode_ = 0;
        return;
    }
    UnitStatus copies[4][32];
    for (int c = 0; c < 4; ++c)
        if (ReceiveThread[c]) ReceiveThread[c]->CopyStatus(copies[c]);
    for (int u = 0; u < 32; ++u) {
        for (int c = 0; c < 4; ++c) {
            if (ReceiveThread[c] && copies[c][u][UnitStatus::Polled]) {
                unitStatus_[u] = copies[c][u];
                break;
            }
        }
    }
    int steps = 0;
    do {
        rrIndex_ = rrIndex_ >= 31 ? 0 : rrIndex_ + 1;
        if (DBase->ReceiveValue(rrIndex_ + 1, 70) != 0) break;
    } while (++steps < 32);
    if (steps >= 32) return;

    const UnitStatus& st = unitStatus_[rrIndex_];
    const int state = st[UnitStatus::State];
    const int code = st[UnitStatus::ErrorCode];
    const int detail = st[UnitStatus::Detail];
    setPanel(2, QString::asprintf("%02d", rrIndex_ + 1));
    setPanel(3, state >= 0 && state <= 8 ? kStateTexts[state] : "");
    if (state == 1 || code == 0) {
        lastAppCode_ = 0;
        setPanel(4, QString());
    } else if (code != lastAppCode_) {
        QString text = QString("(%1): %2")
                           .arg(code)
                           .arg(QString::fromStdString(TDBase::GetErrorText("Application", code)));
        if (code == 6) text += QString::asprintf("(PrgNo:%02d)", st[UnitStatus::Program]);
        if (code == 14) text += QString::asprintf("(Step:%02d)", st[UnitStatus::Step]);
        if (code == 38)
            setPanel(5, QString::asprintf(" (AL.%2.2X): ", unsigned(detail)) +
                            QString::fromStdString(TDBase::GetErrorText("MR-J3Alarm", detail)));
        setPanel(4, text);
        lastAppCode_ = code;
    }
    if (code != 38) {
        if (state == 1 || detail == 0) {
            lastDriverCode_ = 0;
            setPanel(5, QString());
        } else if (detail != lastDriverCode_) {
            setPanel(5, QString("(%1): %2")
                            .arg(detail)
                            .arg(QString::fromStdString(TDBase::GetErrorText("Driver", detail))));
            lastDriverCode_ = detail;
        }
    }
}

QString TMain::ResultDatabaseName(const ZEVNUME& result, double time) const {
    return QString::fromStdString(DBase->ResultDatabasePath(time, result));
}

int TMain::pumpResults(int budgetMs) {
    if (!store_) return 0;
    const int stored = store_->Pump(DataManager, budgetMs);
    if (stored > 0 && !destroyed_)
        for (const ResultView& v : resultViews())
            if (v.OnBatchEnd) v.OnBatchEnd();
    showStoreStatus();
    return stored;
}

// One message for the state of storing: why it stops (folder or file and cause), cleared by
// itself once storing works again; notices of set-aside files and refused results stay until
// then.
void TMain::showStoreStatus() {
    if (!store_ || !Msge) return;
    for (const TResultStore::SetAside& a : store_->TakeSetAside())
        storeNotice_ =
            Msge->Text(186).arg(QString::fromStdString(a.file), QString::fromStdString(a.as));
    for (const TResultStore::Refused& r : store_->TakeRefused())
        storeNotice_ = Msge->Text(188).arg(r.unit).arg(r.index);
    const TResultStore::Status& st = store_->LastStatus();
    if (st.cause == TResultStore::Cause::None) {
        setStoreError(storeNotice_);
        return;
    }
    QString cause;
    switch (st.cause) {
        case TResultStore::Cause::NoSpace:
            cause = "no space left";
            break;
        case TResultStore::Cause::NoPermission:
            cause = "no permission to write";
            break;
        case TResultStore::Cause::Damaged:
            cause = "the file is damaged";
            break;
        case TResultStore::Cause::Busy:
            cause = "the file is in use by another program";
            break;
        default:
            cause = QString::fromStdString(st.detail);
    }
    setStoreError(Msge->Text(185).arg(QString::fromStdString(st.place), cause));
}

void TMain::Timer2Timer() {
    timer2_.stop();
    pumpResults(PumpBudgetMs);
    if (DBase->FolderSetting.WriteStepCheck) {
        int32_t freeMb = 0;
        if (DBase->GetDiskSpace(DBase->DataFolder(), nullptr, &freeMb) &&
            freeMb < DBase->FolderSetting.WriteStopRemainderSize && Collecting()) {
            // Collection off (Timer2 stays off); what is queued is safe in the journal and is
            // stored when collection is switched on again or at exit.
            programStop_ = true;
            ActionByTag(CollectTag)->trigger();
            programStop_ = false;
            storeNotice_ =
                TMsge::FormatNumber(Msge->Text(187), DBase->FolderSetting.WriteStopRemainderSize);
            setStoreError(storeNotice_);
            Msge->ShowWarningNumber(187, DBase->FolderSetting.WriteStopRemainderSize);
            return;
        }
    }
    // Results still waiting after a full tick (a burst, a backlog after a failure) are taken
    // up again soon; otherwise the next tick comes after the configured interval.
    const bool backlog = store_ && store_->LastStatus().cause == TResultStore::Cause::None &&
                         (DataManager->PendingCount() > 0 || store_->Held() > 0);
    if (Collecting()) timer2_.start(backlog ? BacklogIntervalMs : pumpInterval_);
}

void TMain::wakePump() {
    wakePending_ = false;
    // Only a timer waiting out the full interval is brought forward: while a backlog is taken
    // up, or with collection switched off (the write-stop check), the timer is left as it is.
    if (Collecting() && timer2_.isActive() && timer2_.remainingTime() > ArrivalDelayMs)
        timer2_.start(ArrivalDelayMs);
}

void TMain::Timer3Timer() {
    Timer3Tick(datetime::now());
}

void TMain::Timer3Tick(double now) {
    timer3_.stop();
    setPanel(0, QString::fromStdString(DBase->FormatDateTime("ddddd hh:nn", now)));
    if (DBase->Maintenance.RegularTime) {
        const datetime::Parts p = datetime::decode(now);
        if (p.hour == 0 && p.minute == 0) {
            if (!midnightDone_) {
                DBase->MaintainDataFolder();
                ++MaintenanceRuns;
                midnightDone_ = true;
            }
        } else {
            midnightDone_ = false;
        }
    }
    timer3_.start();
}

void TMain::ShowLanAddress() {
    int ip1 = 0, ip2 = 0, ip3 = 0, fourth = 0;
    TWinComms::ReadLanAddress(ip1, ip2, ip3, &fourth);
    setPanel(1, QString("%1.%2.%3+%4.%5")
                    .arg(ip1)
                    .arg(ip2)
                    .arg(ip3 - 1)
                    .arg(DBase->GroupIndex + 1)
                    .arg(fourth == 999 ? QString("*") : QString::number(fourth)));
}
