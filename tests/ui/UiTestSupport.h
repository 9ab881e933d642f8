// Helpers of the window tests: a message-box recorder that answers instead of the user, the
// home of a collecting program, modal-window and number-pad drivers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QList>
#include <QTimer>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/SpindleReceiveSetting.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TShippedFiles.h"
#include "support/TempHome.h"

class MessageRecorder {
public:
    explicit MessageRecorder(int answer = TMsge::IDYES) : answer_(answer) {
        TMsge::Hook = [this](const TMsge::Box& b) {
            boxes.append(b);
            return answer_;
        };
    }
    ~MessageRecorder() { TMsge::Hook = nullptr; }
    void setAnswer(int a) { answer_ = a; }
    bool shown(int number) const {
        for (const auto& b : boxes)
            if (b.number == number) return true;
        return false;
    }
    QList<TMsge::Box> boxes;

private:
    int answer_;
};

// Writes the channel of each unit 1..32, channelOf(u), into ini (the home's Ostelin.zin).
template <class F>
void WriteUnitChannels(IniFile& ini, F channelOf) {
    for (int u = 1; u <= 32; ++u) {
        char key[8];
        std::snprintf(key, sizeof key, "%02d", u);
        ini.writeString("Communication", key, std::to_string(channelOf(u)));
    }
}

// Makes the folder dir and sets it as the home's data folder.
inline void WriteDataFolder(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    IniFile(home::file("FolderSetting.zin")).writeString("Folder", "DataSave", dir.string() + "/");
}

// Saves the home's receive settings: the first `units` units enabled with numerical results of
// every judgement and waves (0 none, 1 two channels, 2 four) of every judgement, the rest off.
inline void WriteReceiveSettings(int units, int waves) {
    auto db = std::make_unique<TDBase>();
    for (int u = 1; u <= 32; ++u) {
        db->SetReceiveValue(u, SpindleReceiveSetting::Enabled, u <= units);
        db->SetReceiveValue(u, SpindleReceiveSetting::Numerical, u <= units);
        db->SetReceiveValue(u, SpindleReceiveSetting::NumericalJudge, 0);
        db->SetReceiveValue(u, SpindleReceiveSetting::Wave, u <= units ? waves : 0);
        db->SetReceiveValue(u, SpindleReceiveSetting::WaveJudge, 0);
    }
    db->ReceiveSettings(1);
}

// A home folder (the current home::dir()) for the program collecting from simulated units at
// lan ("127.X.Y.*") on ports: units 1..32 spread over the four channels, the numerical CSV file
// on, the data folder dataDir, Collect switched on at start, and the first `units` units
// enabled with numerical results of every judgement and waves (0 none, 1 two channels, 2 four).
inline void WriteCollectingHome(const std::string& lan, const std::array<int, 4>& ports,
                                const std::filesystem::path& dataDir, int units, int waves) {
    IniFile ini(home::file("Ostelin.zin"));
    ini.writeString("Communication", "LAN_IPAddress", lan);
    for (int c = 0; c < 4; ++c)
        ini.writeInteger("PortArray", std::to_string(c + 1), ports[size_t(c)]);
    WriteUnitChannels(ini, [](int u) { return (u - 1) % 4; });
    ini.writeString("CSV save", "Numerical", "1");
    WriteDataFolder(dataDir);
    IniFile(home::file("Forms.zin")).writeBool("StartDisplay", "Collect", true);
    WriteReceiveSettings(units, waves);
}

// Where the simulated units of a test answer: the program's LAN address ("127.X.Y.*"), the
// simulator's base ("127.X.Y") and the four channels' ports.
struct UnitNetwork {
    std::string lan;
    std::string simBase;
    std::array<int, 4> ports{};
};

// WriteCollectingHome on a loopback address and ports nobody else uses, which it returns.
inline UnitNetwork WriteUniqueCollectingHome(const std::filesystem::path& dataDir, int units,
                                             int waves) {
    UnitNetwork net;
    net.lan = uniqueLoopbackBase();
    net.simBase = net.lan.substr(0, net.lan.size() - 2);
    const int base = uniquePortBase();
    for (int c = 0; c < 4; ++c) net.ports[size_t(c)] = base + c;
    WriteCollectingHome(net.lan, net.ports, dataDir, units, waves);
    return net;
}

// Lets the event loop handle what is waiting (a few rounds, for events that post others).
inline void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Makes and shows the program's main window and lets it settle.
inline std::unique_ptr<TMain> ShowMain() {
    auto main = std::make_unique<TMain>();
    main->show();
    settle();
    return main;
}

// Runs body on the next modal widget of type T once the event loop runs (body must close it).
template <class T>
void onModal(std::function<void(T*)> body) {
    QTimer::singleShot(0, [body] {
        T* d = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        body(d);
    });
}

// Presses keys on the number pad (AKeyN) once it is shown: a poll of the open pad, so that it
// also reaches a pad opened inside a modal event loop.
inline void typeOnPad(std::vector<int> keys) {
    auto* t = new QTimer;
    QObject::connect(t, &QTimer::timeout, [t, keys] {
        if (!AKeyN || !AKeyN->isVisible()) return;
        t->stop();
        t->deleteLater();
        for (int k : keys) AKeyN->PressKey(k);
    });
    t->start(5);
}

// A home folder with the shipped files, the data store, messages (answered and recorded by
// messages) and the window texts, set as the program's globals for the test's lifetime.
struct ShippedHome {
    TempHome home;
    std::unique_ptr<TDBase> db;
    std::unique_ptr<TMsge> msge;
    std::unique_ptr<TLanguage> language;
    MessageRecorder messages;
    ShippedHome() {
        TShippedFiles::InstallMissing();
        db = std::make_unique<TDBase>();
        DBase = db.get();
        msge = std::make_unique<TMsge>();
        Msge = msge.get();
        language = std::make_unique<TLanguage>();
        Language = language.get();
    }
    ~ShippedHome() {
        Language = nullptr;
        Msge = nullptr;
        DBase = nullptr;
    }
};

// A home folder with the data store, the result database and messages (answered OK and
// recorded by boxes), set as the program's globals for the test's lifetime; lists are
// separated by commas.
struct ResultsHome {
    TempHome home;
    std::unique_ptr<TDBase> base = std::make_unique<TDBase>();
    TDBModule db;
    TMsge msge{home.file("none.zls")};
    MessageRecorder boxes{TMsge::IDOK};
    ResultsHome() {
        DBase = base.get();
        DBModule = &db;
        Msge = &msge;
        DBase->ListSeparator = ",";
    }
    ~ResultsHome() {
        Msge = nullptr;
        DBModule = nullptr;
        DBase = nullptr;
    }
};

// The path of a picture for a person to look at: name in the folder "screenshots" of the
// working folder, made when missing.
inline QString ScreenshotPath(const QString& name) {
    QDir().mkpath("screenshots");
    return QDir("screenshots").absoluteFilePath(name);
}
