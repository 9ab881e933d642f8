// The library's serial transport on a POSIX terminal device.
//
// Port number n ("COM%d") names the device: the device set by SetDevice when given (settings key
// Serial_Device), else the environment variable CRELMO_COM<n>, else /dev/ttyS<n-1>. The read and
// write time-outs keep their classic meaning: a read of k bytes returns with what has arrived at
// most k x (read per byte) + (read constant) ms after it began (no total limit when both are 0;
// a non-zero read interval also ends it when the line stays quiet that long after a byte); a
// write of k bytes gives up after k x (write per byte) + (write constant) ms.
// Counters handed over at construction: 0 opens, 1 closes, 2 input polls, 3 sends, 4 send
// errors, 5 receives, 6 size errors.
#pragma once

#include <cstdint>
#include <string>

namespace crelmo {

class TRs232c {
public:
    explicit TRs232c(int32_t* counters);
    ~TRs232c();
    TRs232c(const TRs232c&) = delete;
    TRs232c& operator=(const TRs232c&) = delete;

    void Setup(int port, int baudRate, uint8_t byteSize, uint8_t parity, uint8_t stopBits,
               int inQueue, int outQueue);
    void SetTimeouts(uint32_t readInterval, uint32_t readPerByte, uint32_t readConstant,
                     uint32_t writePerByte, uint32_t writeConstant);
    void SetDevice(const std::string& path) { device_ = path; }
    // The device path that Open uses for the stored port number ("" when there is none).
    std::string DevicePath() const;

    bool Open();
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    bool Write(const char* bytes, int length);
    // Takes one data reply (delimited by the length field after its STX, at most size bytes)
    // and empties both queues; the number of bytes taken.
    int Read(char* buffer, int size);
    // Takes a write answer: two bytes, and a third when more input waits; empties both queues.
    int ReadAnswer(char* buffer, int size);
    // Bytes waiting in the input queue (counted as an input poll).
    int InQueue();
    void Purge();

private:
    // Reads until `want` bytes are in buffer (or, with delimit, the reply's length says it is
    // whole) or the time-outs end; returns the bytes now in buffer.
    int ReadBytes(char* buffer, int have, int want, int size, bool delimit);
    void Count(int index) {
        if (counters_ != nullptr) ++counters_[index];
    }

    int32_t* counters_;
    int fd_ = -1;
    int port_ = 0;
    int baudRate_ = 0;
    uint8_t byteSize_ = 8;
    uint8_t parity_ = 0;
    uint8_t stopBits_ = 0;
    int inQueue_ = 0;
    int outQueue_ = 0;
    uint32_t readInterval_ = 0;
    uint32_t readPerByte_ = 50;
    uint32_t readConstant_ = 10;
    uint32_t writePerByte_ = 10;
    uint32_t writeConstant_ = 10;
    std::string device_;
};

}  // namespace crelmo
