// One simulated controller unit on a serial line: the far end of a pseudo-terminal pair.
//
//   SerialUnit unit(3, 0);              // unit 3, group byte 0
//   unit.start();
//   // the client opens unit.devicePath() as its serial port
//   unit.memory().write('R', 10, 10301);
//
// Request frames arriving on the line (SYN SYN SYN STX unit group seq L 'R'|'W' area word count
// [data] ETX sum) are answered like a networked unit answers them:
//   'R'  16 16 16 02 unit group seq L=2n words ETX sum
//   'W'  after the words are stored: 06 seq
// A frame for another unit or group, or one that fails the frame check, is not answered. The
// unit's memory, hooks, counters and frame log are those of memory(); its scripted faults
// (SimFaults) apply as on the network: drop, dropReply, nak, badChecksum, wrongSequence,
// wrongUnit, shortReply and oversize (junk bytes after the answer, e.g. a three-byte write
// answer with oversizeBytes 1). The answering thread runs from start() to stop().
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "sim/SimUnit.h"

class SerialUnit {
public:
    SerialUnit(int unit, int group);
    ~SerialUnit();
    SerialUnit(const SerialUnit&) = delete;
    SerialUnit& operator=(const SerialUnit&) = delete;

    // False when no pseudo-terminal could be made.
    bool valid() const { return master_ >= 0; }
    // The device the client opens (the pseudo-terminal's slave side).
    const std::string& devicePath() const { return device_; }
    // The line's own end, for tests that watch it.
    int lineFd() const { return master_; }
    SimUnit& memory() { return unit_; }

    void start();
    void stop();
    // Bytes that arrived on the line and did not start a frame (line noise, stray bytes).
    uint64_t strayBytes() const { return stray_; }

private:
    void run();
    // Handles one whole frame; returns the answer bytes (empty: no answer).
    std::vector<uint8_t> answer(const uint8_t* frame, size_t length);

    SimUnit unit_;
    int group_;
    int master_ = -1;
    std::string device_;
    std::atomic<bool> stopFlag_{false};
    std::atomic<uint64_t> stray_{0};
    std::thread thread_;
};
