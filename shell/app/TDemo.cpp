#include "shell/app/TDemo.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "link/SpindleReceiveSetting.h"
#include "shell/TDBase.h"
#include "sim/SimResults.h"
#include "sim/UnitSimulator.h"

void TDemo::PrepareHome(int units) {
    IniFile ini(home::file("Ostelin.zin"));
    ini.writeString("Communication", "LAN_IPAddress", std::string(Base) + ".*");
    ini.writeInteger("Communication", "GroupIndex", 0);
    for (int c = 0; c < 4; ++c) ini.writeInteger("PortArray", std::to_string(c + 1), FirstPort + c);
    for (int u = 1; u <= 32; ++u) {
        char key[8];
        std::snprintf(key, sizeof key, "%02d", u);
        ini.writeString("Communication", key, std::to_string((u - 1) % 4));
    }
    ini.writeString("CSV save", "Numerical", "1");

    IniFile forms(home::file("Forms.zin"));
    forms.writeBool("StartDisplay", "Collect", true);
    forms.writeBool("StartDisplay", "Numerical", true);
    forms.writeString("StartDisplay", "CaptionString", "- demo with simulated units");
    if (!forms.valueExists("CNume", "DisplayType")) forms.writeInteger("CNume", "DisplayType", 1);

    // The receive settings: the demo units are collected with their numerical results.
    auto db = std::make_unique<TDBase>();  // large: the latest waves of every unit
    for (int u = 1; u <= 32; ++u) {
        const bool on = u <= units;
        db->SetReceiveValue(u, SpindleReceiveSetting::Enabled, on ? 1 : 0);
        db->SetReceiveValue(u, SpindleReceiveSetting::Numerical, on ? 1 : 0);
        db->SetReceiveValue(u, SpindleReceiveSetting::NumericalJudge, 0);
        db->SetReceiveValue(u, SpindleReceiveSetting::Wave, 0);
    }
    db->ReceiveSettings(1);
    // The data folder exists beforehand, so the first start shows no "folder created" box.
    std::error_code ec;
    std::filesystem::create_directories(db->DataFolder(), ec);
}

bool TDemo::Start(int units, double ratePerSecond) {
    sim_ = std::make_unique<UnitSimulator>(
        Base, std::array<int, 4>{FirstPort, FirstPort + 1, FirstPort + 2, FirstPort + 3});
    if (!sim_->valid()) return false;
    for (int u = 1; u <= units; ++u) sim_->addUnit(u, (u - 1) % 4);
    results_ = std::make_unique<SimResults>(*sim_);
    SimResultConfig cfg;
    cfg.layout = 0;
    cfg.ratePerSecond = ratePerSecond;
    cfg.ngPercent = 10;
    for (int u = 1; u <= units; ++u) {
        cfg.seed = uint32_t(1000 + u);
        results_->attach(u, cfg);
    }
    sim_->start();
    return true;
}

void TDemo::Stop() {
    if (sim_) sim_->stop();
    results_.reset();
    sim_.reset();
}

TDemo::TDemo() = default;
TDemo::~TDemo() {
    Stop();
}
