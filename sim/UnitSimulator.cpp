/*
 * Answers request frames over loopback UDP on behalf of a set of SimUnits. Each unit has a socket
 * and, while serving, a receive thread; broadcast sockets are shared per port, and one timer
 * thread sends delayed answers and runs ticks. A datagram passes from its receive thread through
 * parsing to the unit's memory and hooks, and the answer is sent at once or queued in pending_.
 * serveMutex_ lets one frame, broadcast or tick run at a time, mutex_ guards the lists of units,
 * endpoints, threads and pending answers, and runMutex_ keeps start and stop apart. Where both are
 * needed, serveMutex_ is taken before mutex_.
 */
#include "sim/UnitSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/Endian.h"

namespace {

constexpr uint8_t SYN = 0x16, STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15;
constexpr int kMaxWordsPerFrame = 502;
// Largest length field: 2 * 502 + 8 = 1012, for a write of 502 words, which makes a datagram of
// 1023 bytes.
constexpr int kMaxLength = 1012;
constexpr auto kTickInterval = std::chrono::milliseconds(5);
// A blocked receive thread gives up its wait this often, in case stop()'s wake datagram was
// taken by another socket bound to the same address.
constexpr timeval kReceiveTimeout{0, 100000};

// The fields of a checked frame. It owns no bytes: words points into the receive buffer and is
// good only until that buffer is filled again; for a read it stays null.
struct Request {
    int unit = 0;
    int octet3 = 0;
    uint8_t seq = 0;
    char command = 0;
    char area = 0;
    uint32_t word = 0;
    int count = 0;
    const uint8_t* words = nullptr;  // a write's words as sent (big-endian), inside the frame
};

// A write's words in host order; out holds at least r.count words.
void decodeWords(const Request& r, uint16_t* out) {
    // parseRequest has capped count at 502 and matched it to the frame length, so neither the
    // frame nor a 502-word output is overrun; a count of 0 copies nothing.
    for (int i = 0; i < r.count; ++i) out[i] = endian::getU16BE(r.words + 2 * i);
}

// Checks a request frame byte by byte; nullopt when anything is out of form.
std::optional<Request> parseRequest(const uint8_t* p, size_t len) {
    // 19 bytes are 11 of framing plus the 8 every body starts with (command, area, word number,
    // count), so the fixed offsets below can be read without further checks.
    if (len < 19) return std::nullopt;
    if (p[0] != SYN || p[1] != SYN || p[2] != SYN || p[3] != STX) return std::nullopt;
    const int L = endian::getU16BE(p + 7);
    // Must come before the reads at 9 + L and 10 + L, which it keeps inside the datagram. With L =
    // 8 the length must be 19, ETX sits at byte 17 and the checksum at byte 18.
    if (L < 1 || L > kMaxLength || len != size_t(L) + 11) return std::nullopt;
    if (p[9 + L] != ETX) return std::nullopt;
    if (UnitSimulator::checksum(p, size_t(9 + L)) != p[10 + L]) return std::nullopt;
    Request r;
    r.unit = p[4];
    r.octet3 = p[5];
    r.seq = p[6];
    r.command = char(p[9]);
    r.area = char(p[10]);
    r.word = endian::getU32BE(p + 11);
    r.count = endian::getU16BE(p + 15);
    // Callers decode into arrays of kMaxWordsPerFrame words, and a read's count has no data length
    // to bound it, so this is the check that keeps reads within them.
    if (r.count > kMaxWordsPerFrame) return std::nullopt;
    if (r.command == 'R') {
        if (L != 8) return std::nullopt;
    } else if (r.command == 'W') {
        // The count and the length field must agree: 3 words need L = 14, a datagram of 25 bytes.
        if (L != 2 * r.count + 8) return std::nullopt;
        r.words = p + 17;
    } else {
        return std::nullopt;
    }
    return r;
}

// "127.a.b", also accepted as "127.a.b.*" or "127.a.b.".
bool parseBase(std::string base, int& a, int& b) {
    if (base.size() >= 2 && base.compare(base.size() - 2, 2, ".*") == 0)
        base.resize(base.size() - 2);
    if (!base.empty() && base.back() == '.') base.pop_back();
    int first = -1;
    char tail = 0;
    if (std::sscanf(base.c_str(), "%d.%d.%d%c", &first, &a, &b, &tail) != 3) return false;
    return first == 127 && a >= 0 && a <= 255 && b >= 0 && b <= 255;
}

}  // namespace

// Adds the bytes from STX up to and including ETX and keeps the low 8 bits; the three SYN bytes
// are left out. A read of 1 word at 'D' 0 from unit 1, octet 2, sequence 0 sums to
// 2+1+2+0+8+82+68+1+3 = 167, so 0xA7.
uint8_t UnitSimulator::checksum(const uint8_t* frame, size_t etxOffset) {
    unsigned sum = 0;
    for (size_t i = 3; i <= etxOffset; ++i) sum += frame[i];
    return uint8_t(sum & 0xFF);
}

// Builds a frame in the layout parseRequest checks. Arguments are not range-checked here, so count
// must be 0 to 502 for the frame to be accepted. A write with null data carries zero words, a read
// ignores data, and a 'W' to unit 255 is a broadcast.
std::vector<uint8_t> UnitSimulator::buildRequest(char command, int unit, int octet3, uint8_t seq,
                                                 char area, uint32_t word, int count,
                                                 const uint16_t* data) {
    const bool write = command == 'W';
    const int L = write ? 2 * count + 8 : 8;
    std::vector<uint8_t> f(size_t(L) + 11);
    f[0] = f[1] = f[2] = SYN;
    f[3] = STX;
    f[4] = uint8_t(unit);
    f[5] = uint8_t(octet3);
    f[6] = seq;
    endian::putU16BE(&f[7], uint16_t(L));
    f[9] = uint8_t(command);
    f[10] = uint8_t(area);
    endian::putU32BE(&f[11], word);
    endian::putU16BE(&f[15], uint16_t(count));
    if (write)
        for (int i = 0; i < count; ++i)
            endian::putU16BE(&f[17 + 2 * size_t(i)], data ? data[i] : 0);
    f[9 + size_t(L)] = ETX;
    f[10 + size_t(L)] = checksum(f.data(), size_t(9 + L));
    return f;
}

UnitSimulator::UnitSimulator(const std::string& base, std::array<int, 4> ports)
    : base_(base), ports_(ports), broadcastBuf_(65536) {
    int a = 0, b = 0;
    // base_ is put together again from the parsed numbers, so "127.5.6.*" and "127.5.6." both
    // become "127.5.6" and later code can append ".unit" to it. With a base that does not parse,
    // addUnit refuses every unit.
    valid_ = parseBase(base, a, b);
    octet3_ = b;
    // Anything but a 127.x base is dropped here, so no socket is ever bound to, and no datagram
    // ever sent from or to, an address outside the loopback network.
    base_ = valid_ ? "127." + std::to_string(a) + "." + std::to_string(b) : std::string();
    // Port 0 lets the system choose a free port. The chosen address and port are remembered
    // because they are how the receiving side tells a wake-up from a request.
    wakeFd_ = bindSocket("127.0.0.1", 0);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (wakeFd_ >= 0 && ::getsockname(wakeFd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
        wakeAddr_ = sa.sin_addr.s_addr;
        wakePort_ = sa.sin_port;
    }
}

// The threads are joined before any socket is closed, so none of them can go on using a descriptor
// the system may have handed out again.
UnitSimulator::~UnitSimulator() {
    stop();
    for (auto& ep : endpoints_) ::close(ep.fd);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

int UnitSimulator::bindSocket(const std::string& address, int port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kReceiveTimeout, sizeof kReceiveTimeout);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 ||
        (ntohl(sa.sin_addr.s_addr) >> 24) != 127 ||
        // 127.0.0.1 is where the program and Crelmo take the channel ports.
        (port != 0 && ntohl(sa.sin_addr.s_addr) == INADDR_LOOPBACK) ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Adds a unit, also while the server runs. False for a bad base, unit or channel, a number already
// taken, or a socket that cannot be bound.
bool UnitSimulator::addUnit(int unit, int channel) {
    if (!valid_ || unit < 1 || unit > 254 || channel < 0 || channel > 3) return false;
    // Held to the end, so a start() at the same time either finds the new endpoint in the list or
    // has set serving_ already; both ways its receive thread is started exactly once.
    std::lock_guard lock(mutex_);
    if (units_.count(unit)) return false;
    const int port = ports_[size_t(channel)];
    const std::string address = base_ + "." + std::to_string(unit);
    const int fd = bindSocket(address, port);
    if (fd < 0) return false;
    // Broadcasts go out on channel 0's port whatever the units' channels, and on each port in
    // use (a unit hears its own port).
    for (const int p : {ports_[0], port}) {
        // A null unit marks a broadcast endpoint. When the unit is on channel 0's port, the second
        // pass finds the socket the first one made.
        const bool has = std::any_of(endpoints_.begin(), endpoints_.end(), [&](const Endpoint& e) {
            return e.unit == nullptr && e.port == p;
        });
        if (has) continue;
        const std::string bcast = base_.substr(0, base_.rfind('.')) + ".255.255";
        const int bfd = bindSocket(bcast, p);
        // The unit is still added without this broadcast socket; the next addUnit that needs the
        // port tries to bind it again.
        if (bfd < 0) continue;
        endpoints_.push_back({bfd, p, nullptr});
        const int known = broadcastCount_.load(std::memory_order_relaxed);
        if (known < int(broadcastFds_.size())) {
            // The descriptor is stored before the count is raised with release order, so
            // serveBroadcastsLocked, which reads the count with acquire and does not take mutex_,
            // never sees a slot that is not filled yet.
            broadcastFds_[size_t(known)].store(bfd, std::memory_order_relaxed);
            broadcastCount_.store(known + 1, std::memory_order_release);
        }
        if (serving_) startReceiverLocked(endpoints_.back());
    }
    auto u = std::make_unique<SimUnit>(unit, address, channel);
    endpoints_.push_back({fd, port, u.get()});
    units_[unit] = std::move(u);
    if (serving_) startReceiverLocked(endpoints_.back());
    return true;
}

// The thread gets its own copy of the endpoint, because a later addUnit may move the elements of
// endpoints_. The caller holds mutex_.
void UnitSimulator::startReceiverLocked(const Endpoint& ep) {
    receivers_.emplace_back([this, ep] { receive(ep); });
}

void UnitSimulator::start() {
    std::lock_guard life(runMutex_);
    if (running_) return;
    // Cleared before any thread is made, since the thread loops end as soon as they see it set.
    stopFlag_ = false;
    running_ = true;
    {
        std::lock_guard lock(mutex_);
        serving_ = true;
        for (const auto& ep : endpoints_) startReceiverLocked(ep);
    }
    timerThread_ = std::thread([this] { timers(); });
}

// Ends all threads but leaves the sockets bound and the units in place, so start() can follow. It
// joins the threads that run hooks, so a hook calling it would wait for itself.
void UnitSimulator::stop() {
    std::lock_guard life(runMutex_);
    if (!running_) return;
    // Set before the wake-ups are sent, so a thread that returns from its wait finds the flag and
    // leaves.
    stopFlag_ = true;
    std::vector<std::thread> receivers;
    std::vector<int> fds;
    {
        std::lock_guard lock(mutex_);
        serving_ = false;  // addUnit starts no further receive thread
        // The threads are moved out so they can be joined without mutex_: one that is finishing a
        // frame may still need that lock to queue an answer.
        receivers.swap(receivers_);
        for (const auto& ep : endpoints_) fds.push_back(ep.fd);
    }
    {
        // Taking the lock keeps the notification from falling between the timer's check of
        // stopFlag_ and its wait, where it would be lost.
        std::lock_guard lock(timerMutex_);
        timerCv_.notify_all();
    }
    for (int fd : fds) wakeReceiver(fd);
    for (auto& t : receivers) t.join();
    if (timerThread_.joinable()) timerThread_.join();
    running_ = false;
    std::lock_guard lock(mutex_);
    // Delayed answers not yet sent are dropped, so they do not turn up after a restart.
    pending_.clear();
}

// Sends one byte from the wake-up socket to the address fd is bound to, which ends a blocked
// recvfrom there. If it cannot be sent, the thread still leaves at its next receive time-out.
void UnitSimulator::wakeReceiver(int fd) const {
    sockaddr_in to{};
    socklen_t len = sizeof to;
    if (wakeFd_ < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&to), &len) != 0) return;
    const uint8_t byte = 0;
    ::sendto(wakeFd_, &byte, 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// Null for an unknown number. The simulator keeps ownership; the unit is held by pointer, so
// adding further units does not move it.
SimUnit* UnitSimulator::unit(int n) {
    std::lock_guard lock(mutex_);
    auto it = units_.find(n);
    return it == units_.end() ? nullptr : it->second.get();
}

std::vector<int> UnitSimulator::unitNumbers() const {
    std::lock_guard lock(mutex_);
    std::vector<int> v;
    for (auto& [n, u] : units_) v.push_back(n);
    return v;
}

bool UnitSimulator::setFaults(int n, const SimFaults& f) {
    SimUnit* u = unit(n);
    if (!u) return false;
    u->setFaults(f);
    return true;
}

// Reaches only the units present now; one added later starts without these faults.
void UnitSimulator::setFaultsAll(const SimFaults& f) {
    std::lock_guard lock(mutex_);
    for (auto& [n, u] : units_) u->setFaults(f);
}

// Adds up one snapshot per unit, taken in turn, so during traffic the total is not the state of a
// single instant. Broadcast datagrams that were refused are counted in stray_ and not here.
SimCounters UnitSimulator::totalCounters() const {
    std::lock_guard lock(mutex_);
    SimCounters t;
    for (auto& [n, u] : units_) {
        const SimCounters c = u->counters();
        t.frames += c.frames;
        t.reads += c.reads;
        t.writes += c.writes;
        t.broadcasts += c.broadcasts;
        t.badFrames += c.badFrames;
        t.faults += c.faults;
    }
    return t;
}

// Body of one endpoint's thread. A unit's socket takes its datagram here and answers it; a
// broadcast socket only peeks, leaving the datagram queued for whichever thread gets serveMutex_
// first.
void UnitSimulator::receive(Endpoint ep) {
    std::vector<uint8_t> buf(65536);
    std::vector<uint8_t> out(2048);  // the answers of this socket's unit, built in place
    while (!stopFlag_) {
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        // A broadcast socket only waits here; its datagrams are taken under serveMutex_ (see
        // serveBroadcastsLocked), so a unit's thread can serve them first.
        const int flags = ep.unit ? MSG_TRUNC : MSG_PEEK;
        const ssize_t n = ::recvfrom(ep.fd, buf.data(), buf.size(), flags,
                                     reinterpret_cast<sockaddr*>(&from), &fl);
        if (stopFlag_) break;
        if (n < 0) continue;  // time-out or signal
        const bool wake = from.sin_addr.s_addr == wakeAddr_ && from.sin_port == wakePort_;
        if (!ep.unit) {
            // Whatever was peeked (a late wake-up of an earlier stop is dropped there too).
            std::lock_guard serve(serveMutex_);
            // Another thread may have served the peeked datagram by now; the receive in there does
            // not wait, so finding nothing is harmless.
            serveBroadcastsLocked();
            continue;
        }
        if (wake) continue;
        size_t answer = 0;
        std::optional<Pending> other;
        {
            std::lock_guard serve(serveMutex_);
            // Broadcasts come first so that a client which broadcasts a write and then reads a
            // unit gets the new words.
            serveBroadcastsLocked();
            // MSG_TRUNC makes recvfrom report the datagram's real length, which can exceed what
            // was stored in buf.
            if (size_t(n) > buf.size())
                ep.unit->noteBadFrame();
            else
                answer = handleDatagram(ep, buf.data(), size_t(n), from.sin_addr.s_addr,
                                        from.sin_port, out, other);
        }
        // The answer goes out after serveMutex_ is released, so other units need not wait for the
        // send. `out` belongs to this thread and cannot change meanwhile.
        if (answer > 0) sendBytes(ep.fd, out.data(), answer, from.sin_addr.s_addr, from.sin_port);
        if (other) sendNow(*other);
    }
}

// Takes and applies every queued broadcast without waiting. The caller holds serveMutex_, which
// also guards broadcastBuf_.
void UnitSimulator::serveBroadcastsLocked() {
    // A broadcast sent before this frame is already queued at its socket (loopback delivers
    // within the sender's call), whether or not that socket's thread has woken yet, so a look
    // at the broadcast sockets finds it: with one socket (all units on one port) a receive
    // that does not wait, with more one poll of them all.
    pollfd pfds[kMaxBroadcastSockets];
    const nfds_t count = nfds_t(broadcastCount_.load(std::memory_order_acquire));
    // revents is preset to POLLIN because poll is skipped with a single socket, and the loop below
    // must still look at it; with more sockets poll overwrites the value.
    for (nfds_t i = 0; i < count; ++i)
        pfds[i] = {broadcastFds_[i].load(std::memory_order_relaxed), POLLIN, POLLIN};
    if (count == 0 || (count > 1 && ::poll(pfds, count, 0) <= 0)) return;
    for (nfds_t i = 0; i < count; ++i) {
        if (!(pfds[i].revents & POLLIN)) continue;
        for (;;) {
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            const ssize_t n = ::recvfrom(pfds[i].fd, broadcastBuf_.data(), broadcastBuf_.size(),
                                         MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fl);
            if (n < 0) break;
            if (from.sin_addr.s_addr == wakeAddr_ && from.sin_port == wakePort_) continue;
            handleBroadcast(broadcastBuf_.data(), size_t(n));
        }
    }
}

// Sleeps until the next tick or the earliest delayed answer, whichever comes first. A wake-up that
// comes too early does no harm, as both times are compared with the clock again on each pass.
void UnitSimulator::timers() {
    using clock = std::chrono::steady_clock;
    auto nextTick = clock::now() + kTickInterval;
    while (!stopFlag_) {
        {
            clock::time_point wakeAt = nextTick;
            {
                std::lock_guard lock(mutex_);
                for (auto& p : pending_) wakeAt = std::min(wakeAt, p.due);
            }
            std::unique_lock lock(timerMutex_);
            if (stopFlag_) break;
            // An answer queued after wakeAt was worked out but before this wait misses its
            // notification; it is then picked up when the wait ends, at the latest around the next
            // tick.
            timerCv_.wait_until(lock, wakeAt);
        }
        if (stopFlag_) break;

        // Delayed answers that are due.
        std::vector<Pending> due;
        {
            std::lock_guard lock(mutex_);
            const auto now = clock::now();
            // Answers not yet due move to the front and keep their order. Those due in the same
            // pass are sent in the order they were queued, not by due time.
            auto it = std::stable_partition(pending_.begin(), pending_.end(),
                                            [&](const Pending& p) { return p.due > now; });
            due.assign(std::make_move_iterator(it), std::make_move_iterator(pending_.end()));
            pending_.erase(it, pending_.end());
        }
        for (auto& p : due) sendNow(p);

        if (clock::now() >= nextTick) {
            // Counted from now and not from the planned time, so ticks missed while the thread was
            // held up are not made up in a burst.
            nextTick = clock::now() + kTickInterval;
            std::lock_guard serve(serveMutex_);
            std::vector<SimUnit*> units;
            {
                // The pointers are copied so that mutex_ is free while the tick hooks run; a hook
                // may call unit(), which takes it.
                std::lock_guard lock(mutex_);
                for (auto& [number, u] : units_) units.push_back(u.get());
            }
            for (auto* u : units) u->tick();
        }
    }
}

void UnitSimulator::sendBytes(int fd, const uint8_t* bytes, size_t size, uint32_t toAddr,
                              uint16_t toPort) {
    // Answers go only to loopback senders (the units' sockets are all on 127.x, so nothing
    // else can reach them); anything else is dropped here rather than sent.
    if ((ntohl(toAddr) >> 24) != 127 || fd < 0) return;
    // toAddr and toPort are already in network order, as recvfrom gave them. The result of the
    // send is ignored: a failed one looks to the client like a lost datagram.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = toAddr;
    to.sin_port = toPort;
    ::sendto(fd, bytes, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// Sends from the unit's own socket, or, when fromAddress is set, from a socket bound to that
// address just for this answer. If the bind fails, sendBytes gets -1 and nothing is sent. fromPort
// is in host order, toPort in network order.
void UnitSimulator::sendNow(const Pending& p) {
    if ((ntohl(p.toAddr) >> 24) != 127) return;
    if (p.fromAddress.empty()) {
        sendBytes(p.fd, p.bytes.data(), p.bytes.size(), p.toAddr, p.toPort);
        return;
    }
    const int fd = bindSocket(p.fromAddress, p.fromPort);
    sendBytes(fd, p.bytes.data(), p.bytes.size(), p.toAddr, p.toPort);
    if (fd >= 0) ::close(fd);
}

// Serves one request with serveMutex_ held by the caller. Returns how many bytes of `out` to send
// now. 0 means there is nothing to send from `out`: the frame was refused or gets no answer, or
// the answer was queued in pending_ or handed back in `other`.
size_t UnitSimulator::handleDatagram(const Endpoint& ep, const uint8_t* data, size_t len,
                                     uint32_t fromAddr, uint16_t fromPort,
                                     std::vector<uint8_t>& out, std::optional<Pending>& other) {
    SimUnit& u = *ep.unit;
    const auto req = parseRequest(data, len);
    // A well-formed frame for another unit or another third octet counts as bad too, and so does a
    // broadcast frame sent to a unit's own address.
    if (!req || req->unit != u.number() || req->octet3 != octet3_) {
        u.noteBadFrame();
        return 0;
    }
    using K = SimUnit::FaultKind;
    // The drop is judged before the frame is counted, so a test that sees the frame counted
    // also sees whether it was dropped.
    const bool dropped = u.faultHits(K::Drop);
    u.noteFrame(
        {req->command, req->area, req->word, req->count, req->seq, uint8_t(req->octet3), false});
    if (dropped) return 0;

    // The frame hooks get copies of the request and the answer; without hooks nothing is copied.
    const bool seen = u.hasFrameHooks();
    auto request = [&] { return std::vector<uint8_t>(data, data + len); };
    std::array<uint16_t, kMaxWordsPerFrame> words;
    size_t size = 0;
    bool staleSent = false;
    if (req->command == 'W') {
        // Each faultHits call may use up a scripted count or a random draw, so the order of these
        // calls decides which frames are hit; moving one changes the outcome of tests that use a
        // fixed seed.
        const bool nak = u.faultHits(K::Nak);
        // A refused write stores nothing and runs no write hook, but it is still answered, with
        // NAK.
        if (!nak) {
            decodeWords(*req, words.data());
            u.frameWrite(req->area, req->word, words.data(), req->count);
        }
        // The words are stored by now unless NAK hit as well, so a client that repeats the
        // unanswered write applies it twice.
        if (u.faultHits(K::DropReply)) {
            if (seen) u.frameSeen(request(), {});
            return 0;
        }
        uint8_t seq = req->seq;
        if (u.faultHits(K::WrongSequence)) seq = uint8_t(seq + 1);
        out[0] = nak ? NAK : ACK;
        out[1] = seq;
        size = 2;
    } else {
        u.frameRead(req->area, req->word, words.data(), req->count);
        if (u.faultHits(K::DropReply)) {
            if (seen) u.frameSeen(request(), {});
            return 0;
        }
        int n = req->count;
        if (u.faultHits(K::ShortReply)) {
            const auto f = u.faults();
            // The shorter answer is well-formed in itself. With count 10 and shortBy 3 it has 7
            // words, L = 14 and 25 bytes; a shortBy above the count gives an empty answer of 11
            // bytes.
            n = std::max(0, req->count - std::max(0, f.shortBy));
        }
        const int L = n * 2;
        size = size_t(L) + 11;
        out[0] = out[1] = out[2] = SYN;
        out[3] = STX;
        out[4] = uint8_t(u.number());
        out[5] = uint8_t(octet3_);
        out[6] = req->seq;
        // An answer carries no command, area, word number or count, so L is the data bytes alone
        // and the words start at byte 9.
        endian::putU16BE(&out[7], uint16_t(L));
        for (int i = 0; i < n; ++i) endian::putU16BE(&out[9 + 2 * size_t(i)], words[size_t(i)]);
        out[9 + size_t(L)] = ETX;
        out[10 + size_t(L)] = checksum(out.data(), size_t(9 + L));
        std::vector<uint8_t> previous;
        // Done before the damage below, so a stale answer sent later has a correct checksum and
        // its own earlier sequence number. `previous` leaves at once, and the answer to this
        // request follows through pending_.
        if (u.keepLastReadAnswer(out.data(), size, previous)) {
            sendBytes(ep.fd, previous.data(), previous.size(), fromAddr, fromPort);
            staleSent = true;
        }
        bool changed = false;
        if (u.faultHits(K::WrongUnit)) {
            out[4] = uint8_t(u.number() + 1);
            changed = true;
        }
        if (u.faultHits(K::WrongSequence)) {
            out[6] = uint8_t(req->seq + 1);
            changed = true;
        }
        // Computed again so that only the unit or sequence number is wrong and the client cannot
        // reject the frame by its checksum. The bad-checksum fault must come after this, or it
        // would be undone.
        if (changed) out[10 + size_t(L)] = checksum(out.data(), size_t(9 + L));
        if (u.faultHits(K::BadChecksum)) out[10 + size_t(L)] += 1;
    }
    if (u.faultHits(K::Oversize)) {
        const auto f = u.faults();
        const size_t extra = size_t(std::max(0, f.oversizeBytes));
        // The extra bytes follow the complete answer, whose length field and checksum stay as they
        // were. A write's two-byte answer can be lengthened as well. The buffer keeps its larger
        // size for later frames.
        if (out.size() < size + extra) out.resize(size + extra);
        std::fill_n(out.begin() + long(size), extra, uint8_t(0x5A));
        size += extra;
    }
    // The hooks see the answer with its damage, before it is sent and however long it is then
    // delayed.
    if (seen) u.frameSeen(request(), std::vector<uint8_t>(out.begin(), out.begin() + long(size)));

    const bool otherAddress = u.faultHits(K::OtherAddress);
    const bool delayed = u.faultHits(K::Delay);
    if (!otherAddress && !delayed && !staleSent) return size;  // sent at once from `out`

    Pending p;
    p.due = std::chrono::steady_clock::now();
    p.fd = ep.fd;
    p.bytes.assign(out.begin(), out.begin() + long(size));
    p.toAddr = fromAddr;
    p.toPort = fromPort;
    if (otherAddress) {
        const auto f = u.faults();
        // Without a configured address the answer comes from host 254 of the simulator's own base.
        p.fromAddress = f.otherAddressText.empty() ? base_ + ".254" : f.otherAddressText;
        p.fromPort = ep.port;
    }
    // When the other-address fault hit too, the queued answer keeps its fromAddress, so both
    // faults show in one answer.
    if (delayed || staleSent) {
        // After a stale copy the own answer follows a little later, as it would from a unit
        // still busy with the request sent twice.
        p.due += std::chrono::milliseconds(delayed ? std::max(0, u.faults().delayMs) : 2);
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(p));
        }
        // Wakes the timer so it works out its wait again; this answer may be due before the next
        // tick.
        std::lock_guard lock(timerMutex_);
        timerCv_.notify_all();
        return 0;
    }
    // Not delayed, so receive sends it itself once serveMutex_ is released.
    other = std::move(p);
    return 0;
}

// Applies a broadcast write to every unit, whichever port it arrived on, and sends no answer. The
// request's third octet is not compared, and neither faults nor frame hooks are consulted. The
// caller holds serveMutex_.
void UnitSimulator::handleBroadcast(const uint8_t* data, size_t len) {
    const auto req = parseRequest(data, len);
    if (!req || req->unit != 255 || req->command != 'W') {
        ++stray_;
        return;
    }
    std::vector<SimUnit*> targets;
    {
        // Only the list is copied under the lock, since the write hooks run below may call members
        // that take mutex_.
        std::lock_guard lock(mutex_);
        for (auto& [n, u] : units_) targets.push_back(u.get());
    }
    std::array<uint16_t, kMaxWordsPerFrame> words;
    decodeWords(*req, words.data());
    for (SimUnit* u : targets) {
        u->noteFrame(
            {req->command, req->area, req->word, req->count, req->seq, uint8_t(req->octet3), true});
        u->frameWrite(req->area, req->word, words.data(), req->count);
    }
}
