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

bool TWinSocket::WholeFrame(char* frame, int received) {
    if (received < 11) return false;
    const int length = endian::getU16BE(reinterpret_cast<const uint8_t*>(frame) + 7);
    // Bytes beyond the frame (a longer datagram) are not looked at.
    return length >= 1 && length <= kMaxLength && received >= length + 11 &&
           FrameChecksum(frame, false);
}

void TWinSocket::DrainInput() {
    for (int i = 0; i < kDrainCount; ++i) {
        if (!WaitData(0)) break;
        if (Recv(drain_, kDrainBufferSize, 0) < 0) break;
    }
}

int TWinSocket::AwaitAnswer(char* buffer, int size, const char* sent, int sentLength,
                            std::chrono::steady_clock::time_point deadline) {
    using clock = std::chrono::steady_clock;
    for (;;) {
        // The time left, rounded up to whole ms: the first wait of an attempt is the whole
        // reply time-out, the same on every call, so the socket's receive time-out need not be
        // set again. A time left of 0 still takes a datagram already there. With an idle hook
        // the wait goes in slices, the hook running after each slice that brought nothing.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
        const int waitMs = left.count() > 0 ? int(left.count()) : 0;
        const bool slice = idle_ != nullptr && waitMs > IdleSliceMs;
        uint32_t from = 0;
        const int n = ReceiveWithin(buffer, size, slice ? IdleSliceMs : waitMs, &from);
        if (n < 0) return -1;
        if (n == 0) {
            // Nothing (or an empty datagram, never an answer) in this wait.
            if (waitMs == 0 || clock::now() >= deadline) return 0;
            if (slice) idle_(idleContext_);
            continue;
        }
        // Only the unit the request went to may answer. A request to an address that nobody
        // serves comes back to this very socket: never take it for the answer.
        const bool own = n == sentLength && std::memcmp(buffer, sent, size_t(n)) == 0;
        if (from == destinationIp_ && !own) return n;
        if (clock::now() >= deadline) return 0;
    }
}

std::chrono::steady_clock::time_point TWinSocket::AnswerDeadline() const {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_.load());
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
        unit < 1 || unit > 255) {
        code_ = kSendFailed;
        return false;
    }
    // The unit's address is made once and kept while the address parts and the group stay.
    UnitAddress& a = unitAddresses_[unit];
    const int ip1 = ip1_, ip2 = ip2_, ip3 = ip3_;
    if (!a.valid || a.group != group || a.ip1 != ip1 || a.ip2 != ip2 || a.ip3 != ip3) {
        UnitAddress made{true, group, ip1, ip2, ip3, 0, {}};
        in_addr ip{};
        if (!MakeDestination(made.text, sizeof made.text, unit, group, ip1, ip2, ip3) ||
            inet_pton(AF_INET, made.text, &ip) != 1) {
            a.valid = false;
            code_ = kSendFailed;
            return false;
        }
        made.ip = ip.s_addr;
        a = made;
    }
    std::memcpy(destination_, a.text, sizeof destination_);
    destinationIp_ = a.ip;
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
        if (frame_index_ > 0 && !broadcast) writeSequence_ += sequenceStep_;
        // Each frame starts from "nothing succeeded": a frame that gets no answer at all must
        // not inherit the success of the frame before it.
        code_ = kNothingYet;
        bool done = false;
        for (attempt_ = 0; attempt_ < attempts && !done; ++attempt_) {
            // Every further attempt, too, carries a sequence byte of its own (see ReadWords).
            if (attempt_ > 0 && !broadcast) ++writeSequence_;
            sequenceStep_ = attempt_ > 0 ? 2 : 1;  // see ReadWords
            sendLength_ =
                BuildFrame(reinterpret_cast<uint8_t*>(frame_), 'W', unit, octet3, writeSequence_,
                           area, word_, data ? data + kMaxFrameWords * frame_index_ : nullptr, n);
            if (!SendToAddress(destinationIp_, frame_, sendLength_)) {
                code_ = kSendFailed;
                yieldProcessor();
                continue;
            }
            if (broadcast) {
                yieldProcessor();
                done = true;
                break;
            }
            const auto deadline = AnswerDeadline();
            for (;;) {
                int r = AwaitAnswer(answer_, kAnswerBufferSize, frame_, sendLength_, deadline);
                const uint8_t* a = reinterpret_cast<const uint8_t*>(answer_);
                if (r <= 0) break;  // nothing more within the time-out
                const bool answer = r == 2 && (a[0] == kAck || a[0] == kNakByte);
                if (answer && a[1] != writeSequence_) {
                    // An answer to an earlier attempt or frame (or an earlier call): dropped,
                    // and the wait for this attempt's own answer goes on.
                    code_ = kBadSequence;
                    continue;
                }
                if (answer && a[0] == kAck) {
                    done = true;
                } else if (a[0] == kNakByte) {
                    code_ = kNak;
                } else {
                    // No answer to a write at all (a late read reply): passed over.
                    continue;
                }
                break;
            }
            if (!done) yieldProcessor();
        }
        if (!done) break;
        code_ = kDone;
        word_ += kMaxFrameWords;
        remaining_ -= n;
        ++frame_index_;
    }
    if (!broadcast) writeSequence_ += sequenceStep_;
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
        if (frame_index_ > 0) readSequence_ += sequenceStep_;
        bool done = false;
        for (attempt_ = 0; attempt_ < attempts && !done; ++attempt_) {
            // Every further attempt, too, carries a sequence byte of its own. A request that is
            // sent again leaves the unit's answer to the earlier send under way; with one byte
            // for both, that answer, arriving after this frame was done, differs from the next
            // frame's byte by one only, and a reply damaged in that one byte (checksum still
            // valid) would be copied in as the next frame's words.
            if (attempt_ > 0) ++readSequence_;
            // After a frame sent more than once, an answer to an earlier send may still be
            // under way; the next byte skips one value, so that such an answer damaged by one
            // in its sequence byte cannot pass for the next frame either.
            sequenceStep_ = attempt_ > 0 ? 2 : 1;
            sendLength_ = BuildFrame(reinterpret_cast<uint8_t*>(request_), 'R', unit, octet3,
                                     readSequence_, area, word_, nullptr, n);
            if (!SendToAddress(destinationIp_, request_, sendLength_)) {
                code_ = kSendFailed;
                yieldProcessor();
                continue;
            }
            const auto deadline = AnswerDeadline();
            bool stale = false;
            for (;;) {
                // The whole datagram is taken (a reply of another request may be longer than
                // this one's), and judged by its own length field.
                int r = AwaitAnswer(frame_, kFrameBufferSize, request_, sendLength_, deadline);
                const uint8_t* f = reinterpret_cast<const uint8_t*>(frame_);
                if (r <= 0) {
                    // After a dropped reply of another sequence byte that is what the attempt
                    // met; the time-out adds nothing.
                    code_ = stale ? kBadSequence : kNoReply;
                } else if (!WholeFrame(frame_, r)) {
                    // A late answer to an earlier write is no reply to this request: passed
                    // over. Anything else is a damaged reply.
                    if (r == 2 && (f[0] == kAck || f[0] == kNakByte)) continue;
                    code_ = kBadFrame;
                } else if (f[6] != readSequence_) {
                    // A reply to an earlier attempt or frame (or one damaged in its sequence
                    // byte): dropped, and the wait for this request's own reply goes on.
                    // Sending again at once would put a second reply under way, which could
                    // then arrive while the next frame waits.
                    code_ = kBadSequence;
                    stale = true;
                    continue;
                } else if (endian::getU16BE(f + 7) != 2 * n) {
                    code_ = kBadFrame;
                } else if (f[4] != uint8_t(unit)) {
                    code_ = kOtherUnit;
                } else {
                    short* out = buffer + kMaxFrameWords * frame_index_;
                    for (int i = 0; i < n; ++i) out[i] = endian::getI16BE(f + 9 + 2 * i);
                    done = true;
                }
                break;
            }
            if (!done) yieldProcessor();
        }
        if (!done) break;
        code_ = kDone;
        word_ += kMaxFrameWords;
        remaining_ -= n;
        ++frame_index_;
    }
    readSequence_ += sequenceStep_;
    return code_;
}
