// The frame exchange of a Crelmo object: write frames, read requests, answers and replies.
//
// Request: SYN SYN SYN STX spindle group frameNo L(2) 'W'|'R' area word(4) count(2)
//          [data 2n] ETX sum         (L = bytes from the command letter to the last data byte)
// Write answer: ACK frameNo. Data reply: SYN SYN SYN STX unit group frameNo L=2n data ETX sum.
// Length, word address and count are always high byte first; data words follow ByteReplace.
#include <crelmo/Crelmo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "library/TRs232c.h"
#include "library/TUdp.h"
#include "platform/Endian.h"

namespace {

constexpr uint8_t SYN = 0x16, STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15;
constexpr int kWordsPerFrame = 490;
constexpr int kFrameBuffer = 1024;
constexpr int kAnswerBuffer = 128;
constexpr int kFlushPolls = 50;
constexpr int kDiscardBuffer = 2046;
// Largest frame the exported Checksum may look at (its caller gives no size).
constexpr int kUnsizedFrame = INT_MAX / 2;

static_assert(2 * kWordsPerFrame + 19 <= kFrameBuffer, "a full write frame fits the buffer");

// The frame numbers of the process, one for write frames and one for read requests. Shared by
// every object; atomic so that objects on different threads never tear them.
std::atomic<uint8_t> gWriteFrame{0};
std::atomic<uint8_t> gReadFrame{0};

void pause(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The word number of an address text ("R047210" -> 47210): the digits after the area letter,
// read as the C library's text-to-long conversion reads them with a 32-bit long (a number out
// of range is held at the end of the range).
long wordNumber(const char* address) {
    if (address[0] == '\0') return 0;
    long long v = std::strtoll(address + 1, nullptr, 10);
    return long(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// Bytes 0..16 of a request (SYN x3, STX, spindle, group, frame number, L, command, area, word,
// count); returns the offset of the first data byte.
int buildHeader(uint8_t* f, int spindle, int group, uint8_t frameNo, int length, char command,
                char area, uint32_t word, int count) {
    f[0] = f[1] = f[2] = SYN;
    f[3] = STX;
    f[4] = uint8_t(spindle);
    f[5] = uint8_t(group);
    f[6] = frameNo;
    endian::putU16BE(f + 7, uint16_t(length));
    f[9] = uint8_t(command);
    f[10] = uint8_t(area);
    endian::putU32BE(f + 11, word);
    endian::putU16BE(f + 15, uint16_t(count));
    return 17;
}

// Where a word write or read of count words as block `block` of the address stands: the
// frames it takes, the word and frame next to go, the words left, whether the last attempt went
// through and how many attempts failed.
struct FrameWalk {
    // Starts a call with valid arguments.
    void begin(const char* address, int block, int count) {
        frames = (count - 1) / kWordsPerFrame + 1;
        word = uint32_t(int64_t(wordNumber(address)) + (int64_t(block) - 1) * count);
        left = count;
    }
    // After one attempt: a frame that went through moves on to the next frame, which starts its
    // attempts again.
    void settle(bool ok, int& attempt) {
        if (ok) {
            word += kWordsPerFrame;
            left -= kWordsPerFrame;
            ++k;
            attempt = -1;
            result = true;
        } else {
            result = false;
            ++failed;
        }
    }
    int frames = 0;
    uint32_t word = 0;
    int left = 0;
    int k = 0;
    bool result = false;
    int failed = 0;
};

// Counts a finished write or read: the call, and either its failure or its retries.
void countCall(COMERR& counters, const FrameWalk& walk, int calls, int failures, int retried) {
    ++counters.Counter[calls];
    if (!walk.result)
        ++counters.Counter[failures];
    else if (walk.failed > 0)
        ++counters.Counter[retried];
}

}  // namespace

bool Crelmo::Checksum(char* frame, const int set) {
    if (frame == nullptr) return false;
    return CheckFrame(frame, set, kUnsizedFrame);
}

bool Crelmo::CheckFrame(char* frame, int set, int size) {
    auto* f = reinterpret_cast<uint8_t*>(frame);
    int s = -1;
    for (int i = 0; i < 10 && i < size; ++i) {
        if (f[i] == STX) {
            s = i;
            break;
        }
    }
    if (s < 0) {
        WriteLog(set ? "Checksum SET(STX doesn't exist)" : "Checksum CHK(STX doesn't exist)");
        return false;
    }
    // The length is signed; ETX and the sum must both lie inside the frame.
    int length = s + 5 < size ? int(endian::getI16BE(f + s + 4)) : -1;
    long e = long(s) + length + 6;
    if (length < 0 || e + 1 >= size || f[e] != ETX) {
        WriteLog(set ? "Checksum SET(ETX doesn't exist)" : "Checksum CHK(ETX doesn't exist)");
        return false;
    }
    uint8_t sum = 0;
    for (long i = s; i <= e; ++i) sum = uint8_t(sum + f[i]);
    if (set == 1) {
        f[e + 1] = sum;
    } else {
        ++counters_.Counter[COMERR::ChecksumVerifications];
        if (f[e + 1] != sum) {
            WriteLog("Checksum(Checksum value error)");
            ++counters_.Counter[COMERR::ChecksumMismatches];
        }
    }
    return f[e + 1] == sum;
}

short Crelmo::RepB2W(const char a, const char b) {
    return short(uint16_t((uint8_t(a) << 8) | uint8_t(b)));
}

short Crelmo::RepB2W2(const char a, const char b) {
    return byteReplace_ ? RepB2W(a, b) : RepB2W(b, a);
}

int Crelmo::RepB2D(const char a, const char b, const char c, const char d) {
    return int((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
               (uint32_t(uint8_t(c)) << 8) | uint8_t(d));
}

void Crelmo::ByteReplace(const bool flag) {
    byteReplace_ = flag;
}

bool Crelmo::Destination(int spindle, char* text, int size) {
    if (ip_[3] != 999)
        std::snprintf(text, size_t(size), "%s", address_);
    else if (spindle == 255)
        std::snprintf(text, size_t(size), "%d.%d.255.%d", ip_[0], ip_[1], 255);
    else
        std::snprintf(text, size_t(size), "%d.%d.%d.%d", ip_[0], ip_[1], ip_[2], spindle);
    return true;
}

void Crelmo::Flush() {
    if (serial_ != nullptr) {
        serial_->Purge();
    } else if (udp_ != nullptr) {
        char scrap[kDiscardBuffer];
        for (int i = 0; i < kFlushPolls; ++i) {
            if (udp_->Poll(sockets_) <= 0) break;
            udp_->Discard(sockets_, lanPort_, scrap, sizeof scrap);
        }
    }
}

bool Crelmo::Send(int spindle, const char* frame, int length) {
    if (serial_ != nullptr) {
        Flush();
        return serial_->Write(frame, length);
    }
    if (udp_ != nullptr) {
        // No flush before a datagram goes: a late or foreign datagram is passed over when it
        // arrives (Receive, ReadAnswer). The destination is made and resolved once per spindle.
        uint32_t to = 0;
        if (!udp_->Remembered(spindle, to)) {
            char text[80];
            Destination(spindle, text, sizeof text);
            if (!crelmo::TUdp::Resolve(text, to))
                return udp_->Send(sockets_, text, lanPort_, frame, length);
            udp_->Remember(spindle, to);
        }
        return udp_->SendTo(sockets_, to, lanPort_, frame, length);
    }
    return false;
}

namespace {

// The sum of a whole data reply (SYN SYN SYN STX ... ETX sum, by its own length field) in the
// first `have` bytes of a datagram, checked without counting or logging; false for anything
// else.
bool wholeReply(const uint8_t* d, int have) {
    if (have < 11 || d[0] != SYN || d[1] != SYN || d[2] != SYN || d[3] != STX) return false;
    const int length = endian::getU16BE(d + 7);
    if (have < length + 11 || d[9 + length] != ETX) return false;
    uint8_t sum = 0;
    for (int i = 3; i <= 9 + length; ++i) sum = uint8_t(sum + d[i]);
    return d[10 + length] == sum;
}

// A write answer: ACK or NAK and a frame number.
bool writeAnswer(const uint8_t* d, int n) {
    return n == 2 && (d[0] == ACK || d[0] == NAK);
}

}  // namespace

int Crelmo::ReceiveDatagram(char* buffer, int size, int spindle) {
    // A reply counts only from the address the request went to (any address for broadcasts).
    uint32_t from = 0;
    if (spindle == 255 || !udp_->Remembered(spindle, from)) from = 0;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::max(0, udp_->ReadTimeout()));
    return udp_->ReceiveUntil(sockets_, buffer, size, from, deadline);
}

bool Crelmo::Receive(char* buffer, int size, int spindle, int frameNumber) {
    std::memset(buffer, 0, size_t(size));
    if (serial_ != nullptr) {
        serial_->Read(buffer, size);
        // Nothing (or too little) on the line fails the check below for want of STX or ETX.
        return CheckFrame(buffer, 0, size);
    }
    if (udp_ == nullptr) return false;
    // The whole datagram is taken, so that a reply to an earlier request (of any length) is
    // told apart and passed over while the wait goes on for the rest of the time-out.
    char datagram[kFrameBuffer];
    int n;
    for (;;) {
        n = ReceiveDatagram(datagram, sizeof datagram, spindle);
        if (n <= 0) return false;  // nothing in time, or an error
        const auto* d = reinterpret_cast<const uint8_t*>(datagram);
        const int have = std::min(n, int(sizeof datagram));
        if (writeAnswer(d, n)) continue;  // a late answer to an earlier write
        if (wholeReply(d, have) && d[6] != uint8_t(frameNumber)) {
            char text[96];
            std::snprintf(text, sizeof text, "ZEVRead(FrameNo Write=%02X Read=%02X",
                          uint8_t(frameNumber), d[6]);
            WriteLog(text);
            continue;
        }
        std::memcpy(buffer, datagram, size_t(std::min(have, size)));
        break;
    }
    if (n > size) {
        // An oversize datagram is a receive error; its first bytes stay in the buffer.
        udp_->CountReceiveError();
        return false;
    }
    return CheckFrame(buffer, 0, size);
}

int Crelmo::ReadAnswer(int frameNumber, int spindle) {
    char answer[kAnswerBuffer] = {};
    int n;
    if (serial_ != nullptr) {
        n = serial_->ReadAnswer(answer, sizeof answer);
    } else if (udp_ != nullptr) {
        char datagram[kFrameBuffer];
        for (;;) {
            n = ReceiveDatagram(datagram, sizeof datagram, spindle);
            if (n <= 0) break;
            const auto* d = reinterpret_cast<const uint8_t*>(datagram);
            const int have = std::min(n, int(sizeof datagram));
            // A late data reply, or the answer to an earlier write frame, is no answer to this
            // frame: passed over, and the wait goes on for the rest of the time-out.
            if (wholeReply(d, have)) continue;
            if (writeAnswer(d, n) && d[1] != uint8_t(frameNumber)) {
                char text[96];
                std::snprintf(text, sizeof text, "ReadAnser(FrameNo Write=%02X Read=%02X",
                              uint8_t(frameNumber), d[1]);
                WriteLog(text);
                continue;
            }
            std::memcpy(answer, datagram, size_t(std::min(have, int(sizeof answer))));
            if (n > int(sizeof answer)) {
                // An oversize answer is a receive error; its first bytes stay in the buffer.
                udp_->CountReceiveError();
                n = -1;
            }
            break;
        }
    } else {
        return 0;
    }
    ++counters_.Counter[COMERR::WriteAnswers];
    char text[96];
    if (n != 2 || uint8_t(answer[0]) != ACK) {
        std::snprintf(text, sizeof text, "ReadAnser(Length=%d  Code=%02X)", n, uint8_t(answer[0]));
        WriteLog(text);
        ++counters_.Counter[COMERR::BadWriteAnswers];
        return 0;
    }
    if (uint8_t(answer[1]) != uint8_t(frameNumber)) {
        std::snprintf(text, sizeof text, "ReadAnser(FrameNo Write=%02X Read=%02X",
                      uint8_t(frameNumber), uint8_t(answer[1]));
        WriteLog(text);
        return 0;
    }
    return ACK;
}

bool Crelmo::ZEVWrite(const int spindle, const int block, const short* data, const char* address,
                      const int count) {
    FrameWalk walk;
    if (count >= 0 && address != nullptr && (data != nullptr || count == 0)) {
        walk.begin(address, block, count);
        uint8_t frame[kFrameBuffer];
        for (int attempt = 0; attempt < retryCount_ && walk.k < walk.frames; ++attempt) {
            const int n = std::min(walk.left, kWordsPerFrame);
            const uint8_t frameNo = gWriteFrame.load();
            int p = buildHeader(frame, spindle, ip_[2], frameNo, 2 * n + 8, 'W', address[0],
                                walk.word, n);
            const short* words = data + size_t(kWordsPerFrame) * walk.k;
            for (int i = 0; i < n; ++i, p += 2) {
                if (byteReplace_)
                    endian::putU16BE(frame + p, uint16_t(words[i]));
                else
                    endian::putU16LE(frame + p, uint16_t(words[i]));
            }
            frame[p] = ETX;
            CheckFrame(reinterpret_cast<char*>(frame), 1, sizeof frame);
            bool ok = Send(spindle, reinterpret_cast<char*>(frame), 2 * n + 19);
            if (ok && spindle != 255) ok = ReadAnswer(frameNo, spindle) == ACK;
            walk.settle(ok, attempt);
            // A datagram answers only its own frame, so no flush is needed between frames; the
            // serial line is emptied, and so is input after a broadcast.
            if (serial_ != nullptr || spindle == 255) Flush();
            pause(ok ? packetSleep_ : errorSleep_);
            gWriteFrame.fetch_add(1);
        }
    }
    countCall(counters_, walk, COMERR::WriteCalls, COMERR::WriteFailures, COMERR::WritesRetried);
    return walk.result;
}

bool Crelmo::ZEVRead(const int spindle, const int block, short* data, const char* address,
                     const int count) {
    FrameWalk walk;
    if (count >= 0 && address != nullptr && (data != nullptr || count == 0)) {
        walk.begin(address, block, count);
        uint8_t request[19];
        char reply[kFrameBuffer];
        char text[96];
        for (int attempt = 0; attempt < retryCount_ && walk.k < walk.frames; ++attempt) {
            const int n = std::min(walk.left, kWordsPerFrame);
            const uint8_t frameNo = gReadFrame.load();
            int p =
                buildHeader(request, spindle, ip_[2], frameNo, 8, 'R', address[0], walk.word, n);
            request[p] = ETX;
            CheckFrame(reinterpret_cast<char*>(request), 1, sizeof request);
            const int size = 2 * n + 11;
            bool ok = Send(spindle, reinterpret_cast<char*>(request), sizeof request) &&
                      Receive(reply, size, spindle, frameNo);
            if (ok && uint8_t(reply[6]) != frameNo) {
                std::snprintf(text, sizeof text, "ZEVRead(FrameNo Write=%02X Read=%02X", frameNo,
                              uint8_t(reply[6]));
                WriteLog(text);
                Flush();
                ok = false;
            }
            if (ok && uint8_t(reply[9 + 2 * n]) != ETX) {
                WriteLog("ZEVRead(ETX doesn't exist)");
                ok = false;
            }
            if (ok && int(uint8_t(reply[4])) != spindle) {
                std::snprintf(text, sizeof text, "ZEVRead(SpindleNo Write=%d Read=%d", spindle,
                              int(uint8_t(reply[4])));
                WriteLog(text);
                ok = false;
            }
            if (ok) {
                short* out = data + size_t(kWordsPerFrame) * walk.k;
                for (int i = 0; i < n; ++i) out[i] = RepB2W2(reply[9 + 2 * i], reply[10 + 2 * i]);
            }
            walk.settle(ok, attempt);
            pause(ok ? packetSleep_ : errorSleep_);
            gReadFrame.fetch_add(1);
        }
    }
    countCall(counters_, walk, COMERR::ReadCalls, COMERR::ReadFailures, COMERR::ReadsRetried);
    return walk.result;
}
