// The main window's file commands: the setting-file bundle (File > Setting files) and the
// conversion of older data files (File > Data conversion).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <cstring>
#include <fstream>

#include "link/TReceiveThread.h"
#include "link/TWinComms.h"
#include "platform/FileReplace.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "results/TDataConversion.h"
#include "results/TFileManage.h"
#include "shell/SettingBundle.h"
#include "shell/TDBase.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TCCust.h"
#include "shell/ui/TFileDialogs.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWaitScope.h"
#include "ui_TMain.h"
#include "waves/WaveSettingDefaults.h"

namespace {

constexpr const char* kWaveFile = "WaveSetting.zdt";
constexpr const char* kWaveViewFile = "WaveSettingView.zdt";
constexpr const char* kWaveMultiFile = "WaveMultiSetting.zdt";

std::string dataFolder() {
    return DBase ? DBase->DataFolder() : std::string();
}

QString folderOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

}  // namespace

QMenuBar* TMain::MainMenuBar() const {
    return ui->MainMenu;
}

bool TMain::WaveWindowOpen() const {
    for (QMdiSubWindow* s : mdi_->subWindowList()) {
        const QWidget* w = s->widget();
        if (!w || s->isHidden()) continue;
        const QString section = TLanguage::SectionOf(w->objectName());
        if (section == "CWave" || section == "CWaveO") return true;
    }
    return false;
}

bool TMain::SettingFile(const QString& fileName, int mode) {
    namespace fs = std::filesystem;
    const fs::path path = fileName.toStdString();
    SettingBundle b;
    if (mode == 1) {
        // The names held in memory (saved at exit), not older ones on disk.
        for (int n = 0; n < 32; ++n)
            b.SetName(n, std::string(DBase->WorkPositionNames[n],
                                     strnlen(DBase->WorkPositionNames[n], 16)));
        // A missing or short file is bundled as the defaults its window would load.
        WaveSettingDefaults::LoadWaveSettings(home::file(kWaveFile), b.Wave);
        WaveSettingDefaults::LoadWaveSettings(home::file(kWaveViewFile), b.WaveView);
        WaveSettingDefaults::LoadWaveMultiSettings(home::file(kWaveMultiFile), b.WaveMulti);
        DBase->GetReceiveBlock(b.Receive);
        const std::vector<uint8_t> bytes = b.Encode();
        return filereplace::ReplaceFile(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    std::vector<uint8_t> bytes(SettingBundle::Size);
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        if (size_t(in.gcount()) != bytes.size()) return false;
    }
    // An open wave window would write its own settings over the loaded ones when it closes.
    if (WaveWindowOpen()) return false;
    if (!b.Decode(bytes.data(), bytes.size())) return false;
    auto text = [](const auto& block) {
        return std::string(reinterpret_cast<const char*>(block.data()), block.size());
    };
    // The three files all or none; on failure nothing in memory changes either.
    if (!filereplace::ReplaceFiles({{home::file(kWaveFile), text(b.Wave)},
                                    {home::file(kWaveViewFile), text(b.WaveView)},
                                    {home::file(kWaveMultiFile), text(b.WaveMulti)}}))
        return false;
    for (int n = 0; n < 32; ++n) {
        std::memset(DBase->WorkPositionNames[n], 0, sizeof DBase->WorkPositionNames[n]);
        const std::string name = b.Name(n);
        std::memcpy(DBase->WorkPositionNames[n], name.data(), name.size());
    }
    // Each unit keeps the ring layout it reported (element 71 comes from the unit).
    SpindleReceiveSetting current[32];
    DBase->GetReceiveBlock(current);
    for (int u = 0; u < 32; ++u)
        b.Receive[u][SpindleReceiveSetting::RingLayout] =
            current[u][SpindleReceiveSetting::RingLayout];
    // While collecting, the threads stand during the change and start again afterwards.
    RestartCollection([&] { DBase->SetReceiveBlock(b.Receive); }, false, false);
    return true;
}

void TMain::settingFileCommand(int tag) {
    if (TWaitScope::Busy()) return;  // windows under a long operation cannot be closed
    if (Msge->AskYesNo(157) != TMsge::IDYES) return;
    allClose();
    // Windows closed with WA_DeleteOnClose go at the next event loop pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TFileDialogs::Request r;
    r.folder = QString::fromStdString(home::dir().string());
    r.filter = "Form configuration file(*.zss)|*.zss";
    r.extension = "zss";
    if (tag == 1051) {
        if (WaveWindowOpen()) {
            Msge->ShowWarning(182);
            return;
        }
        const QString name = TFileDialogs::OpenFile(this, r);
        if (!name.isEmpty() && !SettingFile(name, 0)) Msge->ShowWarning(9);
    } else {
        const QString name = TFileDialogs::SaveFile(this, r);
        if (!name.isEmpty() && !SettingFile(name, 1)) Msge->ShowWarning(9);
    }
}

void TMain::ConvertDataFiles() {
    if (TWaitScope::Busy()) return;  // one long operation at a time
    IniFile ini(home::file("Forms.zin"));
    QString openFolder =
        QString::fromStdString(ini.readString("Main", "ConversionOpenFolder", dataFolder()));
    QString saveFolder =
        QString::fromStdString(ini.readString("Main", "ConversionSaveFolder", dataFolder()));

    TFileDialogs::Request open;
    open.folder = openFolder;
    open.filter = "Old data file(*.znd, *.zgi)|*.znd;*.zgi";
    open.extension = "znd";
    const QString source = TFileDialogs::OpenFile(this, open);
    if (source.isEmpty()) return;
    openFolder = folderOf(source);

    TFileDialogs::Request save;
    save.folder = saveFolder;
    save.filter = "New data file(*.mdb)|*.mdb";
    save.extension = "mdb";
    save.preset = QString::fromStdString(TDataConversion::ProposedName(source.toStdString()));
    const QString target = TFileDialogs::SaveFile(this, save);
    if (target.isEmpty()) return;
    saveFolder = folderOf(target);
    // The conversion deletes an existing target: never today's result file while collecting,
    // nor a file a window is reading.
    if (TFileManage::InUse(target.toStdString(), Collecting())) {
        Msge->ShowWarning(183);
        return;
    }

    TDataConversion::Result result;
    {
        TWaitScope wait(this, 1 | 2 | 8, TDataConversion::RecordCount(source.toStdString()));
        result = TDataConversion::Convert(
            *DBase, *DBModule, source.toStdString(), target.toStdString(),
            [&] {
                if (wait.Dialog()) wait.Dialog()->StepProgress();
            },
            [&] { return wait.Cancelled(); }, [&] { wait.Pump(); });
    }
    if (!result.Opened) Msge->ShowWarning(183);
    // Every record read was to be stored; a skipped wave (its index points past the end of
    // the wave data) or a failed store is told with how many of how many.
    const int records = result.Numerical + result.Waves + result.Skipped;
    if (result.Opened && !result.Cancelled && (result.Stored < records || !result.Closed))
        Msge->ShowWarningDetail(293, QString("%1 / %2").arg(result.Stored).arg(records));
    ini.writeString("Main", "ConversionOpenFolder", openFolder.toStdString());
    ini.writeString("Main", "ConversionSaveFolder", saveFolder.toStdString());
}

void TMain::openToolBarEditor() {
    if (!CCust) {
        ToolBarTable table;
        ToolBarSnapshot(table);
        CCust = new TCCust(this, ui->MainMenu, table);
        AddChild(CCust);
    }
    QWidget* frame = qobject_cast<QMdiSubWindow*>(CCust->parentWidget());
    if (frame) {
        frame->showNormal();
        mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame));
    }
    CCust->show();
}
