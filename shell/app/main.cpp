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
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "platform/Home.h"
#include "platform/HomeLock.h"
#include "shell/TPasswordHash.h"
#include "shell/app/TDemo.h"
#include "shell/app/WindowRegistration.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TSignalClose.h"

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
            const int units = std::max(1, std::min(32, intArg(argc, argv, "--units", 8)));
            TDemo::PrepareHome(units);
            if (!sim.Start(units, 1.0))
                std::fprintf(stderr, "Ostelin: the simulated units could not start on %s.*\n",
                             TDemo::Base);
        }
        RegisterProgramWindows();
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
