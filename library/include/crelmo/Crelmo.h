// Crelmo: framed word reads and writes to a controller unit over UDP or a serial line.
//
// One Crelmo object is one link with one transport. Typical use:
//
//   Crelmo link;
//   if (!link.Open(5000, 1, "/path/to/Crelmo.ini")) { /* see GetErrorInfo */ }
//   short words[10];
//   if (link.ZEVRead(3, 1, words, "R047210", 10)) { /* use words */ }
//   link.Close();
//
// Settings come from section "Communication" of the given ini file (missing keys take their
// defaults; the keys in force are written back). Every operation reports failure by its result
// only; the causes are counted in COMERR and, with LogWriteFlg on, logged in CommLog_<year>.txt.
// An object serves one thread at a time; the frame numbers are shared by all objects.
#pragma once

#include <cstdint>

#if defined(CRELMO_BUILDING)
#define CRELMO_API __attribute__((visibility("default")))
#else
#define CRELMO_API
#endif

// The error counters of one Crelmo object (Crelmo::GetErrorInfo).
struct CRELMO_API COMERR {
    enum Index : int {
        SerialOpens = 0,        // the COM port was opened
        SerialCloses = 1,       // an open COM port was closed
        SerialInputPolls = 2,   // the input queue was queried
        SerialSends = 3,        // a frame was written to the port
        SerialSendErrors = 4,   // fewer bytes were written than asked
        SerialReceives = 5,     // a data reply was read from the port
        SerialSizeErrors = 6,   // the data reply's byte count differed from the expected size
        UdpOpens = 7,           // the send socket was opened (bound or not)
        UdpCloses = 8,          // the sockets were closed
        UdpWaits = 9,           // a readiness wait (or a poll while flushing) was made
        UdpSends = 10,          // a datagram was sent
        UdpSendErrors = 11,     // the send failed
        UdpReceives = 12,       // a datagram was taken after the wait reported one
        UdpReceiveErrors = 13,  // taking it failed (an oversize datagram included)
        OpenCalls = 14,
        CloseCalls = 15,
        IsReceiveCalls = 16,
        WriteCalls = 17,
        WriteFailures = 18,
        ReadCalls = 19,
        ReadFailures = 20,
        RetryCountInForce = 21,      // copied by Open (not a counter)
        ErrorSleepInForce = 22,      // copied by Open
        PacketSleepInForce = 23,     // copied by Open
        ChecksumVerifications = 24,  // a received frame's sum was verified
        ChecksumMismatches = 25,     // the sum differed
        WritesRetried = 26,          // ZEVWrite succeeded after at least one failed attempt
        ReadsRetried = 27,           // ZEVRead succeeded after at least one failed attempt
        WriteAnswers = 28,           // an answer to a write frame was awaited
        BadWriteAnswers = 29,        // the answer was not exactly two bytes beginning with ACK
        Count = 30
    };
    int32_t Counter[Count];
};
static_assert(sizeof(COMERR) == 120, "COMERR is 30 signed 32-bit counters");

namespace crelmo {
class TUdp;
class TRs232c;

// The UDP sockets of one object (handles are -1 when none).
struct SocketSet {
    int sendSocket = -1;
    int receiveSocket = -1;
    bool bound = false;  // the receive socket is bound to the LAN port
};
}  // namespace crelmo

class CRELMO_API Crelmo {
public:
    Crelmo();
    ~Crelmo();
    Crelmo(const Crelmo&) = delete;
    Crelmo& operator=(const Crelmo&) = delete;

    // Reads section "Communication" of iniPath, opens the transport of its Mode (0 serial,
    // else LAN) and writes the settings in force back. An object already open is closed first.
    // A null or empty iniPath opens with every default and writes nothing.
    bool Open(const int defaultLanPort, const int defaultLanGroup, const char* iniPath);
    void Close();
    // True when input is waiting (LAN: waits up to LAN_ReadTimeout ms).
    bool IsReceive();
    // LAN mode: the local host's first IPv4 address; text must hold 16 characters.
    bool GetSelfIP(char* text);
    // Mode as read by the last Open (0 before the first Open).
    int GetMode();
    // Splits "a.b.c.d" ("*" as d gives 999); missing parts give 0.
    void DissolutionIP(const char* text, int& a, int& b, int& c, int& d);
    // Copies the version text (at most 16 characters with its terminator).
    void Version(char* text);
    void GetErrorInfo(COMERR& info);
    void ClearErrorInfo();

    // Writes count words (0 or more) as block `block` (from 1) of the address text
    // ("R047210"); spindle 255 broadcasts without awaiting answers.
    bool ZEVWrite(const int spindle, const int block, const short* data, const char* address,
                  const int count);
    // Reads count words (0 or more) into data, which holds at least count words.
    bool ZEVRead(const int spindle, const int block, short* data, const char* address,
                 const int count);

    // Frame helpers. Checksum: set 1 stores the frame's sum, any other value verifies it; the
    // frame holds its STX within its first ten bytes and at least STX + L + 8 bytes.
    bool Checksum(char* frame, const int set);
    short RepB2W(const char a, const char b);
    short RepB2W2(const char a, const char b);
    int RepB2D(const char a, const char b, const char c, const char d);
    void ByteReplace(const bool flag);

private:
    friend class CrelmoProbe;  // white-box tests only; never defined by the library

    bool Send(int spindle, const char* frame, int length);
    bool Receive(char* buffer, int size, int spindle, int frameNumber);
    int ReceiveDatagram(char* buffer, int size, int spindle);
    void Flush();
    int ReadAnswer(int frameNumber, int spindle);
    void WriteLog(const char* text);
    bool CheckFrame(char* frame, int set, int size);
    bool Destination(int spindle, char* text, int size);
    void ReleaseTransport();

    crelmo::TRs232c* serial_ = nullptr;
    crelmo::TUdp* udp_ = nullptr;
    int32_t mode_ = 0;
    crelmo::SocketSet sockets_;
    char address_[64] = {};
    int32_t lanPort_ = 0;
    int32_t ip_[4] = {};
    int32_t retryCount_ = 2;
    int32_t errorSleep_ = 50;
    int32_t packetSleep_ = 20;
    bool byteReplace_ = true;
    COMERR counters_ = {};
    int32_t logWrite_ = 0;
    char logFolder_[256] = {};
};
