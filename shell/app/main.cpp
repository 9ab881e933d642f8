// Ostelin: the program's entry. The options are those of CommandLine (Ostelin --help lists
// them): the program on a home folder, the demo with simulated units, the password command and
// a picture of the main window for scripts/screenshot.sh.
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "platform/Home.h"
#include "platform/HomeLock.h"
#include "platform/MemoryTuning.h"
#include "shell/TPasswordHash.h"
#include "shell/app/CommandLine.h"
#include "shell/app/TDemo.h"
#include "shell/app/WindowRegistration.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TShippedFiles.h"
#include "shell/ui/TSignalClose.h"

int main(int argc, char** argv) {
    // Before any thread starts: the buffers of every result are reused, not handed back and
    // faulted in again.
    memorytuning::KeepFreedMemory();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::Parse(arguments);
    switch (line.action) {
        case CommandLine::Action::Help:
        case CommandLine::Action::Version:
            std::fputs(qPrintable(line.text), stdout);
            return 0;
        case CommandLine::Action::Error:
            std::fprintf(stderr, "%s\n", qPrintable(line.text));
            return CommandLine::kUsageStatus;
        default:
            break;
    }
    // The home folder: --home, else (the demo) a demo home, else OSTELIN_HOME or the program's
    // folder.
    const bool demo = line.demo;
    if (line.homeGiven)
        home::set(line.home.toStdString());
    else if (demo && !std::getenv("OSTELIN_HOME"))
        home::set(std::filesystem::temp_directory_path() / "ostelin-demo");
    else
        home::initFromArgs(1, argv);
    if (line.action == CommandLine::Action::SetPassword) {
        std::string message;
        const int rc = TPasswordHash::SetPasswordCommand(0, message);
        std::fprintf(stderr, "Ostelin: %s\n", message.c_str());
        return rc;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("ZEVGX");

    // One copy per home folder, before anything in it is read or written (the journal of a
    // running copy replayed here would store its results twice).
    HomeLock homeLock;
    if (homeLock.Acquire(home::dir()) == HomeLock::HeldElsewhere) {
        const QString text =
            QString("Ostelin is already running on the home folder %1; this copy ends.")
                .arg(QString::fromStdString(home::dir().string()));
        std::fprintf(stderr, "Ostelin: %s\n", qPrintable(text));
        const QString platform = QGuiApplication::platformName();
        if (platform != "offscreen" && platform != "minimal")
            QMessageBox::warning(nullptr, "Ostelin", text);
        return 3;
    }

    TDemo sim;
    try {
        if (demo) {
            if (!sim.Start(line.units, 1.0)) {
                // Every block tried is held (other demos, tests): said once, and no start.
                if (!line.screenshot.isEmpty()) {
                    std::fprintf(stderr,
                                 "Ostelin: the demo found no free loopback addresses and ports "
                                 "for its simulated units (%d blocks tried).\n",
                                 TDemo::Attempts);
                } else {
                    TShippedFiles::InstallMissing();
                    TMsge().ShowWarningNumber(304, TDemo::Attempts);
                }
                return 1;
            }
            sim.PrepareHome(line.units);
        }
        RegisterProgramWindows();
        int rc = 0;
        {
            TMain main;
            // SIGTERM, SIGINT and SIGHUP close the program as File > Exit does.
            TSignalClose closer([&main](int signal) { main.CloseOnSignal(signal); });
            main.show();
            const QString shot = line.screenshot;
            if (!shot.isEmpty()) {
                QTimer::singleShot(line.after * 1000, &main, [&main, shot] {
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
