// The program's start: its command line (help, version, unknown options and bad values refused
// with status 2 and nothing written), start-up warnings that never hold collection (in the
// window and in the program run as a process that nobody answers), and demos that find free
// loopback ports, two at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SimMainRig.h"
#include "UiTestSupport.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "shell/app/CommandLine.h"
#include "shell/app/TDemo.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

// Runs the program's start both inside the test process and as a real child process, and judges it
// by exit status, output text, files left behind and result rows stored. Child runs the built
// program with its output captured in files, storedRows counts what a home has collected, and
// MalformedHome supplies simulated units and a home with one bad setting. Output files are read
// after the child has been waited for, so they are complete by then. The demo tests compare the
// ports and addresses that demos choose while others are in use.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names in a folder (empty when it does not exist).
std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    // The error_code form of the iterator gives an empty range for a folder that is missing, where
    // the plain form would throw and end the test.
    for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename());
    return names;
}

// The program run as a child process with its output in files of outDir.
struct Child {
    // A value above 0 means a child that still has to be reaped. wait() puts -1 back once it has
    // done so, so the destructor does not signal a process number that the system may have given
    // to another process.
    pid_t pid = -1;
    fs::path out, err;

    Child(const std::vector<std::string>& args, const fs::path& outDir, const std::string& tag,
          const fs::path& envHome = {}) {
        out = outDir / (tag + ".out");
        err = outDir / (tag + ".err");
        pid = fork();
        if (pid == 0) {
            // The offscreen platform lets the program's windows exist on a machine without a
            // display.
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // Without an envHome the variable is removed, so that a value inherited from the shell
            // that runs the tests cannot send the child to a real home.
            if (envHome.empty())
                unsetenv("OSTELIN_HOME");
            else
                setenv("OSTELIN_HOME", envHome.c_str(), 1);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The child leaves with _exit here and after a failed execv, so it never returns into
            // the test framework as a second copy of the test run. 126 and 127 follow the shell's
            // statuses for a command that cannot be run.
            if (o < 0 || e < 0) _exit(126);
            dup2(o, 1);
            dup2(e, 2);
            // execv takes an array of plain char pointers closed by a null pointer. The strings
            // belong to args, which stays alive until the program image is replaced.
            std::vector<char*> argv{const_cast<char*>("Ostelin")};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(OSTELIN_PROGRAM, argv.data());
            _exit(127);
        }
    }
    // The exit status, or -1 when it did not end within ms (it is then killed).
    int wait(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            // WNOHANG makes this a poll every 20 ms, so the time limit holds even when the child
            // hangs. A child ended by a signal gives 128 plus the signal number: SIGTERM, number
            // 15, reads as 143 and cannot pass for status 0.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // SIGKILL cannot be caught or ignored, so the blocking waitpid after it returns soon and
        // leaves no zombie.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = -1;
        return -1;
    }
    ~Child() {
        // Covers a test that returns early from a failed ASSERT. The check matters because kill
        // with -1 would signal every process the user is allowed to signal.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The results stored in the day files of dataDir.
int storedRows(const fs::path& dataDir) {
    int rows = 0;
    TDBModule db;
    std::error_code ec;
    // Counts over the .mdb files alone. A negative count from CountRows adds 0, so one failed file
    // cannot lower the sum of the others, and a folder not made yet gives 0.
    for (const auto& e : fs::directory_iterator(dataDir, ec))
        if (e.path().extension() == ".mdb")
            rows += std::max(0, db.CountRows(e.path().string(), SqlStatement{}));
    return rows;
}

// Simulated units producing two results a second each on the test program's own network, and
// a home that collects them from the start with a malformed setting in Ostelin.zin.
struct MalformedHome {
    // Declared first and so destroyed last: the folder is still there while the simulator and the
    // result generators go.
    TempHome home;
    fs::path data;
    std::string simBase;
    std::array<int, 4> ports{};
    std::unique_ptr<UnitSimulator> sim;
    std::unique_ptr<SimResults> results;
    static constexpr int kUnits = 4;

    MalformedHome() {
        data = home.path() / "Data";
        // Writes the home's settings and returns the addresses and ports chosen for it. The
        // simulator below must be built from the same values, or the program would look for its
        // units elsewhere.
        const UnitNetwork net = WriteUniqueCollectingHome(data, kUnits, 0);
        simBase = net.simBase;
        ports = net.ports;
        // The bad value. The report is recognised later by the text "RetryCount=abc", so the two
        // must change together.
        IniFile(home.file("Ostelin.zin")).writeString("TWinComms", "RetryCount", "abc");
        sim = std::make_unique<UnitSimulator>(simBase, ports);
        // (u - 1) % 4 gives 0, 1, 2 and 3 for units 1 to 4.
        for (int u = 1; u <= kUnits; ++u) EXPECT_TRUE(sim->addUnit(u, (u - 1) % 4));
        results = std::make_unique<SimResults>(*sim);
        SimResultConfig cfg;
        cfg.ratePerSecond = 2;
        for (int u = 1; u <= kUnits; ++u) {
            // One configuration is reused and its seed changed before each attach, so units 1 to 4
            // get the seeds 71 to 74.
            cfg.seed = uint32_t(70 + u);
            results->attach(u, cfg);
        }
        // Started last, when every unit has its result generator attached.
        sim->start();
    }
    ~MalformedHome() {
        // The simulator stops while the generators still exist. They were built on a reference to
        // it, so they are released next, before the simulator itself.
        sim->stop();
        results.reset();
    }
};

}  // namespace

// ---- the command line ------------------------------------------------------------------------

TEST(CommandLine, HelpVersionUnknownOptionsAndBadValues) {
    TempHome scratch;  // outputs, a file and the OSTELIN_HOME that nothing may touch
    // Handed to each child as OSTELIN_HOME. It exists and is empty, so a single file written there
    // shows up in the listing.
    const fs::path envHome = scratch.path() / "env-home";
    fs::create_directories(envHome);
    const fs::path aFile = scratch.path() / "plain-file";
    std::ofstream(aFile) << "x";
    const fs::path newHome = scratch.path() / "not-made";
    const fs::path exeDir = fs::path(OSTELIN_PROGRAM).parent_path();
    // Taken before the first run. The comparison at the end is by name, so it shows files added to
    // or removed from the program's folder by any of the cases.
    const std::set<std::string> exeBefore = listing(exeDir);

    struct Case {
        std::vector<std::string> args;
        int status;
        // Chooses the stream that is searched for said: standard output for help and version,
        // standard error for refusals.
        bool onStdout;
        std::string said;  // a text the output must hold
    };
    const std::string shot = (scratch.path() / "shot.png").string();
    // Several refused lines also name newHome or shot, paths that do not exist yet. A run that
    // made them before it had judged all of its options would be caught by the exists checks
    // below.
    const std::vector<Case> cases = {
        {{"--help"}, 0, true, "--units N"},
        {{"-h"}, 0, true, "--screenshot FILE"},
        {{"--version"}, 0, true, std::string("Ostelin ") + TMain::Version},
        {{"--bogus"}, 2, false, "bogus"},
        {{"-x"}, 2, false, "'x'"},
        {{"extra"}, 2, false, "'extra'"},
        {{"--home"}, 2, false, "home"},
        {{"--home", aFile.string()}, 2, false, "is a file"},
        {{"--home", (aFile / "sub").string()}, 2, false, "cannot be made"},
        {{"--home", newHome.string(), "--bogus"}, 2, false, "bogus"},
        {{"--demo", "--home", newHome.string(), "--units", "abc"}, 2, false, "--units 'abc'"},
        {{"--demo", "--home", newHome.string(), "--units", "0"}, 2, false, "--units '0'"},
        {{"--demo", "--home", newHome.string(), "--units", "33"}, 2, false, "--units '33'"},
        {{"--demo", "--home", newHome.string(), "--units", "4x"}, 2, false, "--units '4x'"},
        {{"--units", "4"}, 2, false, "--units"},
        {{"--screenshot", shot, "--after", "-5"}, 2, false, "--after '-5'"},
        {{"--screenshot", shot, "--after", "0"}, 2, false, "--after '0'"},
        {{"--screenshot", shot, "--after", "1,5"}, 2, false, "--after '1,5'"},
        {{"--after", "3"}, 2, false, "--after"},
        {{"--demo", "--units", "4", "--units", "5"}, 2, false, "--units"},
        {{"--set-password", "--demo"}, 2, false, "--set-password"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += " " + a;
        SCOPED_TRACE("Ostelin" + line);
        // The counter gives each run its own pair of files, case0.out and case0.err and so on, so
        // one case cannot read what another wrote.
        Child run(c.args, scratch.path(), "case" + std::to_string(n++), envHome);
        EXPECT_EQ(run.wait(20000), c.status);
        const std::string out = readText(run.out), err = readText(run.err);
        EXPECT_NE((c.onStdout ? out : err).find(c.said), std::string::npos) << out << err;
        if (c.status != 0) {
            // A refusal leaves standard output empty, so a script that reads it gets no half
            // answer, and its error text points to --help.
            EXPECT_TRUE(out.empty()) << out;
            EXPECT_NE(err.find("--help"), std::string::npos) << err;
        }
        // Nothing written: not the home of the environment, not the home asked for, not the
        // program's folder.
        EXPECT_TRUE(listing(envHome).empty());
        EXPECT_FALSE(fs::exists(newHome));
        EXPECT_FALSE(fs::exists(shot));
    }
    EXPECT_EQ(listing(exeDir), exeBefore);
}

TEST(CommandLine, ReadmeTableIsTheProgramsOwnList) {
    const std::string readme = readText(fs::path(OSTELIN_SOURCE_DIR) / "README.md");
    const std::string table = CommandLine::MarkdownTable().toStdString();
    // The table must appear in the README character for character, so a change to the options
    // means pasting the newly made table there.
    EXPECT_NE(readme.find(table), std::string::npos)
        << "README.md should hold the option table as the program makes it:\n"
        << table;
    // Parsed values come through as given.
    const CommandLine c = CommandLine::Parse({"Ostelin", "--demo", "--units=12", "--home", "/tmp",
                                              "--screenshot", "a.png", "--after", "3"});
    EXPECT_EQ(c.action, CommandLine::Action::Run);
    EXPECT_TRUE(c.demo);
    // Given as one word with an equals sign, while --home and --after take their value from the
    // next word: both spellings have to parse.
    EXPECT_EQ(c.units, 12);
    EXPECT_EQ(c.after, 3);
    EXPECT_EQ(c.home, "/tmp");
    EXPECT_EQ(c.screenshot, "a.png");
    const CommandLine plain = CommandLine::Parse({"Ostelin"});
    EXPECT_EQ(plain.action, CommandLine::Action::Run);
    EXPECT_FALSE(plain.demo);
    EXPECT_FALSE(plain.homeGiven);
    EXPECT_TRUE(plain.screenshot.isEmpty());
}

// ---- start-up warnings -------------------------------------------------------------------------

TEST(StartWarnings, TheSettingsReportStaysOpenWhileCollectionRunsAndStores) {
    MalformedHome h;
    TMsge::Hook = nullptr;  // real boxes: one that waited for its answer would stop this test
    // A box that holds the test is closed after a while, so that the failure shows.
    bool held = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&held] {
        // Closing the modal box ends the nested event loop it runs, so the test gets control back
        // and fails at the check of held instead of hanging.
        if (QWidget* m = QApplication::activeModalWidget()) {
            held = true;
            m->close();
        }
    });
    // Started before the window is built, because a box that blocks could come up during
    // construction. The timer can still fire then, from the box's own event loop.
    guard.start(30000);
    auto main = std::make_unique<TMain>();
    main->show();
    ASSERT_TRUE(waitFor([&] { return main->Collecting(); }, 15000));
    EXPECT_FALSE(held);
    // Looks for the report by its text among the window's own message boxes, and asks for it to be
    // visible, since a closed box may still exist as a child.
    auto reportOpen = [&] {
        for (QMessageBox* b : main->findChildren<QMessageBox*>())
            if (b->isVisible() && b->text().contains("RetryCount=abc")) return true;
        return false;
    };
    EXPECT_TRUE(reportOpen());
    // Rows must reach the day files while the report is still open, which the next check confirms.
    EXPECT_TRUE(waitFor([&] { return storedRows(h.data) > 0; }, 15000));
    EXPECT_TRUE(reportOpen()) << "the report stays until the user closes it";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The guard is still running here, so a modal box raised by closing would not hold the test
    // for good either.
    main->close();
    main.reset();
    guard.stop();
}

TEST(StartWarnings, ProgramNobodyAnswersStoresResultsFromTheFirstSeconds) {
    MalformedHome h;
    Child program({"--home", h.home.path().string()}, h.home.path(), "program");
    ASSERT_GT(program.pid, 0);
    const auto t0 = std::chrono::steady_clock::now();
    bool stored = false;
    // Counts every 200 ms and stops at the first stored row, so a quick start makes a quick test
    // and 10 s is the limit.
    while (!stored && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stored = storedRows(h.data) > 0;
    }
    EXPECT_TRUE(stored) << "nothing stored within 10 s while the settings report is open";
    const int before = storedRows(h.data);
    // Four units at two results a second produce about 12 in 1.5 s. One more stored row is enough
    // to pass, which leaves room for a slow machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_GT(storedRows(h.data), before) << "collection goes on";
    kill(program.pid, SIGTERM);
    // A program that simply died of SIGTERM would give 143 here, so 0 shows that it handled the
    // signal and ended in its normal way.
    EXPECT_EQ(program.wait(20000), 0);
}

// ---- the demo --------------------------------------------------------------------------------

TEST(Demo, TwoDemosStartedTogetherTakeDifferentPortsAndBothCollect) {
    TempHome scratch;
    const fs::path homes[2] = {scratch.path() / "demo-a", scratch.path() / "demo-b"};
    // Both children are started before either is waited for, so that they look for free ports at
    // the same time.
    std::vector<std::unique_ptr<Child>> runs;
    for (int i = 0; i < 2; ++i)
        runs.push_back(std::make_unique<Child>(
            std::vector<std::string>{"--demo", "--units", "2", "--home", homes[i].string(),
                                     "--screenshot", (homes[i] / "shot.png").string(), "--after",
                                     "8"},
            scratch.path(), "demo" + std::to_string(i)));
    std::string lan[2], port[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(homes[i].string());
        EXPECT_EQ(runs[size_t(i)]->wait(60000), 0) << readText(runs[size_t(i)]->err);
        EXPECT_TRUE(fs::exists(homes[i] / "shot.png"));
        EXPECT_GT(storedRows(homes[i] / "Data"), 0);
        IniFile ini(homes[i] / "Ostelin.zin");
        lan[i] = ini.readString("Communication", "LAN_IPAddress", "");
        port[i] = ini.readString("PortArray", "1", "");
        // The title says where the demo's units are.
        const std::string caption =
            IniFile(homes[i] / "Forms.zin").readString("StartDisplay", "CaptionString", "");
        EXPECT_NE(caption.find("ports " + port[i]), std::string::npos) << caption;
        EXPECT_NE(caption.find(lan[i].substr(0, lan[i].size() - 1) + "1-2"), std::string::npos)
            << caption;
    }
    EXPECT_NE(lan[0], lan[1]);
    EXPECT_NE(port[0], port[1]);
}

TEST(Demo, HeldPortsAreLeftForTheNextBlockOrRefused) {
    TempHome home;
    // The usual block's first port held on 127.0.0.1, where the program's channels bind (by
    // this test, or already by someone else: held either way).
    bool bound = false;
    const int fd = boundUdpSocket("127.0.0.1", TDemo::FirstPort, &bound);
    {
        // The third argument limits the search to one block, so with its first port taken Start
        // has nowhere else to go and returns false.
        TDemo only;
        EXPECT_FALSE(only.Start(2, 1.0, 1)) << "the one block tried is held";
    }
    TDemo demo;
    ASSERT_TRUE(demo.Start(2, 1.0));
    EXPECT_NE(demo.Ports()[0], TDemo::FirstPort);
    EXPECT_NE(demo.NetworkBase(), TDemo::Base);
    // The four ports follow each other, also in a block other than the usual one.
    EXPECT_EQ(demo.Ports()[3], demo.Ports()[0] + 3);
    demo.PrepareHome(2);
    IniFile ini(home.file("Ostelin.zin"));
    EXPECT_EQ(ini.readString("Communication", "LAN_IPAddress", ""), demo.NetworkBase() + ".*");
    // The settings count ports from 1 and Ports() from 0, so entry "4" holds Ports()[3].
    EXPECT_EQ(ini.readString("PortArray", "4", ""), std::to_string(demo.Ports()[3]));
    demo.Stop();
    ::close(fd);
}
