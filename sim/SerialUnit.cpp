/*
 * Plays a controller at the far end of a pseudo-terminal. The constructor opens the pair and keeps
 * the master end; run() collects bytes on its own thread, cuts out whole frames and passes each to
 * answer(), which checks it, carries it out on the SimUnit and builds the reply that run() sends
 * back. The input buffer belongs to that thread alone, while the stop flag and the stray count are
 * atomic because callers use them too.
 */
#include "sim/SerialUnit.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/Endian.h"

namespace {

constexpr uint8_t SYN = 0x16, STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15;
constexpr int kMaxWordsPerFrame = 502;
// The longest frame accepted is a write of 502 words: L = 2 x 502 + 8 = 1012.
constexpr int kMaxLength = 2 * kMaxWordsPerFrame + 8;

// Adds the bytes from index 3 (STX) through the ETX, modulo 256; the three SYN are left out.
// Requests and read answers share this sum.
uint8_t sumOf(const uint8_t* f, size_t etx) {
    unsigned sum = 0;
    for (size_t i = 3; i <= etx; ++i) sum += f[i];
    return uint8_t(sum);
}

}  // namespace

SerialUnit::SerialUnit(int unit, int group) : unit_(unit, "serial", 0), group_(group) {
    int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // master_ stays -1, so valid() is false and start() does nothing.
    if (fd < 0) return;
    char name[128];
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
        close(fd);
        return;
    }
    // The line starts raw, so nothing is echoed before the client has set it up.
    int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        termios tio{};
        if (tcgetattr(slave, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(slave, TCSANOW, &tio);
        }
        close(slave);
    }
    // With a non-blocking master a full line gives EAGAIN instead of holding the thread, so run()
    // can still look at the stop flag.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    master_ = fd;
    device_ = name;
}

SerialUnit::~SerialUnit() {
    // The thread uses master_, so it must have ended before the descriptor is closed.
    stop();
    if (master_ >= 0) close(master_);
}

void SerialUnit::start() {
    // A start while the thread runs is ignored; after stop() has joined it, the unit can be
    // started again.
    if (!valid() || thread_.joinable()) return;
    stopFlag_ = false;
    thread_ = std::thread([this] { run(); });
}

void SerialUnit::stop() {
    stopFlag_ = true;
    if (thread_.joinable()) thread_.join();
}

void SerialUnit::run() {
    std::vector<uint8_t> in;
    uint8_t chunk[4096];
    while (!stopFlag_) {
        pollfd p{master_, POLLIN, 0};
        int r = poll(&p, 1, 10);
        if (r <= 0) continue;
        // With the slave side closed, poll returns at once with POLLHUP, so the pause keeps this
        // loop from spinning.
        if (!(p.revents & POLLIN)) {
            // No client has the line open: wait for one.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        ssize_t n = read(master_, chunk, sizeof chunk);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        in.insert(in.end(), chunk, chunk + n);
        // Cut whole frames off the front; resynchronise on SYN SYN SYN STX.
        for (;;) {
            size_t start = 0;
            while (start + 4 <= in.size() && !(in[start] == SYN && in[start + 1] == SYN &&
                                               in[start + 2] == SYN && in[start + 3] == STX))
                ++start;
            // No header found: the last three bytes stay, as they may begin one that is still
            // arriving. Of 10 noise bytes, 7 are dropped.
            if (start + 4 > in.size()) start = in.size() >= 3 ? in.size() - 3 : 0;
            if (start > 0) {
                stray_ += start;
                in.erase(in.begin(), in.begin() + long(start));
            }
            // L sits in bytes 7 and 8, so nine bytes must be there before it can be read.
            if (in.size() < 9) break;
            const int L = endian::getU16BE(&in[7]);
            if (L < 8 || L > kMaxLength) {
                // An impossible length means this was no real header. Dropping one byte lets the
                // search go on just behind it, where a real frame may begin.
                ++stray_;
                in.erase(in.begin());
                continue;
            }
            // L counts the bytes between the sequence and length fields and the ETX: 9 bytes come
            // before them, ETX and sum after. A read request with L = 8 is 19 bytes long.
            if (in.size() < size_t(L) + 11) break;
            std::vector<uint8_t> reply = answer(in.data(), size_t(L) + 11);
            in.erase(in.begin(), in.begin() + L + 11);
            size_t sent = 0;
            while (sent < reply.size() && !stopFlag_) {
                ssize_t w = write(master_, reply.data() + sent, reply.size() - sent);
                if (w > 0) {
                    sent += size_t(w);
                } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                    break;
                } else {
                    // No room on the line or an interrupted call: wait up to 10 ms, then try the
                    // rest again.
                    pollfd o{master_, POLLOUT, 0};
                    poll(&o, 1, 10);
                }
            }
        }
    }
}

std::vector<uint8_t> SerialUnit::answer(const uint8_t* p, size_t len) {
    const int L = endian::getU16BE(p + 7);
    // run() has already bounded L and waited for the whole frame, so these indexes lie inside it.
    // A frame for another unit or group is noted as bad too.
    if (p[9 + L] != ETX || sumOf(p, size_t(9 + L)) != p[10 + L] || p[4] != unit_.number() ||
        p[5] != uint8_t(group_)) {
        unit_.noteBadFrame();
        return {};
    }
    (void)len;
    const char command = char(p[9]);
    const char area = char(p[10]);
    const uint32_t word = endian::getU32BE(p + 11);
    const int count = endian::getU16BE(p + 15);
    const uint8_t seq = p[6];
    // L must agree with the word count, e.g. 2 x 3 + 8 = 14 for a write of 3 words. This keeps the
    // data loop below inside the frame.
    if (count > kMaxWordsPerFrame || (command == 'R' && L != 8) ||
        (command == 'W' && L != 2 * count + 8) || (command != 'R' && command != 'W')) {
        unit_.noteBadFrame();
        return {};
    }
    using K = SimUnit::FaultKind;
    const bool dropped = unit_.faultHits(K::Drop);
    // The frame is noted before a drop takes effect, so tests can still see it arrive; a dropped
    // one does not touch the memory.
    unit_.noteFrame({command, area, word, count, seq, p[5], false});
    if (dropped) return {};

    std::vector<uint8_t> out;
    if (command == 'W') {
        std::vector<uint16_t> data(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) data[size_t(i)] = endian::getU16BE(p + 17 + 2 * i);
        const bool nak = unit_.faultHits(K::Nak);
        // A refused write is not stored, but one whose reply is dropped is, so a client that
        // repeats it writes the same words twice.
        if (!nak) unit_.frameWrite(area, word, data.data(), count);
        if (unit_.faultHits(K::DropReply)) return {};
        uint8_t s = seq;
        if (unit_.faultHits(K::WrongSequence)) s = uint8_t(s + 1);
        out = {nak ? NAK : ACK, s};
    } else {
        std::vector<uint16_t> words = unit_.frameRead(area, word, count);
        if (unit_.faultHits(K::DropReply)) return {};
        // The words are cut before the length is worked out, so the shorter answer is consistent
        // in itself: count 10 with shortBy 3 gives 7 words and a length of 14.
        if (unit_.faultHits(K::ShortReply))
            words.resize(size_t(std::max(0, count - std::max(0, unit_.faults().shortBy))));
        const int n2 = int(words.size()) * 2;
        out.resize(size_t(n2) + 11);
        out[0] = out[1] = out[2] = SYN;
        out[3] = STX;
        out[4] = uint8_t(unit_.number());
        out[5] = uint8_t(group_);
        out[6] = seq;
        endian::putU16BE(&out[7], uint16_t(n2));
        for (size_t i = 0; i < words.size(); ++i) endian::putU16BE(&out[9 + 2 * i], words[i]);
        out[9 + size_t(n2)] = ETX;
        // Unit and sequence are altered before the sum is taken, so such a frame still passes its
        // check. BadChecksum comes after the sum, so there only the sum is wrong.
        if (unit_.faultHits(K::WrongUnit)) out[4] = uint8_t(unit_.number() + 1);
        if (unit_.faultHits(K::WrongSequence)) out[6] = uint8_t(seq + 1);
        out[10 + size_t(n2)] = sumOf(out.data(), size_t(9 + n2));
        if (unit_.faultHits(K::BadChecksum)) out[10 + size_t(n2)] += 1;
    }
    if (unit_.faultHits(K::Oversize))
        out.resize(out.size() + size_t(std::max(0, unit_.faults().oversizeBytes)), 0x5A);
    return out;
}
