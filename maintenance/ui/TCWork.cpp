/*
 * Shows a workpiece picture with markers and colours them from incoming results. A layout file
 * supplies the picture, the marker positions and what each marker stands for; it is loaded at the
 * first showing, by Open, or after the editor has changed the current file. ShowResult then passes
 * each result to the markers in use, and a marker keeps the last one it took for the popup menu.
 * The path of the current layout lives in the name panel's Path property, which loading, saving of
 * settings and the editor all use.
 */
#include "maintenance/ui/TCWork.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <filesystem>
#include <memory>

#include "maintenance/ui/TCWorkS.h"
#include "maintenance/ui/WorkPicture.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "shell/ZoneJudgeBlock.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TSpdl.h"
#include "shell/ui/TUtilsWindow.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCWork.h"
#include "waves/ui/TCWave.h"
#include "waves/ui/TCWaveOn.h"
#include "waves/ui/WaveRegistration.h"

TCWork* CWork = nullptr;
std::function<int(TCWorkS*)> TCWork::RunEditor;

namespace {
constexpr const char* kSection = "CWork";

QString layoutFolder() {
    return QString::fromStdString(home::file(worklayout::Folder).string());
}

// A new wave viewer in place of an open one. The earlier viewer is closed (its settings
// written) and deleted later behind a guarded pointer, so a result offered while messages are
// processed never reaches a half-destroyed window; CWave[1] names the new one at once.
TCWave* openViewer(QWidget* owner) {
    // Closing may already delete the viewer, which sets the guarded pointer to null; hence the
    // second test before its frame is touched.
    if (QPointer<TCWave> old = CWave[1]) {
        TUtilsWindow::CloseChild(old);
        if (old) {
            QWidget* frame = TFormPosition::Frame(old);
            // deleteLater acts only when control is back in the event loop, so the frame is hidden
            // now to leave the screen at once.
            frame->hide();
            frame->deleteLater();
        }
    }
    return NewViewer(owner);
}
}  // namespace

TCWork::TCWork(QWidget* owner) : QWidget(owner), ui(new Ui::TCWork) {
    ui->setupUi(this);
    frame_ = new TFeatureFrame(this, kSection);
    // The position comes with the first showing; the window's own keys are read here.
    frame_->OwnSettings = [this](IniFile& ini, int mode) {
        // Only saving is handled here, because FormSettings(0) reads the same two keys directly in
        // the constructor.
        if (mode != 1) return;
        ini.writeString(kSection, "LastOpenFileName", CurrentFile().toStdString());
        ini.writeBool(kSection, "DisplayRefreshing", ui->CheckBox_Refreshing->isChecked());
    };
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu");
    QAction* numerical = popup_->addAction("Numerical");
    numerical->setObjectName("MenuItem_Numerical");
    QAction* wave = popup_->addAction("Wave");
    wave->setObjectName("MenuItem_Wave");
    connect(numerical, &QAction::triggered, this, [this] { MenuItemClick(1); });
    connect(wave, &QAction::triggered, this, [this] { MenuItemClick(2); });

    for (int i = 0; i < Markers; ++i) {
        auto* m = new TSpdl(ui->Panel_Back, false);
        m->setObjectName(QString("Spdl%1").arg(i));
        m->OnMouseUp = [this](TSpdl* marker, QMouseEvent* e) {
            if (e->button() != Qt::RightButton) return;
            // The marker is noted before the menu opens: popup returns at once, and the menu's
            // actions arrive later without saying which marker they belong to.
            MenuItemClick(0, marker);
            popup_->popup(e->globalPosition().toPoint());
        };
        markers_[size_t(i)] = m;
    }
    workpicture::BlackPanel(ui->Panel_Back);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
    FormSettings(0);
    serial_.Clear();
    // With an error code the call reports a failure there instead of throwing a filesystem error
    // out of the constructor.
    std::error_code ec;
    std::filesystem::create_directories(home::file(worklayout::Folder), ec);
}

TCWork::~TCWork() {
    if (CWork == this) CWork = nullptr;
}

QString TCWork::PanelPath(const QLabel* namePanel) {
    return namePanel ? namePanel->property("Path").toString() : QString();
}

QString TCWork::CurrentFile() const {
    return PanelPath(ui->Panel_FileName);
}
QCheckBox* TCWork::Refreshing() const {
    return ui->CheckBox_Refreshing;
}
QLabel* TCWork::Image() const {
    return ui->Image_Back;
}
QLabel* TCWork::NamePanel() const {
    return ui->Panel_FileName;
}
QWidget* TCWork::Panel() const {
    return ui->Panel_Back;
}

// Reads into a local layout first, so a failed load leaves the caller's layout and the name panel
// as they were. An empty path, as on a first start without a saved name, counts as a failure. Only
// the last extension is dropped for display: "door.left.zws" shows "door.left".
bool TCWork::LoadLayoutFile(const QString& path, WorkLayout& layout, QLabel* namePanel) {
    if (path.isEmpty()) return false;
    WorkLayout read;
    if (!worklayout::Load(std::filesystem::path(path.toStdString()), read)) return false;
    layout = read;
    if (namePanel) {
        namePanel->setText(QFileInfo(path).completeBaseName());
        namePanel->setProperty("Path", path);
    }
    return true;
}

void TCWork::FormSettings(int direction) {
    if (direction == 1) {
        frame_->Settings(1);
        return;
    }
    IniFile ini(home::file("Forms.zin"));
    // Only the path is set here. The displayed name follows when the first showing loads the file;
    // if that fails, the path stays and is saved again on closing.
    ui->Panel_FileName->setProperty(
        "Path", QString::fromStdString(ini.readString(kSection, "LastOpenFileName", "")));
    ui->CheckBox_Refreshing->setChecked(ini.readBool(kSection, "DisplayRefreshing", false));
}

// The reset for a new serial number must come before the result is handed out, or it would wipe
// the colour just drawn. The serial number is offered only while the box is ticked. Several
// markers can take the same result, as the loop does not stop at the first match.
void TCWork::ShowResult(const ZEVNUME& result) {
    if (ui->CheckBox_Refreshing->isChecked() && serial_.Offer(result))
        for (TSpdl* m : markers_) m->DrawState(0);
    const int state = WorkMarker::StateOf(result.TJud);
    for (TSpdl* m : markers_) {
        // A hidden marker is an unused slot. isHidden looks at the marker's own flag, so results
        // are also taken while the whole window is off the screen.
        if (m->isHidden() || !m->Marker.Takes(result)) continue;
        m->Marker.LastResult = result;
        // A judgement without a state of its own (negative) is kept as the last result but leaves
        // the colour unchanged.
        if (state >= 0) m->DrawState(state);
    }
}

// All markers are reset first, so slots the new layout does not use keep nothing from the old one.
// The markers are placed even when the picture cannot be loaded.
void TCWork::ApplyLayout(const WorkLayout& layout) {
    for (TSpdl* m : markers_) m->Reset();
    if (workpicture::Load(ui->Image_Back, QString::fromUtf8(layout.Picture().c_str())))
        workpicture::Place(ui->Image_Back, ui->Panel_Back, layout.Stretch != 0);
    workpicture::PlaceMarkers(markers_, layout, layout.DisplayType);
}

void TCWork::BitBtnClick(int tag) {
    WorkLayout layout;
    switch (tag) {
        case 1: {
            const QString path =
                TFileDialog::Open(this, windowTitle(), layoutFolder(),
                                  "Work position name file (*.zws)|*.zws", worklayout::Extension);
            if (!path.isEmpty() && LoadLayoutFile(path, layout, ui->Panel_FileName))
                ApplyLayout(layout);
            break;
        }
        case 2: {
            // The editor runs its own event loop and could be destroyed in it along with its
            // owner. The guarded pointer is then null, the file name stays empty and nothing is
            // reloaded.
            QPointer<TCWorkS> editor = new TCWorkS(this, CurrentFile());
            CWorkS = editor;
            const int rc = RunEditor ? RunEditor(editor) : editor->exec();
            const QString edited = editor ? editor->CurrentFile() : QString();
            delete editor;
            // The layout is read again only if the editor ended on the file shown here. With A.zws
            // open and the editor's work saved as B.zws, the monitor stays with A.zws.
            if (rc == QDialog::Accepted && !edited.isEmpty() && edited == CurrentFile() &&
                LoadLayoutFile(edited, layout, ui->Panel_FileName))
                ApplyLayout(layout);
            break;
        }
        case 3:
            frame_->Close();
            break;
        default:
            break;
    }
}

void TCWork::MenuItemClick(int tag, TSpdl* marker) {
    if (tag == 0) {
        popupMarker_ = marker;
        return;
    }
    // Without a noted marker an empty result stands in.
    const ZEVNUME last = popupMarker_ ? popupMarker_->Marker.LastResult : ZEVNUME{};
    if (tag == 1) {
        if (!CWaveOn) CWaveOn = new TCWaveOn(this);
        CWaveOn->ShowResult(last);
        CWaveOn->show();
        return;
    }
    if (tag != 2) return;
    auto wave = std::make_unique<ZEVWAVE>();
    // The wave is looked up before a viewer is opened, so when none is found an already open
    // viewer stays as it is.
    if (!DBModule || !DBModule->FindResult(last, *wave)) return;
    const ZoneJudgeBlock zone{};
    openViewer(this)->ShowWaveData(*wave, zone);
}

void TCWork::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Show events also come when the window is restored or shown again. Loading only once keeps
    // the colours and results gathered meanwhile, which ApplyLayout would reset.
    if (shown_) return;
    shown_ = true;
    WorkLayout layout;
    if (LoadLayoutFile(CurrentFile(), layout, ui->Panel_FileName)) ApplyLayout(layout);
}

void TCWork::closeEvent(QCloseEvent* e) {
    // The numeric window is closed only if it belongs to this window; one created under another
    // owner stays open.
    if (CWaveOn && CWaveOn->parent() == this) CWaveOn->close();
    QWidget::closeEvent(e);
}
