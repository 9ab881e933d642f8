/*
 * Runs one serial line through termios and a non-blocking descriptor. Setup and SetTimeouts only
 * store values. Open turns the line settings into a configured, exclusively held port, so Setup
 * has to come before it. Writes and reads then loop around poll against a deadline worked out at
 * the start of each transfer. Events are counted along the way, and both reading methods purge the
 * line once they have their bytes.
 */
#include "library/TRs232c.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace crelmo {

namespace {
// Slot numbers handed to Count. Crelmo gives the constructor the address of its SerialOpens entry,
// so their order has to agree with the counters that follow it there.
constexpr int kOpens = 0, kCloses = 1, kInputPolls = 2, kSends = 3, kSendErrors = 4, kReceives = 5,
              kSizeErrors = 6;
constexpr char STX = 0x02;

using Clock = std::chrono::steady_clock;

// B0 marks a rate that is not in the table. Open then leaves the speed as it is, because setting
// B0 would mean hang up.
speed_t speedOf(int baud) {
    switch (baud) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            return B0;
    }
}

// Milliseconds left until deadline (never negative).
int msLeft(Clock::time_point deadline) {
    // The cast drops fractions, so less than one millisecond left already counts as expired.
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}
}  // namespace

TRs232c::TRs232c(int32_t* counters) : counters_(counters) {}

TRs232c::~TRs232c() {
    Close();
}

void TRs232c::Setup(int port, int baudRate, uint8_t byteSize, uint8_t parity, uint8_t stopBits,
                    int inQueue, int outQueue) {
    port_ = port;
    baudRate_ = baudRate;
    byteSize_ = byteSize;
    parity_ = parity;
    stopBits_ = stopBits;
    inQueue_ = inQueue;
    outQueue_ = outQueue;
}

void TRs232c::SetTimeouts(uint32_t readInterval, uint32_t readPerByte, uint32_t readConstant,
                          uint32_t writePerByte, uint32_t writeConstant) {
    readInterval_ = readInterval;
    readPerByte_ = readPerByte;
    readConstant_ = readConstant;
    writePerByte_ = writePerByte;
    writeConstant_ = writeConstant;
    // The deadlines are taken from these fields at every read and write, so an open port
    // follows them at once.
}

// An explicit device wins, then the environment variable for the port, then the numbered serial
// device. Port 3 looks up CRELMO_COM3 and falls back to /dev/ttyS2. An empty result makes Open
// fail.
std::string TRs232c::DevicePath() const {
    if (!device_.empty()) return device_;
    if (port_ < 1) return "";
    char name[32];
    std::snprintf(name, sizeof name, "CRELMO_COM%d", port_);
    if (const char* env = std::getenv(name); env != nullptr && *env != '\0') return env;
    char path[32];
    std::snprintf(path, sizeof path, "/dev/ttyS%d", port_ - 1);
    return path;
}

bool TRs232c::Open() {
    // An open port keeps its present line settings; new ones from Setup need a Close first.
    if (IsOpen()) return true;
    std::string path = DevicePath();
    if (path.empty()) return false;
    // Read and write, never created, and never our controlling terminal.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // Exclusive: a port that another program (or another object) holds is not opened twice.
    if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    // flock only binds programs that also ask for the lock; this makes the terminal driver itself
    // refuse further opens.
    ioctl(fd, TIOCEXCL);

    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);  // raw transfer
        tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
        tio.c_iflag |= INPCK;  // parity checking on
        // The attributes start from whatever the port had before, and cfmakeraw sets eight bits,
        // so these fields are cleared before the chosen bits are added.
        tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
        // CLOCAL ignores the carrier line, and CREAD switches the receiver on.
        tio.c_cflag |= CLOCAL | CREAD;
        switch (byteSize_) {
            case 5:
                tio.c_cflag |= CS5;
                break;
            case 6:
                tio.c_cflag |= CS6;
                break;
            case 7:
                tio.c_cflag |= CS7;
                break;
            default:
                tio.c_cflag |= CS8;
                break;
        }
        switch (parity_) {  // 0 none, 1 odd, 2 even, 3 mark, 4 space
            case 1:
                tio.c_cflag |= PARENB | PARODD;
                break;
            case 2:
                tio.c_cflag |= PARENB;
                break;
            case 3:
                tio.c_cflag |= PARENB | PARODD | CMSPAR;
                break;
            case 4:
                tio.c_cflag |= PARENB | CMSPAR;
                break;
            default:
                break;
        }
        if (stopBits_ != 0) tio.c_cflag |= CSTOPB;  // 1.5 and 2 stop bits
        if (speed_t s = speedOf(baudRate_); s != B0) {
            cfsetispeed(&tio, s);
            cfsetospeed(&tio, s);
        }
        // With both at zero, read never waits by itself; all waiting is done by poll in ReadBytes.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &tio);
    }
    // DTR and RTS control disabled: both lines low (not every device has them).
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    fd_ = fd;
    Count(kOpens);
    return true;
}

void TRs232c::Close() {
    if (!IsOpen()) return;
    int dtr = TIOCM_DTR;
    ioctl(fd_, TIOCMBIC, &dtr);
    close(fd_);
    fd_ = -1;
    Count(kCloses);
}

// Succeeds only if the whole length was accepted before the deadline. With Crelmo's 10 ms per byte
// plus 10, a 19-byte request gets 200 ms. If both write time-outs are zero, it waits without
// limit.
bool TRs232c::Write(const char* bytes, int length) {
    int written = 0;
    if (IsOpen() && bytes != nullptr && length > 0) {
        auto deadline = Clock::now() + std::chrono::milliseconds(uint64_t(writePerByte_) * length +
                                                                 writeConstant_);
        bool limited = writePerByte_ != 0 || writeConstant_ != 0;
        while (written < length) {
            ssize_t n = write(fd_, bytes + written, size_t(length - written));
            if (n > 0) {
                written += int(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
            if (limited && msLeft(deadline) == 0) break;
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, limited ? msLeft(deadline) : -1);
        }
    }
    Count(kSends);
    bool ok = length >= 0 && written == length;
    if (!ok) Count(kSendErrors);
    return ok;
}

// Fills buffer from offset have up to want bytes in total and returns the new total, not just the
// bytes added. The deadline is fixed on entry from the initial want, so neither signals nor a
// shortened frame move it.
int TRs232c::ReadBytes(char* buffer, int have, int want, int size, bool delimit) {
    if (want > size) want = size;
    auto deadline =
        Clock::now() + std::chrono::milliseconds(uint64_t(readPerByte_) * want + readConstant_);
    bool limited = readPerByte_ != 0 || readConstant_ != 0;
    while (have < want) {
        if (delimit) {
            // Once the header after STX is in, the length field says where the reply ends.
            int s = -1;
            for (int i = 0; i < have && i < 10; ++i) {
                if (buffer[i] == STX) {
                    s = i;
                    break;
                }
            }
            if (s >= 0 && have >= s + 6) {
                int len = int16_t(uint16_t((uint8_t(buffer[s + 4]) << 8) | uint8_t(buffer[s + 5])));
                // Six bytes from STX through the length, the data, then ETX and sum make len + 8.
                // With STX at 3 and len 4, the frame ends after 15 bytes. A negative length leaves
                // want unchanged.
                int whole = len < 0 ? size : s + len + 8;
                if (whole < want) want = whole;
                if (have >= want) break;
            }
        }
        int timeout = -1;
        if (limited) timeout = msLeft(deadline);
        // The gap limit applies only once a first byte is in; zero turns it off.
        if (readInterval_ != 0 && have > 0 && (timeout < 0 || int(readInterval_) < timeout))
            timeout = int(readInterval_);
        if (limited && timeout == 0) break;
        pollfd p{fd_, POLLIN, 0};
        int r = poll(&p, 1, timeout);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;  // time-out
        // Asking for no more than is missing keeps the read inside the buffer.
        ssize_t n = read(fd_, buffer + have, size_t(want - have));
        if (n > 0) {
            have += int(n);
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            break;  // the line is gone
        }
    }
    return have;
}

// A reply shorter than size ends early by its own length field and is counted as a size error.
// Crelmo::Receive judges the buffer with CheckFrame instead of using the returned count.
int TRs232c::Read(char* buffer, int size) {
    if (!IsOpen() || buffer == nullptr || size <= 0) return 0;
    int got = ReadBytes(buffer, 0, size, size, true);
    Purge();
    Count(kReceives);
    if (got != size) Count(kSizeErrors);
    return got;
}

// A good answer is exactly two bytes. If more input is waiting, one further byte is fetched, so an
// overlong answer returns 3 and Crelmo::ReadAnswer rejects it.
int TRs232c::ReadAnswer(char* buffer, int size) {
    if (!IsOpen() || buffer == nullptr || size < 2) return 0;
    int got = ReadBytes(buffer, 0, 2, size, false);
    // The input queue is asked after every two-byte read, also when fewer bytes came in time.
    if (InQueue() > 0 && got < size) got = ReadBytes(buffer, got, got + 1, size, false);
    Purge();
    return got;
}

// The poll is counted even on a closed port, and a failed query reads as no input.
int TRs232c::InQueue() {
    Count(kInputPolls);
    if (!IsOpen()) return 0;
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

void TRs232c::Purge() {
    // This drops output not yet transmitted as well as unread input.
    if (IsOpen()) tcflush(fd_, TCIOFLUSH);
}

}  // namespace crelmo
