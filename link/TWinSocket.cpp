#include "link/TWinSocket.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/Endian.h"

namespace {

constexpr uint8_t kSyn = 0x16;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNakByte = 0x15;
constexpr int kMaxLength = 1012;

// Gives the processor away between frames that need no answer and after a failed attempt.
// After a send that awaits an answer the wait itself gives the processor away: a further yield
// there would only add a trip through the scheduler to every exchange.
void yieldProcessor() {
    std::this_thread::yield();
}

}  // namespace

TWinSocket::TWinSocket() = default;

TWinSocket::~TWinSocket() = default;

void TWinSocket::SetRetryTimeout(int attempts, int timeoutMs) {
    attempts_ = attempts < 1 ? 1 : attempts;
    timeout_ = timeoutMs < 0 ? 0 : timeoutMs;
}

void TWinSocket::SetAddress(int group, int ip1, int ip2, int ip3) {
    group_ = group;
    ip1_ = ip1;
    ip2_ = ip2;
    ip3_ = ip3;
}

bool TWinSocket::MakeDestination(char* out, int size, int unit, int group, int ip1, int ip2,
                                 int ip3) {
    auto octet = [](int v) { return v >= 0 && v <= 255; };
    int third = ip3 + group;
    if (!octet(ip1) || !octet(ip2) || !octet(ip3) || !octet(third)) return false;
    if (unit == 255) {
        std::snprintf(out, size_t(size), "%d.%d.255.255", ip1, ip2);
    } else {
        if (unit < 1 || unit > 254) return false;
        std::snprintf(out, size_t(size), "%d.%d.%d.%d", ip1, ip2, third, unit);
    }
    return true;
}

bool TWinSocket::ParseAddress(const char* address, char* area, uint32_t* word) {
    if (address == nullptr || address[0] == '\0') return false;
    const char* p = address + 1;
    if (*p < '0' || *p > '9') return false;
    uint64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + uint64_t(*p - '0');
        if (v > 0xFFFFFFFFull) return false;
    }
    if (*p != '\0') return false;
    *area = address[0];
    *word = uint32_t(v);
    return true;
}

int TWinSocket::BuildFrame(uint8_t* out, char command, int unit, int octet3, uint8_t sequence,
                           char area, uint32_t word, const short* data, int n) {
    out[0] = out[1] = out[2] = kSyn;
    out[3] = kStx;
    out[4] = uint8_t(unit);
    out[5] = uint8_t(octet3);
    out[6] = sequence;
    int dataWords = command == 'W' ? n : 0;
    endian::putU16BE(out + 7, uint16_t(2 * dataWords + 8));
    out[9] = uint8_t(command);
    out[10] = uint8_t(area);
    endian::putU32BE(out + 11, word);
    endian::putU16BE(out + 15, uint16_t(n));
    for (int i = 0; i < dataWords; ++i) endian::putU16BE(out + 17 + 2 * i, uint16_t(data[i]));
    int etx = 17 + 2 * dataWords;
    out[etx] = kEtx;
    FrameChecksum(reinterpret_cast<char*>(out), true);
    return etx + 2;
}

bool TWinSocket::FrameChecksum(char* frame, bool set) {
    const uint8_t* f = reinterpret_cast<const uint8_t*>(frame);
    if (f[0] != kSyn || f[1] != kSyn || f[2] != kSyn || f[3] != kStx) return false;
    int length = endian::getU16BE(f + 7);
    if (length < 1 || length > kMaxLength) return false;
    if (f[9 + length] != kEtx) return false;
    unsigned sum = 0;
    for (int i = 3; i <= 9 + length; ++i) sum += f[i];
    if (set) frame[10 + length] = char(uint8_t(sum));
    return f[10 + length] == uint8_t(sum);
}

void TWinSocket::DrainInput() {
    for (int i = 0; i < kDrainCount; ++i) {
        if (!WaitData(0)) break;
        if (Recv(drain_, kDrainBufferSize, 0) < 0) break;
    }
}

int TWinSocket::AwaitAnswer(char* buffer, int size, const char* sent, int sentLength) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_.load());
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        // A time-out of 0 still polls once. With an idle hook the wait goes in slices, the hook
        // running after each slice that brought nothing.
        int waitMs = int(left.count());
        const bool slice = idle_ != nullptr && waitMs > IdleSliceMs;
        if (waitMs <= 0) {
            if (!WaitData(0)) return 0;
        } else if (!WaitData(slice ? IdleSliceMs : waitMs)) {
            if (!slice) return 0;
            idle_(idleContext_);
            continue;
        }
        uint32_t from = 0;
        int n = RecvFrom(buffer, size, 0, &from);
        if (n < 0) return -1;
        // Only the unit the request went to may answer. A request to an address that nobody
        // serves comes back to this very socket: never take it for the answer.
        bool own = n == sentLength && std::memcmp(buffer, sent, size_t(n)) == 0;
        if (from == destinationIp_ && !own) return n;
        if (clock::now() >= deadline) return 0;
    }
}

bool TWinSocket::StartCall(int unit, int group, int block, const void* data, const char* address,
                           int count, bool broadcastAllowed, char* area) {
    code_ = kNothingYet;
    uint32_t base = 0;
    if (!ParseAddress(address, area, &base) || count < 0 || block < 1 ||
        (count > 0 && data == nullptr)) {
        code_ = kSendFailed;
        return false;
    }
    uint64_t start = uint64_t(base) + uint64_t(count) * uint64_t(block - 1);
    if (start + uint64_t(count) > 0x100000000ull || (!broadcastAllowed && unit == 255) ||
        !MakeDestination(destination_, sizeof destination_, unit, group, ip1_, ip2_, ip3_)) {
        code_ = kSendFailed;
        return false;
    }
    in_addr ip{};
    inet_pton(AF_INET, destination_, &ip);
    destinationIp_ = ip.s_addr;
    word_ = uint32_t(start);
    frames_ = (count - 1) / kMaxFrameWords + 1;
    remaining_ = count;
    return true;
}

int TWinSocket::WriteWords(int unit, int group, int block, const short* data, const char* address,
                           int count) {
    char area = 0;
    if (!StartCall(unit, group, block, data, address, count, true, &area)) return code_;

    const bool broadcast = unit == 255;
    const int octet3 = ip3_ + group;
    const int attempts = attempts_;
    for (frame_index_ = 0; frame_index_ < frames_;) {
        const int n = remaining_ < kMaxFrameWords ? remaining_ : kMaxFrameWords;
        // Every answered frame of a call carries a sequence byte of its own: frames of one call
        // look alike (same unit, same length), so with one byte for the whole call a late ACK
        // of frame k could pass for frame k + 1 and a frame the unit never got would count as
        // written. A broadcast is never answered and keeps one byte for all its frames.
        if (frame_index_ > 0 && !broadcast) ++writeSequence_;
        sendLength_ =
            BuildFrame(reinterpret_cast<uint8_t*>(frame_), 'W', unit, octet3, writeSequence_, area,
                       word_, data ? data + kMaxFrameWords * frame_index_ : nullptr, n);
        // Each frame starts from "nothing succeeded": a frame that gets no answer at all must
        // not inherit the success of the frame before it.
        code_ = kNothingYet;
        bool done = false;
        for (attempt_ = 0; attempt_ < attempts && !done; ++attempt_) {
            // A late answer to an earlier attempt must never pass for this frame's ACK.
            if (!broadcast) DrainInput();
            if (!SendTo(destination_, frame_, sendLength_)) {
                code_ = kSendFailed;
                yieldProcessor();
                continue;
            }
            if (broadcast) {
                yieldProcessor();
                done = true;
                break;
            }
            int r = AwaitAnswer(answer_, kAnswerBufferSize, frame_, sendLength_);
            const uint8_t* a = reinterpret_cast<const uint8_t*>(answer_);
            if (r == 2 && a[0] == kAck && a[1] == writeSequence_) {
                done = true;
            } else if (r > 0 && a[0] == kNakByte) {
                code_ = kNak;
            } else if (r >= 2 && a[1] != writeSequence_) {
                code_ = kBadSequence;
            }
            if (!done) yieldProcessor();
        }
        if (!done) break;
        code_ = kDone;
        word_ += kMaxFrameWords;
        remaining_ -= n;
        ++frame_index_;
    }
    if (!broadcast) ++writeSequence_;
    return code_;
}

int TWinSocket::ReadWords(int unit, int group, int block, short* buffer, const char* address,
                          int count) {
    char area = 0;
    // A read has no broadcast form: nothing goes out for unit 255.
    if (!StartCall(unit, group, block, buffer, address, count, false, &area)) return code_;

    const int octet3 = ip3_ + group;
    const int attempts = attempts_;
    for (frame_index_ = 0; frame_index_ < frames_;) {
        const int n = remaining_ < kMaxFrameWords ? remaining_ : kMaxFrameWords;
        // A sequence byte of its own for every frame: a late reply to frame k has the length of
        // frame k + 1 and would otherwise be copied in as its words.
        if (frame_index_ > 0) ++readSequence_;
        sendLength_ = BuildFrame(reinterpret_cast<uint8_t*>(request_), 'R', unit, octet3,
                                 readSequence_, area, word_, nullptr, n);
        bool done = false;
        for (attempt_ = 0; attempt_ < attempts && !done; ++attempt_) {
            DrainInput();
            if (!SendTo(destination_, request_, sendLength_)) {
                code_ = kSendFailed;
                yieldProcessor();
                continue;
            }
            const int want = 2 * n + 11;
            int r = AwaitAnswer(frame_, want, request_, sendLength_);
            const uint8_t* f = reinterpret_cast<const uint8_t*>(frame_);
            if (r <= 0) {
                code_ = kNoReply;
            } else if (r < 11 || endian::getU16BE(f + 7) != 2 * n || r != want ||
                       !FrameChecksum(frame_, false)) {
                code_ = kBadFrame;
            } else if (f[6] != readSequence_) {
                code_ = kBadSequence;
            } else if (f[4] != uint8_t(unit)) {
                code_ = kOtherUnit;
            } else {
                short* out = buffer + kMaxFrameWords * frame_index_;
                for (int i = 0; i < n; ++i) out[i] = endian::getI16BE(f + 9 + 2 * i);
                done = true;
            }
            if (!done) yieldProcessor();
        }
        if (!done) break;
        code_ = kDone;
        word_ += kMaxFrameWords;
        remaining_ -= n;
        ++frame_index_;
    }
    ++readSequence_;
    return code_;
}
