/*
 * Moves blocks of 16-bit words between the program and the controller units over four channel
 * sockets that receive threads share. Construction loads ports, retry settings, ring sizes and the
 * wave list, putting defaults in place of unusable values and noting them. ReadWords and
 * WriteWords both run through Transfer, which finds the unit's channel, raises its request flag,
 * waits for a running poll and makes the exchange under the channel's mutex. The static Convert
 * functions then translate between those words and typed values. OpenSockets binds the channels
 * that units use, while a broadcast can open channel 0 for itself.
 */
#include "link/TWinComms.h"

#include <algorithm>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "link/LinkStore.h"
#include "link/OpsWords.h"
#include "platform/Home.h"
#include "platform/IniFile.h"

TWinComms* WinComms = nullptr;

namespace {

const char* const kIniName = "Ostelin.zin";

IniFile settings() {
    return IniFile(home::file(kIniName));
}

// Splits a wave-select line at commas only (a field may be enclosed in double quotes, with a
// doubled quote inside standing for one); blanks around a field are dropped.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Each pass adds one field, even an empty one, so the result has at least one element and
    // LoadWaveSelect may use f[0] untested. "a,,b" gives three fields, and "a," gives "a" and "".
    for (;;) {
        while (i < n && blank(line[i])) ++i;
        std::string field;
        // A quoted field may hold commas and keeps its inner blanks: "x, ""y""" becomes x, "y".
        // Text between the closing quote and the next comma is dropped, and without a closing
        // quote the field runs to the end of the line.
        if (i < n && line[i] == '"') {
            ++i;
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            while (i < n && line[i] != ',') ++i;
        } else {
            size_t start = i;
            while (i < n && line[i] != ',') ++i;
            field = line.substr(start, i - start);
            while (!field.empty() && blank(field.back())) field.pop_back();
        }
        out.push_back(field);
        if (i >= n) break;
        ++i;  // the comma
    }
    return out;
}

// A whole decimal number of digits only; false otherwise.
bool parseNonNegative(const std::string& s, long* out) {
    // At most nine digits means at most 999999999, which fits even a 32-bit long, so the sum below
    // cannot overflow.
    if (s.empty() || s.size() > 9) return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

// Unlike parseNonNegative this takes a sign. strtol gives the largest or smallest long for a
// number that is too big, so callers that care must test the range, as checkedInteger does.
bool parseInteger(const std::string& s, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != '\0') return false;
    *out = v;
    return true;
}

// Truncates toward zero; 0 when the value is not a number or does not fit 32 bits.
int32_t toInt32(double v) {
    if (!std::isfinite(v)) return 0;
    double t = std::trunc(v);
    // Converting a double outside the range of int32_t is undefined, so the range is tested first.
    // Truncation comes before the test, so 2147483647.9 still passes as 2147483647.
    if (t < -2147483648.0 || t > 2147483647.0) return 0;
    return int32_t(t);
}

const char* const kLanDefault = "192.168.35.*";

// An integer setting within lo..hi; a value that is present but malformed or out of range is
// noted in problems (file, section, key, value and the default used) and gives def.
int checkedInteger(const IniFile& ini, const char* section, const std::string& key, int def, int lo,
                   int hi, std::vector<std::string>& problems) {
    // A missing key is normal and gives the default without a note.
    if (!ini.valueExists(section, key)) return def;
    const std::string raw = ini.readString(section, key, "");
    long v = 0;
    // The blanks are trimmed from a copy, so the note quotes the value just as it stands in the
    // file. RetryCount=25 is outside 0..20, for example, and gives 3 with a note.
    std::string t = raw;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.erase(0, 1);
    if (parseInteger(t, &v) && v >= lo && v <= hi) return int(v);
    problems.push_back(std::string(kIniName) + " [" + section + "] " + key + "=" + raw +
                       ": not a whole number from " + std::to_string(lo) + " to " +
                       std::to_string(hi) + "; " + std::to_string(def) + " is used");
    return def;
}

}  // namespace

TWinComms::TWinComms() {
    // The flags and codes are atomics without initialisers in the class, so they get their first
    // values here, before a receive thread can look at them.
    for (int c = 0; c < kChannels; ++c) {
        ports_[c] = kDefaultPorts[c];
        RequestFlag[c] = 0;
        BusyFlag[c] = 0;
        lastCode_[c] = TWinSocket::kNothingYet;
    }
    LoadSavePortArray(false);
    for (int c = 0; c < kChannels; ++c) channels_[c] = new TWinSocket();

    IniFile ini = settings();
    std::vector<std::string>& bad = SettingProblems;
    RetryCount = checkedInteger(ini, "TWinComms", "RetryCount", 3, 0, 20, bad);
    Timeout = checkedInteger(ini, "TWinComms", "Timeout", 50, 1, 10000, bad);
    ZEVNumeCount[0] =
        checkedInteger(ini, "TWinComms", "ZEV_ZEVNumeCount", 2700, 1, kMaxRingSize, bad);
    ZEVWaveCount[0] =
        checkedInteger(ini, "TWinComms", "ZEV_ZEVWaveCount", 25, 1, kMaxRingSize, bad);
    int ip1, ip2, ip3;
    // Only the verdict matters here: the octets are thrown away, and the address is read again
    // whenever it is needed.
    if (!ReadLanAddress(ip1, ip2, ip3, nullptr))
        bad.push_back(std::string(kIniName) + " [Communication] LAN_IPAddress=" +
                      ini.readString("Communication", "LAN_IPAddress", "") +
                      ": not a network of the form 192.168.35.*; " + kLanDefault + " is used");
    // The checked values are written, so a rejected entry is replaced by its default in the file
    // and the note made above is what keeps the old text. The address and the ports are not
    // written back here.
    ini.writeInteger("TWinComms", "RetryCount", RetryCount);
    ini.writeInteger("TWinComms", "Timeout", Timeout);
    ini.writeInteger("TWinComms", "ZEV_ZEVNumeCount", ZEVNumeCount[0]);
    ini.writeInteger("TWinComms", "ZEV_ZEVWaveCount", ZEVWaveCount[0]);
    // RetryCount is passed on plus one: the default 3 reaches the socket as 4.
    for (int c = 0; c < kChannels; ++c) channels_[c]->SetRetryTimeout(RetryCount + 1, Timeout);

    // The ring sizes of layout 1 are fixed; only those of layout 0 come from the settings.
    ZEVNumeCount[1] = 4000;
    ZEVWaveCount[1] = 25;
    for (int& v : ToolMcuCounter) v = 0;
    for (int& v : ControllerClass) v = 0;
    LoadWaveSelect();
}

TWinComms::~TWinComms() {
    for (int c = 0; c < kChannels; ++c) {
        // Waits for an exchange still running on the channel before its socket goes. The mutexes
        // end with the object, so the threads that use the channels must have stopped before it is
        // deleted.
        std::lock_guard<std::mutex> lock(channelMutex_[c]);
        delete channels_[c];
        channels_[c] = nullptr;
    }
}

void TWinComms::LoadWaveSelect() {
    WaveSelect.clear();
    bool debug = IniFile(home::file("Forms.zin")).readBool("Main", "MainMenu_Debug", false);
    const std::string name = debug ? "WaveSelect.zls" : "WaveSelect_s.zls";
    std::ifstream in(home::file(name), std::ios::binary);
    std::string wrong;
    // Taken before the loop, because reading to the end also puts the stream in a failed state and
    // would make every file look missing.
    const bool missing = !in;
    try {
        std::string line;
        int bad = 0;
        while (in && std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            if (line.empty() || line[0] == ';') continue;
            // Counts as unreadable when shorter than ten characters: 1,3,"Name" has exactly ten
            // and is read, 1,3,Speed has nine and is left out. Blank lines and lines starting with
            // ";" were skipped above and are not counted.
            if (line.size() < 10) {
                ++bad;
                continue;
            }
            std::vector<std::string> f = splitFields(line);
            long number = 0;
            if (!parseNonNegative(f[0], &number)) {
                ++bad;
                continue;
            }
            long factor = 0;
            // Only the number is required. A missing or malformed factor becomes 0 and a missing
            // name becomes empty, without counting the line as bad.
            if (f.size() < 2 || !parseInteger(f[1], &factor)) factor = 0;
            WaveSelectEntry e;
            // Both numbers are cut to 16 bits, the item number unsigned and the factor signed:
            // 65537 becomes item 1, and factor 65535 becomes -1.
            e.Number = int(number & 0xFFFF);
            e.FactorIndex = int(int16_t(uint16_t(factor)));
            e.Name = f.size() >= 3 ? f[2] : std::string();
            WaveSelect.push_back(std::move(e));
        }
        if (bad > 0) wrong = std::to_string(bad) + " line(s) could not be read";
    } catch (...) {
        wrong = "not readable";
    }
    if (!WaveSelect.empty()) {
        // The readable lines are used; the others are named.
        if (!wrong.empty()) noteProblem(name + ": " + wrong + " and are left out");
        return;
    }
    // A damaged table would change stored wave values without a word: the shipped table is used.
    WaveSelect.clear();
    static const WaveSelectEntry shipped[] = {{1, 3, "Speed(rpm)"},    {2, 3, "Current(A)"},
                                              {3, 3, "Voltage(V)"},    {4, 3, "Position(deg)"},
                                              {5, 3, "Torque ref.(Nm)"}};
    // The normal list has just the first two items, speed and current; debug mode has all five.
    const size_t count = debug ? std::size(shipped) : 2;
    WaveSelect.assign(shipped, shipped + count);
    // A missing table is installed from the shipped files at start; only a test home lacks it.
    if (!missing) noteProblem(name + ": " + (wrong.empty() ? "no item" : wrong) +
                              "; the shipped table is used");
}

void TWinComms::noteProblem(const std::string& problem) {
    // LoadWaveSelect can run many times, and the same complaint about its file should appear once.
    if (std::find(SettingProblems.begin(), SettingProblems.end(), problem) == SettingProblems.end())
        SettingProblems.push_back(problem);
}

bool TWinComms::FindWaveSelect(int number, int* factorIndex, std::string* name) const {
    for (const WaveSelectEntry& e : WaveSelect) {
        // Entries hold 16-bit numbers, so the argument is cut the same way: -1 finds item 65535.
        // Either output may be null, and both stay untouched when nothing matches.
        if (e.Number == (number & 0xFFFF)) {
            if (factorIndex) *factorIndex = e.FactorIndex;
            if (name) *name = e.Name;
            return true;
        }
    }
    return false;
}

void TWinComms::LoadSavePortArray(bool save) {
    IniFile ini = settings();
    for (int c = 0; c < kChannels; ++c) {
        // Keys count from 1 and channels from 0: channel 0 is stored under "1".
        std::string key = std::to_string(c + 1);
        if (save)
            ini.writeInteger("PortArray", key, ports_[c]);
        else
            ports_[c] =
                checkedInteger(ini, "PortArray", key, kDefaultPorts[c], 1, 65535, SettingProblems);
    }
}

int TWinComms::Port(int channel) const {
    return channel >= 0 && channel < kChannels ? ports_[channel] : 0;
}

void TWinComms::SetPort(int channel, int port) {
    // Changes only the stored number, which is used when the channel is next opened and reaches
    // the file through LoadSavePortArray(true). A channel outside 0..3 is ignored.
    if (channel >= 0 && channel < kChannels) ports_[channel] = port;
}

TWinSocket* TWinComms::Channel(int channel) {
    return channel >= 0 && channel < kChannels ? channels_[channel] : nullptr;
}

std::mutex& TWinComms::ChannelMutex(int channel) {
    // A reference cannot be null, so a bad index gives the mutex of channel 0. Channel returns
    // null for the same index, and that is the result to test.
    return channelMutex_[channel >= 0 && channel < kChannels ? channel : 0];
}

int TWinComms::LastCode(int channel) const {
    return channel >= 0 && channel < kChannels ? lastCode_[channel].load()
                                               : int(TWinSocket::kNothingYet);
}

bool TWinComms::ReadLanAddress(int& ip1, int& ip2, int& ip3, int* fourth) {
    // The file is read on each call, and the outputs hold a usable network even when the result is
    // false. Callers that can work with the default may therefore ignore the result.
    if (ParseLanAddress(settings().readString("Communication", "LAN_IPAddress", kLanDefault), ip1,
                        ip2, ip3, fourth))
        return true;
    // A malformed text is not used as far as it could be read: the default network stands in.
    ParseLanAddress(kLanDefault, ip1, ip2, ip3, fourth);
    return false;
}

bool TWinComms::ParseLanAddress(const std::string& text, int& ip1, int& ip2, int& ip3,
                                int* fourth) {
    ip1 = ip2 = ip3 = 0;
    if (fourth) *fourth = 999;
    int parts[3] = {0, 0, 0};
    bool ok = true;
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        size_t dot = text.find('.', pos);
        std::string part =
            text.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        long v = 0;
        // A part that is not a number leaves 0, while one above 255 is kept as read: "300.1.2.*"
        // gives ip1 300 and false.
        if (!parseNonNegative(part, &v) || v > 255) ok = false;
        parts[i] = int(v);
        if (dot == std::string::npos) {
            ok = false;
            // With a dot missing, the position moves to the end of the text, where substr still
            // gives an empty string instead of throwing. The remaining parts then read as empty
            // and the result stays false.
            pos = text.size();
        } else {
            pos = dot + 1;
        }
    }
    ip1 = parts[0];
    ip2 = parts[1];
    ip3 = parts[2];
    std::string last = text.substr(pos);
    int four = 999;
    // Anything that begins with "*" leaves the fourth part at 999. The rest of the text is taken
    // whole, so a fifth part as in "1.2.3.4.5" leaves "4.5", which is no number, and the result is
    // false.
    if (last.empty() || last[0] != '*') {
        long v = 0;
        if (parseNonNegative(last, &v) && v <= 255)
            four = int(v);
        else
            ok = false;
    }
    if (fourth) *fourth = four;
    return ok;
}

bool TWinComms::UnitAddressText(int unit, std::string& out) {
    return UnitAddressText(unit, LinkGroupIndex(), out);
}

bool TWinComms::UnitAddressText(int unit, int group, std::string& out) {
    out.clear();
    if (unit < 1 || unit > kUnits) return false;
    int ip1, ip2, ip3;
    // A malformed LAN_IPAddress gives no address here, whereas PrepareChannelAddress goes on with
    // the default network.
    if (!ReadLanAddress(ip1, ip2, ip3, nullptr)) return false;
    char text[24];
    if (!TWinSocket::MakeDestination(text, sizeof text, unit, group, ip1, ip2, ip3)) return false;
    out = text;
    return true;
}

void TWinComms::PrepareChannelAddress(int channel) {
    TWinSocket* s = Channel(channel);
    if (!s) return;
    int ip1, ip2, ip3;
    ReadLanAddress(ip1, ip2, ip3, nullptr);
    s->SetAddress(LinkGroupIndex(), ip1, ip2, ip3);
}

bool TWinComms::LocalBindAddress(int ip1, int ip2, int octet3, std::string& out) {
    out.clear();
    // The text is empty both for real units and on refusal, so callers must go by the result and
    // not by the text.
    if (ip1 != 127) return true;
    // Units on loopback (simulated) hold the channel ports on their own addresses; the program
    // takes the same port numbers on 127.0.0.1, which no unit may have.
    if (ip2 == 0 && octet3 == 0) return false;
    out = "127.0.0.1";
    return true;
}

bool TWinComms::LocalBindAddress(std::string& out) {
    int ip1, ip2, ip3;
    ReadLanAddress(ip1, ip2, ip3, nullptr);
    return LocalBindAddress(ip1, ip2, ip3 + LinkGroupIndex(), out);
}

bool TWinComms::OpenChannel(int channel) {
    if (channel < 0 || channel >= kChannels) return false;
    std::string local;
    if (!LocalBindAddress(local)) return false;
    std::lock_guard<std::mutex> lock(channelMutex_[channel]);
    return channels_[channel]->OpenPort(ports_[channel], local.empty() ? nullptr : local.c_str());
}

// A broadcast goes out on channel 0. When no unit uses that channel its socket is closed: it is
// opened for the broadcast (the channel lock is held) and closed again afterwards, so that the
// broadcast really leaves the program, or fails when the port cannot be had.
template <typename Exchange>
int TWinComms::Broadcast(Exchange exchange, bool loopbackOk, const std::string& local) {
    TWinSocket& s = *channels_[0];
    // A socket that units already use is left open afterwards; only one opened below is closed
    // again.
    if (s.IsOpen()) return exchange(s, LinkGroupIndex());
    if (!loopbackOk || !s.OpenPort(ports_[0], local.empty() ? nullptr : local.c_str()))
        return TWinSocket::kSendFailed;
    const int code = exchange(s, LinkGroupIndex());
    s.ClosePort();
    return code;
}

bool TWinComms::OpenSockets() {
    int units[kChannels] = {};
    for (int u = 0; u < kUnits; ++u) {
        int c = LinkUnitChannel(u + 1);
        // A unit whose table entry names no channel 0..3 is passed over and does not make the
        // result false.
        if (c >= 0 && c < kChannels) ++units[c];
    }
    bool ok = true;
    for (int c = 0; c < kChannels; ++c) {
        // Done before the test for units, because Broadcast may later open channel 0 although no
        // unit uses it, and the socket needs the network by then.
        PrepareChannelAddress(c);
        if (units[c] == 0) continue;
        if (!OpenChannel(c)) ok = false;
    }
    return ok;
}

void TWinComms::CloseSockets() {
    for (int c = 0; c < kChannels; ++c) {
        std::lock_guard<std::mutex> lock(channelMutex_[c]);
        channels_[c]->ClosePort();
    }
}

int TWinComms::ChannelOfUnit(int unit, int* group) const {
    // The group is set even when the result is -1.
    if (group) *group = LinkGroupIndex();
    if (unit == kAllUnits) return 0;
    if (unit < 1 || unit > kUnits) return -1;
    int c = LinkUnitChannel(unit);
    return c >= 0 && c < kChannels ? c : -1;
}

bool TWinComms::WaitChannelFree(int channel, TLinkUi* keepAlive) {
    if (channel < 0 || channel >= kChannels) return false;
    if (BusyFlag[channel].load() == 0) return true;  // the usual case: no clock read
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(kChannelWaitMs);
    auto lastEvents = start;
    for (;;) {
        // The flag is tested before the deadline, so a poll that ended while window events took a
        // long time still counts as free.
        if (BusyFlag[channel].load() == 0) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        if (keepAlive && now - lastEvents >= std::chrono::milliseconds(TWinSocket::IdleSliceMs)) {
            keepAlive->ProcessMessages();
            lastEvents = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {
// Depth of transfers in progress on this thread: a transfer asked for while the window thread
// processes its events inside another transfer is refused (it would wait for the channel lock
// its own thread holds, or run on a channel object in the middle of a call).
thread_local int tTransferDepth = 0;

// Fits the member call to the plain function and pointer that SetIdleHook takes.
void ProcessEvents(void* ui) {
    static_cast<TLinkUi*>(ui)->ProcessMessages();
}
}  // namespace

template <typename Exchange>
bool TWinComms::Transfer(int unit, Exchange exchange) {
    int group = 0;
    int c = ChannelOfUnit(unit, &group);
    if (c < 0) return false;
    // Refused before any flag is raised or lock is taken. LastCode then shows kNothingYet, which
    // sets this apart from an exchange that failed.
    if (tTransferDepth > 0) {
        lastCode_[c] = TWinSocket::kNothingYet;
        return false;
    }
    std::string local;
    // Worked out before the channel is requested, so the settings file is not read under the lock.
    // For a single unit the value stays false and is not used.
    const bool loopbackOk = unit == kAllUnits && LocalBindAddress(local);
    // On the window thread the events go on while the unit is waited for (see TLinkUi).
    TLinkUi& ui = LinkUi();
    TLinkUi* keepAlive = ui.ProcessesDuringTransfers() ? &ui : nullptr;
    // Raised before the wait, since WaitChannelFree may already process window events that ask for
    // another transfer.
    ++tTransferDepth;
    // Counted rather than set to 1, so when transfers from several threads overlap, the flag falls
    // to 0 only after the last of them and polls stay away until then.
    RequestFlag[c].fetch_add(1);
    WaitChannelFree(c, keepAlive);
    int code;
    {
        // A poll that outlasted the wait still holds the lock: the transfer goes on after it.
        std::lock_guard<std::mutex> lock(channelMutex_[c]);
        TWinSocket& s = *channels_[c];
        // The hook is set and cleared under the lock, so a poll by a receive thread on the same
        // socket cannot run the window's events from the wrong thread.
        if (keepAlive) s.SetIdleHook(ProcessEvents, keepAlive);
        code = unit == kAllUnits ? Broadcast(exchange, loopbackOk, local) : exchange(s, group);
        s.SetIdleHook(nullptr, nullptr);
    }
    lastCode_[c] = code;
    RequestFlag[c].fetch_sub(1);
    --tTransferDepth;
    return code == TWinSocket::kDone;
}

bool TWinComms::WriteWords(int unit, int block, const short* data, const char* address, int count) {
    // The captures by reference hold because Transfer runs the exchange before it returns.
    return Transfer(unit, [&](TWinSocket& s, int group) {
        return s.WriteWords(unit, group, block, data, address, count);
    });
}

bool TWinComms::ReadWords(int unit, int block, short* buffer, const char* address, int count) {
    // A broadcast has no answer to read. LastCode keeps its earlier value.
    if (unit == kAllUnits) return false;
    return Transfer(unit, [&](TWinSocket& s, int group) {
        return s.ReadWords(unit, group, block, buffer, address, count);
    });
}

// Like the other codecs this returns the next position, so a record can be described once as a
// chain of calls and dir decides whether the chain reads or writes. The position advances for any
// dir.
short* TWinComms::ConvertWord(short* value, short* words, int dir) {
    if (dir == 0)
        *value = words[0];
    else if (dir == 1)
        words[0] = *value;
    return words + 1;
}

short* TWinComms::ConvertScaled(float* value, short* words, int divisor, int dir) {
    if (dir == 0) {
        *value = float(double(opswords::Join32(words)) / divisor);
    } else if (dir == 1) {
        double v = *value;
        // Offsets float error before toInt32 truncates: 0.29 is held as 0.28999999, which times
        // 100 would give 28, but with the nudge gives 29. It is added before the multiplication
        // and so grows with the divisor, staying below one raw count only for divisors under
        // 10000.
        v += v >= 0 ? 0.0001 : -0.0001;
        opswords::Split32(toInt32(v * divisor), words);
    }
    return words + 2;
}

short* TWinComms::ConvertQ16(float* value, short* words, int dir) {
    if (dir == 0)
        *value = float(double(opswords::Join32(words)) / 65536.0);
    else if (dir == 1)
        opswords::Split32(toInt32(double(*value) * 65536.0), words);
    return words + 2;
}

short* TWinComms::ConvertFloatBits(float* value, short* words, int dir) {
    if (dir == 0) {
        // The bit pattern moves unchanged, so 1.0 travels as 0x3F800000. memcpy is used because
        // reading a float through an integer pointer is undefined.
        uint32_t bits = uint32_t(opswords::Join32(words));
        std::memcpy(value, &bits, 4);
    } else if (dir == 1) {
        uint32_t bits;
        std::memcpy(&bits, value, 4);
        opswords::Split32(int32_t(bits), words);
    }
    return words + 2;
}

short* TWinComms::ConvertText(char* bytes, short* words, int count, int dir) {
    if (count > 0) {
        if (dir == 0)
            std::memcpy(bytes, words, size_t(count));
        else if (dir == 1)
            std::memcpy(words, bytes, size_t(count));
    }
    // count is in bytes and the step in words, so keep it even: 7 bytes advance only 3 words, and
    // the next codec would start on the word that holds the seventh byte.
    return words + (count > 0 ? count / 2 : 0);
}

void TWinComms::SwapBytes(char* text, int length) {
    // An odd last byte stays where it is: "ABCDE" becomes "BADCE".
    for (int i = 0; i + 1 < length; i += 2) {
        char t = text[i];
        text[i] = text[i + 1];
        text[i + 1] = t;
    }
}
