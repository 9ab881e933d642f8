// The Crelmo object: settings, transports, counters and the communication log.
#include <crelmo/Crelmo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "library/TRs232c.h"
#include "library/TUdp.h"
#include "platform/IniFile.h"

namespace {

constexpr const char* kSection = "Communication";
constexpr const char* kVersion = "0.99.20";

// A decimal number as the C library's text-to-long conversion reads it with a 32-bit long:
// leading blanks, a sign, digits up to the first non-digit (0 when none), and a value out of
// range held at the nearest end of the 32-bit range rather than cut to its low bits.
int long32(const char* p) {
    long long v = std::strtoll(p, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int(v);
}

// Settings as a private-profile reader gives them: a missing key takes the default, a present
// one is read as a decimal integer (leading blanks, a sign, digits up to the first non-digit).
int readInt(const IniFile* ini, const char* key, int def) {
    if (ini == nullptr || !ini->valueExists(kSection, key)) return def;
    std::string text = ini->readString(kSection, key, "");
    return long32(text.c_str());
}

void writeInt(IniFile* ini, const char* key, int value) {
    if (ini == nullptr) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    ini->writeString(kSection, key, text);
}

// The folder of the host program, with its trailing separator; CRELMO_LOG_DIR overrides it.
void hostFolder(char* out, size_t size) {
    std::string folder;
    if (const char* env = std::getenv("CRELMO_LOG_DIR"); env != nullptr && *env != '\0') {
        folder = env;
    } else {
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            exe[n] = '\0';
            folder = exe;
            size_t slash = folder.rfind('/');
            folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
        }
    }
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (folder.size() >= size) folder.clear();  // too long to keep: the working folder
    std::memcpy(out, folder.c_str(), folder.size() + 1);
}

// The decimal number at p in the manner of strtol.
int numberAt(const char* p) {
    return long32(p);
}

}  // namespace

Crelmo::Crelmo() {
    hostFolder(logFolder_, sizeof logFolder_);
}

Crelmo::~Crelmo() {
    ReleaseTransport();
}

void Crelmo::ReleaseTransport() {
    if (serial_ != nullptr) {
        serial_->Close();
        delete serial_;
        serial_ = nullptr;
    }
    if (udp_ != nullptr) {
        udp_->Close(sockets_);
        delete udp_;
        udp_ = nullptr;
    }
}

bool Crelmo::Open(const int defaultLanPort, const int defaultLanGroup, const char* iniPath) {
    // One transport per object: an earlier one is released first.
    ReleaseTransport();
    std::unique_ptr<IniFile> file;
    if (iniPath != nullptr && *iniPath != '\0') file = std::make_unique<IniFile>(iniPath);
    IniFile* ini = file.get();

    bool result = false;
    mode_ = readInt(ini, "Mode", 0);
    if (mode_ == 0) {
        int port = readInt(ini, "PortNumber", 1);
        int baud = readInt(ini, "Baudrate", 38400);
        int byteSize = readInt(ini, "ByteSize", 8);
        int parity = readInt(ini, "Parity", 0);
        int stopBits = readInt(ini, "StopBits", 0);
        int readTimeout = readInt(ini, "ReadTimeout", 50);
        ip_[2] = readInt(ini, "Serial_GroupNo", 0);
        writeInt(ini, "Serial_GroupNo", ip_[2]);
        std::string device = ini != nullptr ? ini->readString(kSection, "Serial_Device", "") : "";
        serial_ = new crelmo::TRs232c(&counters_.Counter[COMERR::SerialOpens]);
        serial_->Setup(port, baud, uint8_t(byteSize), uint8_t(parity), uint8_t(stopBits), 32000,
                       8000);
        serial_->SetDevice(device);
        serial_->SetTimeouts(0, uint32_t(readTimeout < 0 ? 0 : readTimeout), 10, 10, 10);
        result = serial_->Open();
    } else {
        udp_ = new crelmo::TUdp(&counters_.Counter[COMERR::UdpOpens]);
        char def[64];
        std::snprintf(def, sizeof def, "192.168.%d.*", defaultLanGroup);
        std::string address =
            ini != nullptr ? ini->readString(kSection, "LAN_IPAddress", def) : def;
        std::snprintf(address_, sizeof address_, "%s", address.c_str());  // at most 63 characters
        lanPort_ = readInt(ini, "LAN_PortNumber", defaultLanPort);
        int readTimeout = readInt(ini, "LAN_ReadTimeout", 100);
        DissolutionIP(address_, ip_[0], ip_[1], ip_[2], ip_[3]);
        // A unit on loopback (simulated) holds the LAN port on its own address: the library
        // takes the port on 127.0.0.1, which must then not be a unit's address.
        const bool loopback = ip_[0] == 127;
        const bool ownAddress =
            loopback && ip_[1] == 0 && ip_[2] == 0 && (ip_[3] == 999 || ip_[3] == 1);
        result = udp_->Open(sockets_, lanPort_, readTimeout, loopback ? "127.0.0.1" : nullptr) &&
                 !ownAddress;
        if (ini != nullptr) ini->writeString(kSection, "LAN_IPAddress", address_);
        writeInt(ini, "LAN_PortNumber", lanPort_);
        writeInt(ini, "LAN_ReadTimeout", readTimeout);
    }
    retryCount_ = readInt(ini, "RetryCount", 2);
    errorSleep_ = readInt(ini, "ErrorSleepInterval", 50);
    packetSleep_ = readInt(ini, "PacketSleepInterval", 20);
    byteReplace_ = readInt(ini, "ByteReplace", 1) != 0;
    logWrite_ = readInt(ini, "LogWriteFlg", 0);
    ++counters_.Counter[COMERR::OpenCalls];
    counters_.Counter[COMERR::RetryCountInForce] = retryCount_;
    counters_.Counter[COMERR::ErrorSleepInForce] = errorSleep_;
    counters_.Counter[COMERR::PacketSleepInForce] = packetSleep_;
    writeInt(ini, "RetryCount", retryCount_);
    writeInt(ini, "ErrorSleepInterval", errorSleep_);
    writeInt(ini, "PacketSleepInterval", packetSleep_);
    writeInt(ini, "LogWriteFlg", logWrite_);
    return result;
}

void Crelmo::Close() {
    ReleaseTransport();
    ++counters_.Counter[COMERR::CloseCalls];
}

bool Crelmo::IsReceive() {
    ++counters_.Counter[COMERR::IsReceiveCalls];
    if (serial_ != nullptr) return serial_->InQueue() > 0;
    if (udp_ != nullptr) return udp_->Wait(sockets_) > 0;
    return false;
}

bool Crelmo::GetSelfIP(char* text) {
    if (udp_ == nullptr || text == nullptr) return false;
    return udp_->GetHostIP(text);
}

int Crelmo::GetMode() {
    return mode_;
}

void Crelmo::DissolutionIP(const char* text, int& a, int& b, int& c, int& d) {
    a = b = c = d = 0;
    if (text == nullptr) return;
    a = numberAt(text);
    const char* p = std::strchr(text, '.');
    if (p == nullptr) return;
    b = numberAt(p + 1);
    p = std::strchr(p + 1, '.');
    if (p == nullptr) return;
    c = numberAt(p + 1);
    p = std::strchr(p + 1, '.');
    if (p == nullptr) return;
    d = p[1] == '*' ? 999 : numberAt(p + 1);
}

void Crelmo::Version(char* text) {
    if (text != nullptr) std::memcpy(text, kVersion, std::strlen(kVersion) + 1);
}

void Crelmo::GetErrorInfo(COMERR& info) {
    info = counters_;
}

void Crelmo::ClearErrorInfo() {
    counters_ = COMERR{};
}

void Crelmo::WriteLog(const char* text) {
    if (logWrite_ == 0 || text == nullptr) return;
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char path[300];
    std::snprintf(path, sizeof path, "%sCommLog_%04d.txt", logFolder_, t.tm_year + 1900);
    char line[512];
    int n = std::snprintf(line, sizeof line, "%02d/%02d %02d:%02d:%02d\t%s\r\n", t.tm_mon + 1,
                          t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, text);
    if (n <= 0) return;
    if (n >= int(sizeof line)) n = int(sizeof line) - 1;
    // Opened for every line and appended at its end; a file that cannot be opened loses it.
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t w = write(fd, line, size_t(n));
    (void)w;
    close(fd);
}
