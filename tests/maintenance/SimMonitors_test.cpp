// The simulated unit's live behaviours the monitors watch, read through the controller link:
// outputs that follow the run state, moving motor values and voltage, serial lines while the
// recording runs, and the LAN ring that holds the real frames.
#include "sim/SimMonitors.h"

#include <gtest/gtest.h>

#include <thread>

#include "link/OpsRig.h"
#include "maintenance/TLanMonitor.h"
#include "sim/SimResults.h"

namespace {
template <class F>
bool waitUntil(F cond, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}
}  // namespace

class SimMonitorsTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        SimResultConfig cfg;
        cfg.runMs = 150;
        ASSERT_TRUE(results.attach(1, cfg));
        mon = std::make_unique<SimMonitors>(unit(1), SimMonitorConfig{true, 40, 24.0});
    }
    int outputs() {
        int bits[2] = {};
        return wc->TransferIoBits(1, bits, 0, 2) ? bits[0] : -1;
    }
    SimResults results{sim};
    std::unique_ptr<SimMonitors> mon;
};

TEST_F(SimMonitorsTest, OutputsFollowTheRunUnlessThePcDrivesThem) {
    ASSERT_TRUE(waitUntil([&] { return outputs() == 1; }, 1000));  // ready
    EXPECT_EQ(wc->StartProgram(1, 1), 0);
    ASSERT_TRUE(waitUntil([&] { return outputs() == 2; }, 1000));  // running
    ASSERT_TRUE(waitUntil([&] { return (outputs() & 0xC) != 0; }, 2000));
    const int judged = outputs();
    EXPECT_EQ(judged & 0x2, 0);
    EXPECT_EQ(judged & 0xC, results.log(1).back().judgement == 1 ? 4 : 8);
    // The PC drives the outputs: what it writes stays.
    int mode = 2;
    ASSERT_TRUE(wc->TransferPcIoMode(1, mode, 1));
    int forced[2] = {0x00F00000, 0};
    ASSERT_TRUE(wc->TransferIoBits(1, forced, 1, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(outputs(), 0x00F00000);
}

TEST_F(SimMonitorsTest, MotorValuesClimbDuringARunAndVoltageCanBeHeld) {
    MotorMonitorRecord idle;
    ASSERT_TRUE(wc->ReadMotorMonitor(1, idle, false));
    EXPECT_LT(std::abs(idle.values.torque), 0.5f);
    EXPECT_EQ(wc->StartProgram(1, 1), 0);
    MotorMonitorRecord run;
    ASSERT_TRUE(waitUntil(
        [&] { return wc->ReadMotorMonitor(1, run, false) && run.values.torque > 1.0f; }, 1000));
    EXPECT_EQ(run.statusKind, 1);
    EXPECT_GT(run.values.motorSpeed, 10.0f);
    EXPECT_GT(run.values.temperature, 30.0f);
    double v = 0;
    ASSERT_TRUE(wc->ReadVoltage(1, v));
    EXPECT_NEAR(v, 24.0, 0.5);
    mon->setVoltage(12.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ASSERT_TRUE(wc->ReadVoltage(1, v));
    EXPECT_DOUBLE_EQ(v, 12.5);
}

TEST_F(SimMonitorsTest, SerialLinesOnlyWhileRecording) {
    char text[260];
    unsigned pos = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(wc->ReadSerialMonitor(1, 1, text, pos, 0), 0);  // not recording: nothing
    ASSERT_EQ(wc->ReadSerialMonitor(1, 0, text, pos, 2), 1);
    ASSERT_TRUE(waitUntil([&] { return wc->ReadSerialMonitor(1, 1, text, pos, 0) > 0; }, 1000));
    EXPECT_EQ(text[0], 0x02);
    EXPECT_EQ(std::string(text + 1, 7), "P00 REQ");
    unsigned outPos = 0;
    ASSERT_GT(wc->ReadSerialMonitor(1, 2, text, outPos, 0), 0);
    EXPECT_EQ(text[0], 0x06);
    ASSERT_EQ(wc->ReadSerialMonitor(1, 3, text, pos, 0), 1);
    // Bytes put in by a test wrap the ring as the unit's own do.
    unit(1).write('C', 1001, 250);
    mon->putSerial(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(unit(1).read('C', 1001), 4);
    EXPECT_EQ(wc->ReadSerialMonitor(1, 1, text, pos, 250), 10);
    EXPECT_EQ(text[0], 1);
    EXPECT_EQ(text[9], 10);
}

TEST_F(SimMonitorsTest, LanRingHoldsTheRealFramesWhileRecording) {
    std::vector<char> buf(16385);
    ASSERT_EQ(wc->ReadLanMonitor(1, 0, buf.data()), 0);  // start
    short w[2] = {};
    ASSERT_TRUE(wc->ReadWords(1, 1, w, "R000010", 2));
    ASSERT_TRUE(wc->WriteWords(1, 1, w, "R000900", 2));
    const int n = wc->ReadLanMonitor(1, 1, buf.data());
    // Read request 19 + answer 15, write request 23 + acknowledge 2.
    ASSERT_EQ(n, 19 + 15 + 23 + 2);
    const auto* bytes = reinterpret_cast<const uint8_t*>(buf.data());
    const auto frames = TLanMonitor::Frames(bytes, size_t(n));
    ASSERT_EQ(frames.size(), 3u);  // the acknowledge is no SYN frame
    EXPECT_EQ(frames[0].length, 19u);
    EXPECT_EQ(bytes[9], 'R');
    EXPECT_EQ(frames[1].length, 15u);
    EXPECT_EQ(frames[2].length, 23u);
    EXPECT_EQ(wc->ReadLanMonitor(1, 1, buf.data()), 0);  // the fetch itself is not recorded
    ASSERT_EQ(wc->ReadLanMonitor(1, 2, buf.data()), 0);  // stop
    ASSERT_TRUE(wc->ReadWords(1, 1, w, "R000010", 2));
    EXPECT_EQ(wc->ReadLanMonitor(1, 1, buf.data()), 0);
}
