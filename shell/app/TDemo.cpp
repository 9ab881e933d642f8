#include "shell/app/TDemo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "link/SpindleReceiveSetting.h"
#include "maintenance/ui/WorkRegistration.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "sim/SimAmplifier.h"
#include "sim/SimClock.h"
#include "sim/SimCommands.h"
#include "sim/SimMonitors.h"
#include "sim/SimMotor.h"
#include "sim/SimParameters.h"
#include "sim/SimProgram.h"
#include "sim/SimResults.h"
#include "sim/SimRings.h"
#include "sim/SimTool.h"
#include "sim/SimToolMcu.h"
#include "sim/UnitSimulator.h"
#include "waves/WaveMultiSettings.h"
#include "waves/WaveSettings.h"

void TDemo::PrepareHome(int units) const {
    IniFile ini(home::file("Ostelin.zin"));
    ini.writeString("Communication", "LAN_IPAddress", base_ + ".*");
    ini.writeInteger("Communication", "GroupIndex", 0);
    for (int c = 0; c < 4; ++c)
        ini.writeInteger("PortArray", std::to_string(c + 1), ports_[size_t(c)]);
    for (int u = 1; u <= 32; ++u) {
        char key[8];
        std::snprintf(key, sizeof key, "%02d", u);
        ini.writeString("Communication", key, std::to_string((u - 1) % 4));
    }
    ini.writeString("CSV save", "Numerical", "1");

    IniFile forms(home::file("Forms.zin"));
    forms.writeBool("StartDisplay", "Collect", true);
    forms.writeBool("StartDisplay", "Numerical", true);
    forms.writeString("StartDisplay", "CaptionString", "- demo with simulated units on " + Where());
    if (!forms.valueExists("CNume", "DisplayType")) forms.writeInteger("CNume", "DisplayType", 1);
    // A sample work layout on a picture of the workpiece, opened by Monitor > Work.
    const auto layout = WriteDemoWorkLayout(home::dir(), units);
    if (!forms.valueExists("CWork", "LastOpenFileName"))
        forms.writeString("CWork", "LastOpenFileName", layout.string());

    // The receive settings: the demo units are collected with their numerical results and
    // their four-channel waves.
    auto db = std::make_unique<TDBase>();  // large: the latest waves of every unit
    for (int u = 1; u <= 32; ++u) {
        const bool on = u <= units;
        db->SetReceiveValue(u, SpindleReceiveSetting::Enabled, on ? 1 : 0);
        db->SetReceiveValue(u, SpindleReceiveSetting::Numerical, on ? 1 : 0);
        db->SetReceiveValue(u, SpindleReceiveSetting::NumericalJudge, 0);
        db->SetReceiveValue(u, SpindleReceiveSetting::Wave, on ? 2 : 0);  // four channels
    }
    db->ReceiveSettings(1);
    // The wave monitor shows every slot of the demo's waves.
    const auto waveFile = home::file(WaveSettings::FileName(0));
    if (!std::filesystem::exists(waveFile)) {
        WaveSettings w = WaveSettings::Defaults(0);
        for (int k = 0; k < WaveSettings::Slots; ++k) {
            w.Slot[k].Display = 1;
            w.Slot[k].LineWidth = 1;
        }
        w.Save(waveFile);
    }
    // The multi-spindle wave monitor follows the demo's units: slot k of each page shows unit
    // k + 1, all programs.
    const auto multiFile = home::file(WaveMultiSettings::FileName);
    if (!std::filesystem::exists(multiFile)) {
        WaveMultiSettings m = WaveMultiSettings::Defaults();
        for (int p = 0; p < WaveMultiSettings::Pages; ++p)
            for (int k = 0; k < std::min(units, WaveMultiSettings::SlotsPerPage); ++k)
                m.Filters[p][k].Unit = k + 1;
        m.Save(multiFile);
    }
    // The data folder exists beforehand, so the first start shows no "folder created" box.
    std::error_code ec;
    std::filesystem::create_directories(db->DataFolder(), ec);
    WriteExampleToolTable();
}

std::string TDemo::ToolTypeOfKind(int kind) {
    const ToolRecord r = SimDemoToolRecord(kind);
    return std::string(r.Tool_type_name, strnlen(r.Tool_type_name, sizeof r.Tool_type_name));
}

void TDemo::WriteExampleToolTable() {
    // One table per tool the demo units hold (the three tool kinds take turns over the units),
    // with the type, scale and ranges of the unit's own record, so that the pickers, the program
    // limits and a transmit to a demo unit agree. Each shares one motor type file. A table the
    // user already has (or changed) is kept.
    struct Line {
        std::string key;
        std::string value;
    };
    auto number = [](const char* format, double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, format, v);
        return std::string(buf);
    };
    auto toolLines = [&number](int kind) {
        const ToolRecord r = SimDemoToolRecord(kind);
        auto name = [](const char* field, size_t size) {
            return std::string(field, strnlen(field, size));
        };
        return std::vector<Line>{
            {"Tool_type_name", name(r.Tool_type_name, sizeof r.Tool_type_name)},
            {"Motor_type_name", name(r.Motor_type_name, sizeof r.Motor_type_name)},
            {"Model_number", name(r.Model_number, sizeof r.Model_number)},
            {"Motor_type_file", "DemoMotor.txt"},
            {"Full_scale", number("%.1f", double(r.Full_scale))},
            {"Gear_rate", number("%.2f", double(r.Gear_rate))},
            {"CAL_voltage", "2.50"},
            {"CAL_alowance", "10"},
            {"ZERO_alowance", "10"},
            {"Lead", "0.00"},
            {"Maxmum_stroke", "0.0"},
            {"Full_scale_out", "2.50"},
            {"Offset_gear", "0"},
            {"Motor_EEPROM_pos", std::to_string(r.Motor_EEPROM_pos)},
            {"acc_time", std::to_string(r.acc_time)},
            {"TDKind", std::to_string(r.TDKind)},
            {"TrqInpMax", number("%.1f", double(r.TrqInpMax))},
            {"TrqCoef", "1.00"},
            {"SpdInpMax", std::to_string(r.SpdInpMax)},
            {"orgn_drct", "0"},
            {"orgn_spd_Q16", "100.0"},
            {"creep_spd_Q16", "10.0"},
            {"kp_id_Q16", "0.8"},
            {"ki_id_Q16", "0.05"},
            {"kp_iq_Q16", "0.8"},
            {"ki_iq_Q16", "0.05"},
            {"kp_omega_Q16", "1.5"},
            {"ki_omega_Q16", "0.02"},
            {"itg_pos_lmt", "1000"},
            {"in_position", "16"},
            {"E_thrmal_snstv", "100"},
        };
    };
    const std::vector<Line> motor = {
        {"EEPROM_position", "1"},  {"Encoder_type", "1"},    {"mag_pole_N", "8"},
        {"enc_offset", "0"},       {"ratd_crnt_Q16", "4.2"}, {"max_ratd_crnt_Q16", "12.6"},
        {"max_spd_Q16", "3000.0"}, {"Ke_Q16", "0.12"},       {"La_Q16", "0.0015"},
        {"enc_base_reso", "2048"}, {"enc_magnify", "4"},     {"spd_Imax_Q16_if", "3000.0"},
        {"i_Smax_Q16_if", "12.6"},
    };
    // Key padded to 20 characters: lines shorter than that are not read.
    auto text = [](const char* title, const std::vector<Line>& lines) {
        std::string out = std::string("; ") + title + "\r\n";
        for (const Line& l : lines) {
            std::string key = l.key;
            key.resize(std::max<size_t>(key.size(), 20), ' ');
            out += key + ", " + l.value + "\r\n";
        }
        return out;
    };
    const std::filesystem::path folder = TDBase::ToolTableFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    for (int kind = 0; kind < ToolKinds; ++kind)
        files.emplace_back(folder / (ToolTypeOfKind(kind) + ".tlst"),
                           text("Demo tool table", toolLines(kind)));
    files.emplace_back(folder / "DemoMotor.txt", text("Demo motor type", motor));
    for (const auto& [path, body] : files)
        if (!std::filesystem::exists(path, ec))
            TFiles::WriteWholeFile(path, body.data(), body.size());
}

namespace {
// True when a socket that does not share its port can bind 127.0.0.1 at port now: the
// program's channel sockets take the demo's ports there.
bool loopbackPortFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}
}  // namespace

std::string TDemo::Where() const {
    char text[96];
    std::snprintf(text, sizeof text, "%s.1-%d, ports %d-%d", base_.c_str(), std::max(1, units_),
                  ports_[0], ports_[3]);
    return text;
}

bool TDemo::Start(int units, double ratePerSecond, int attempts) {
    Stop();
    units_ = units;
    // The usual block first, then blocks that differ in both network and ports, drawn from the
    // process id so that demos started together try different ones.
    std::mt19937 pick(uint32_t(::getpid()) * 2654435761u ^
                      uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < attempts && !sim_; ++attempt) {
        std::string base = Base;
        int first = FirstPort;
        if (attempt > 0) {
            base = "127.77." + std::to_string(36 + int(pick() % 200));
            first = 40000 + 4 * int(pick() % 2000);
        }
        const std::array<int, 4> ports{first, first + 1, first + 2, first + 3};
        if (!std::all_of(ports.begin(), ports.end(), loopbackPortFree)) continue;
        auto sim = std::make_unique<UnitSimulator>(base, ports);
        bool bound = sim->valid();
        for (int u = 1; bound && u <= units; ++u) bound = sim->addUnit(u, (u - 1) % 4);
        if (!bound) continue;  // another program holds a unit's address and port
        sim_ = std::move(sim);
        base_ = base;
        ports_ = ports;
    }
    if (!sim_) return false;
    for (int u = 1; u <= units; ++u) {
        commands_.push_back(std::make_unique<SimCommands>(*sim_->unit(u)));
        commands_.back()->fieldbus().setAreaChanges(200);  // live fieldbus data, about 1 s
        motors_.push_back(std::make_unique<SimMotor>(*sim_->unit(u)));
        // A running clock, amplifiers with their presets and a few alarms in the history (the
        // behaviours keep their state in the unit's hooks).
        SimClock{*sim_->unit(u)};
        SimAmplifier{*sim_->unit(u)};
        SimStoreAmpPresets(*commands_.back());
        const uint16_t codes[4][2] = {{21, 0}, {6, uint16_t(u % 31 + 1)}, {38, 16}, {14, 3}};
        for (int a = 0; a < 4; ++a) {
            const uint16_t date[3] = {0x2405, uint16_t(0x1009 + (a << 8)), uint16_t(0x3000 + a)};
            SimRings::AppendAlarm(*sim_->unit(u), codes[a][0], date, codes[a][1]);
        }
        // The history index words ("R047210", "R047213") follow the demo's rings, so that
        // the numerical monitor's Receive and the history windows find the unit's results.
        SimRings::MirrorHistoryIndex(*sim_->unit(u));
        monitors_.push_back(std::make_unique<SimMonitors>(*sim_->unit(u)));
        // Each unit holds a tool; the three tool kinds take turns over the units.
        const ToolRecord tool = SimDemoToolRecord((u - 1) % ToolKinds, u);
        SimStoreToolRecord(*sim_->unit(u), tool);
        if (tool.TDKind == 0)
            toolMcus_.push_back(std::make_unique<SimToolMcu>(*sim_->unit(u), *commands_.back()));
        // Port, fieldbus and "Others" settings, so backups and their views show real values.
        SimDemoParameters(*sim_->unit(u), u);
        // A few programs under the tool's type, so Receive, Check and Transmit work.
        const std::string type(tool.Tool_type_name,
                               strnlen(tool.Tool_type_name, sizeof tool.Tool_type_name));
        for (int n : {1, 2, 5})
            SimStoreProgram(*sim_->unit(u), n,
                            SimDemoProgram(tool.Full_scale * 0.1f * float(n + 3), 300),
                            type.c_str(), datetime::now());
    }
    results_ = std::make_unique<SimResults>(*sim_);
    SimResultConfig cfg;
    cfg.logLimit = 64;  // the demo runs for hours: its units remember only recent results
    cfg.layout = 0;
    cfg.ratePerSecond = ratePerSecond;
    cfg.ngPercent = 10;
    cfg.waves = true;
    for (int u = 1; u <= units; ++u) {
        cfg.seed = uint32_t(1000 + u);
        results_->attach(u, cfg);
    }
    // A workpiece takes one tightening of each unit, so its serial number changes once all
    // units have delivered.
    results_->setWorkpieceEvery(units);
    sim_->start();
    return true;
}

void TDemo::Stop() {
    if (sim_) sim_->stop();
    results_.reset();
    toolMcus_.clear();  // they hold their unit's command behaviours
    commands_.clear();
    motors_.clear();
    monitors_.clear();
    sim_.reset();
}

TDemo::TDemo() = default;
TDemo::~TDemo() {
    Stop();
}
