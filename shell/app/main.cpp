// Ostelin: the program's entry.
//   Ostelin [--home DIR]       the program on the home folder DIR (else OSTELIN_HOME, else
//                              the folder of the executable)
//   Ostelin --demo [--home DIR] [--units N]
//                              simulated units on loopback and a demo home folder
//                              (default: ostelin-demo in the temporary folder)
//   Ostelin --set-password [--home DIR]
//                              registers the "All operations" password: asked twice on the
//                              terminal without echo, or read as the first line of standard
//                              input; nothing else starts
//   --screenshot FILE [--after SECONDS]
//                              saves a picture of the main window after SECONDS (default 8)
//                              and ends the program (used by scripts/screenshot.sh)
#include <QApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "link/ui/TCComm.h"
#include "maintenance/ui/BackupRegistration.h"
#include "maintenance/ui/MonitorRegistration.h"
#include "maintenance/ui/UnitMaintenanceRegistration.h"
#include "maintenance/ui/WorkRegistration.h"
#include "platform/Home.h"
#include "programs/ui/ProgramSheetRegistration.h"
#include "programs/ui/TCAuto.h"
#include "programs/ui/TCProg.h"
#include "programs/ui/TestRunRegistration.h"
#include "results/ui/TCCofo.h"
#include "results/ui/TCCsvs.h"
#include "results/ui/TCFMana.h"
#include "results/ui/TCFold.h"
#include "results/ui/TCJoin.h"
#include "results/ui/TCNume.h"
#include "results/ui/TCNumeF.h"
#include "results/ui/TCRese.h"
#include "results/ui/TCRevi.h"
#include "results/ui/TCStartDisp.h"
#include "results/ui/TCStatistics.h"
#include "results/ui/TCWorkSetting.h"
#include "shell/TDBase.h"
#include "shell/TPasswordHash.h"
#include "shell/app/TDemo.h"
#include "shell/ui/TCOLog.h"
#include "shell/ui/TCPass.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TSignalClose.h"
#include "tools/ui/CalibrationRegistration.h"
#include "tools/ui/TCTool.h"
#include "waves/ui/WaveRegistration.h"

namespace {
bool hasArg(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}
int intArg(int argc, char** argv, const char* name, int def) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    return def;
}

QString stringArg(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return QString::fromLocal8Bit(argv[i + 1]);
    return {};
}

// An MDI window made once into its global pointer.
template <class W, class Make>
void registerChild(int tag, W*& global, Make make) {
    TMain::RegisterWindow(tag, {reinterpret_cast<QWidget**>(&global), [&global, make](TMain* main) {
                                    W* w = make(main);
                                    global = w;
                                    main->AddChild(w);
                                    return static_cast<QWidget*>(w);
                                }});
}

// The windows of this build, by their menu Tags.
void registerWindows() {
    TMain::RegisterWindow(2010, {reinterpret_cast<QWidget**>(&CNume), [](TMain* main) {
                                     auto* w = new TCNume(main);
                                     CNume = w;
                                     main->AddChild(w);
                                     return static_cast<QWidget*>(w);
                                 }});
    TMain::RegisterWindow(5050, {reinterpret_cast<QWidget**>(&COLog), [](TMain* main) {
                                     auto* w = new TCOLog(main);
                                     COLog = w;
                                     main->AddChild(w);
                                     return static_cast<QWidget*>(w);
                                 }});
    // Every Program > New makes a further program window (the main window names and numbers it).
    TMain::RegisterWindow(30100, {reinterpret_cast<QWidget**>(&CProg), [](TMain* main) {
                                      auto* w = new TCProg(main);
                                      CProg = w;
                                      return static_cast<QWidget*>(w);
                                  }});
    registerChild(3030, CAuto, [](TMain* m) { return new TCAuto(m); });
    registerChild(1010, CFMana, [](TMain* m) { return new TCFMana(m); });
    registerChild(1020, CJoin, [](TMain* m) { return new TCJoin(m); });
    registerChild(1030, CRevi, [](TMain* m) { return new TCRevi(m); });
    registerChild(6012, CComm, [](TMain* m) { return new TCComm(m); });
    registerChild(6013, CRese, [](TMain* m) { return new TCRese(m); });
    registerChild(6014, CFold, [](TMain* m) { return new TCFold(m, &DBase->FolderSetting); });
    registerChild(6015, CCofo, [](TMain* m) { return new TCCofo(m); });
    registerChild(6016, CCsvs, [](TMain* m) { return new TCCsvs(m); });
    registerChild(6017, CWorkSetting, [](TMain* m) { return new TCWorkSetting(m); });
    registerChild(6040, CPass, [](TMain* m) { return new TCPass(m); });
    registerChild(7060, CStartDisp, [](TMain* m) { return new TCStartDisp(m); });
    RegisterUnitMaintenanceWindows();
    // Setting > Tool: an open backup view of the tool window is closed first.
    TFeatureFrame::Register(
        6050, CTool, [](TMain* m) { return new TCTool(m); },
        [] {
            if (CTool && CTool->property("Tag").toInt() == TCTool::BackupTag) {
                QWidget* frame = TFormPosition::Frame(CTool);
                frame->close();
                delete CTool;  // gone before the menu looks for the window
            }
        });
    registerChild(10010, CNumeF, [](TMain* m) { return new TCNumeF(m, 0, 0); });
    registerChild(11010, CStatistics, [](TMain* m) { return new TCStatistics(m); });
    // The monitor's Receive: a viewer of the unit's newest results in place of an open one.
    TCNume::ReceiveViewer = [](TCNume* owner, int unit, int count) {
        if (CNumeF && !TFormPosition::Frame(CNumeF)->close()) return;
        if (!Main) return;
        auto* w = new TCNumeF(Main, unit, count);
        CNumeF = w;
        QWidget* frame = Main->AddChild(w);
        QObject::connect(owner, &QObject::destroyed, frame, [frame] { frame->close(); });
        frame->show();
        w->show();
    };
    TMain::RegisterResultView({nullptr, [] {
                                   if (CNume) CNume->RefreshRows();
                               }});
    RegisterWaveWindows();
    RegisterProgramSheet();
    RegisterMonitorWindows();
    RegisterCalibrationWindows();
    RegisterTestRunWindows();
    RegisterBackupWindows();
    RegisterWorkWindows();
}
}  // namespace

int main(int argc, char** argv) {
    if (hasArg(argc, argv, "--set-password")) {
        home::initFromArgs(argc, argv);
        std::string message;
        const int rc = TPasswordHash::SetPasswordCommand(0, message);
        std::fprintf(stderr, "Ostelin: %s\n", message.c_str());
        return rc;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("ZEVGX");
    const bool demo = hasArg(argc, argv, "--demo");
    bool explicitHome = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--home") == 0 || std::strncmp(argv[i], "--home=", 7) == 0)
            explicitHome = true;
    if (demo && !explicitHome && !std::getenv("OSTELIN_HOME"))
        home::set(std::filesystem::temp_directory_path() / "ostelin-demo");
    else
        home::initFromArgs(argc, argv);

    TDemo sim;
    try {
        if (demo) {
            const int units = std::max(1, std::min(32, intArg(argc, argv, "--units", 8)));
            TDemo::PrepareHome(units);
            if (!sim.Start(units, 1.0))
                std::fprintf(stderr, "Ostelin: the simulated units could not start on %s.*\n",
                             TDemo::Base);
        }
        registerWindows();
        int rc = 0;
        {
            TMain main;
            // SIGTERM, SIGINT and SIGHUP close the program as File > Exit does.
            TSignalClose closer([&main](int signal) { main.CloseOnSignal(signal); });
            main.show();
            const QString shot = stringArg(argc, argv, "--screenshot");
            if (!shot.isEmpty()) {
                const int after = std::max(1, intArg(argc, argv, "--after", 8));
                QTimer::singleShot(after * 1000, &main, [&main, shot] {
                    if (!main.grab().save(shot, "PNG"))
                        std::fprintf(stderr, "Ostelin: cannot write %s\n", qPrintable(shot));
                    main.close();
                });
            }
            rc = app.exec();
        }
        sim.Stop();
        return rc;
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "Ostelin", QString::fromLocal8Bit(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, "Ostelin", "An unexpected error ended the program.");
    }
    return 0;
}
