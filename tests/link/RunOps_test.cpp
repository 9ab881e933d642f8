// Clock, I/O, status and run operations against simulated units.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "CollectRig.h"
#include "link/ControllerDate.h"
#include "support/TestDates.h"

namespace {

struct RunRig {
    CollectRig r;
    SimUnit* u1 = nullptr;
    SimUnit* u2 = nullptr;
    RunRig() {
        u1 = r.addUnit(1, 0, 0, 0, false);
        u2 = r.addUnit(2, 1, 1, 0, false);
        EXPECT_TRUE(r.start());
    }
};

using testsupport::at;

int writesTo(SimUnit* u, char area, uint32_t word) {
    int n = 0;
    for (const SimFrameRecord& f : u->frameLog())
        if (f.command == 'W' && f.area == area && f.word == word) ++n;
    return n;
}

}  // namespace

TEST(RunOps, Clock) {
    RunRig k;
    double t = at(2016, 7, 31, 13, 5, 9);
    ASSERT_TRUE(WinComms->TransferClock(1, t, 1));
    EXPECT_EQ(k.u1->read('C', 10), 0x1607);
    EXPECT_EQ(k.u1->read('C', 11), 0x3121);
    EXPECT_EQ(k.u1->read('C', 12), 0x0509);
    EXPECT_EQ(k.u1->read('C', 9), 1);
    k.u1->writeBlock('C', 13, std::vector<uint16_t>{0x2412, 0x2432, 0x0001});
    double v = 0;
    ASSERT_TRUE(WinComms->TransferClock(1, v, 0));
    EXPECT_DOUBLE_EQ(v, at(2024, 12, 24, 12, 0, 1));
    // A clock never set reads as 2000-01-01 and still succeeds.
    k.u2->writeBlock('C', 13, std::vector<uint16_t>{0, 0, 0});
    ASSERT_TRUE(WinComms->TransferClock(2, v, 0));
    EXPECT_DOUBLE_EQ(v, at(2000, 1, 1, 0, 0, 0));
    // The latch is not written after a failed value write.
    k.u1->write('C', 9, 0);
    SimFaults f;
    f.nak.next = 100;
    k.u1->setFaults(f);
    EXPECT_FALSE(WinComms->TransferClock(1, t, 1));
    EXPECT_EQ(k.u1->read('C', 9), 0);
    k.u1->clearFaults();
    // Direction 2 is not known: nothing happens.
    k.u1->resetCounters();
    EXPECT_TRUE(WinComms->TransferClock(1, t, 2));
    EXPECT_EQ(k.u1->counters().frames, 0u);
}

TEST(RunOps, IoBitsAndPcMode) {
    RunRig k;
    k.u1->writeBlock('C', 118, std::vector<uint16_t>{0x1234, 0x5678});
    k.u1->writeBlock('C', 166, std::vector<uint16_t>{0x8000, 0x0001});
    int bits[2] = {0, 0};
    ASSERT_TRUE(WinComms->TransferIoBits(1, bits, 0, 0));
    EXPECT_EQ(uint32_t(bits[0]), 0x12345678u);
    EXPECT_EQ(uint32_t(bits[1]), 0x80000001u);
    bits[0] = bits[1] = 0;
    ASSERT_TRUE(WinComms->TransferIoBits(1, bits, 0, 2));  // outputs land in bits[0]
    EXPECT_EQ(uint32_t(bits[0]), 0x80000001u);
    EXPECT_EQ(bits[1], 0);
    int out[2] = {0x00020003, 0};
    ASSERT_TRUE(WinComms->TransferIoBits(1, out, 1, 2));
    EXPECT_EQ(k.u1->read('C', 166), 2);
    EXPECT_EQ(k.u1->read('C', 167), 3);

    int mode = 1;
    ASSERT_TRUE(WinComms->TransferPcIoMode(2, mode, 1));
    EXPECT_EQ(k.u2->read('D', 0), 1);
    k.u2->write('D', 0, 0xFFFF);
    ASSERT_TRUE(WinComms->TransferPcIoMode(2, mode, 0));
    EXPECT_EQ(mode, -1);
}

TEST(RunOps, UnitAndRunStatus) {
    RunRig k;
    struct Case {
        uint16_t bits, error, battery;
        int status, run;
    } cases[] = {
        {0x8000, 17, 0, (17 << 16) + 2, (17 << 16) + 2},  // the alarm wins over running
        {0x8000, 0, 0, 1, 1},
        {0x0000, 0, 99, 5, 0},
        {0x4000, 0, 0, 0, 0},
        {0x0000, 0, 0, 4, 0},
    };
    for (const Case& c : cases) {
        k.u1->write('D', 1, c.bits);
        k.u1->write('D', 2, c.error);
        k.u1->write('D', 12, c.battery);
        k.u1->write('D', 10, 321);
        k.u1->write('D', 8, 2);
        int value = 0, judgement = -1;
        EXPECT_EQ(WinComms->ReadUnitStatus(1, value), c.status);
        EXPECT_EQ(value, 321);
        EXPECT_EQ(WinComms->ReadRunStatus(1, judgement), c.run);
        if (c.run == 0) {
            EXPECT_EQ(judgement, 2);
        }
        EXPECT_EQ(WinComms->CheckUnitBusy(1), c.status == 1 ? 1 : 0);
    }
    // A unit that does not answer.
    DBase->UnitComm[9].Channel = 0;
    int value = 0;
    EXPECT_EQ(WinComms->ReadUnitStatus(10, value), 3);
    EXPECT_EQ(WinComms->ReadRunStatus(10, value), 3);
    EXPECT_EQ(WinComms->CheckUnitBusy(10), 2);
}

TEST(RunOps, StartAndStopOneUnit) {
    RunRig k;
    // The input word as the PC writes it (handing the inputs back releases it on the unit).
    std::mutex m;
    std::vector<uint16_t> inputs;
    k.u1->addWriteHook([&](SimUnit& u, char area, uint32_t word, int count) {
        std::lock_guard l(m);
        if (area == 'C' && word <= 119 && word + uint32_t(count) > 119)
            inputs.push_back(u.read('C', 119));
    });
    auto lastInput = [&] {
        std::lock_guard l(m);
        return inputs.empty() ? -1 : int(inputs.back());
    };
    EXPECT_EQ(WinComms->StartProgram(1, 3), 0);
    EXPECT_EQ(lastInput(), 3 * 4 + 2);
    EXPECT_EQ(k.u1->read('D', 0), 0);  // inputs handed back
    EXPECT_EQ(k.u1->read('C', 119), 0);  // and released by the unit
    EXPECT_TRUE(k.r.results.running(1));
    EXPECT_EQ(WinComms->EmergencyStop(1), 0);
    EXPECT_EQ(lastInput(), 128);
    EXPECT_FALSE(k.r.results.running(1));
    k.u1->resetCounters();
    EXPECT_EQ(WinComms->StartProgram(1, 32), 2);  // would reach the stop bit: not sent
    EXPECT_EQ(k.u1->counters().frames, 0u);
    // A failed step leaves the PC I/O mode as it was.
    SimFaults f;
    f.nak.next = 100;
    k.u2->setFaults(f);
    EXPECT_EQ(WinComms->StartProgram(2, 1), 2);
    EXPECT_EQ(WinComms->EmergencyStop(2), 2);
    k.u2->clearFaults();
    // The PC I/O mode was taken, then the input write failed: control is handed back.
    k.u2->addWriteHook([](SimUnit& u, char area, uint32_t word, int) {
        if (area == 'D' && word == 0 && u.read('D', 0) == 1) {
            SimFaults nakAll;
            nakAll.nak.next = 4;  // every attempt of the next frame
            u.setFaults(nakAll);
        }
    });
    for (int step = 0; step < 2; ++step) {
        int result = step == 0 ? WinComms->StartProgram(2, 1) : WinComms->EmergencyStop(2);
        EXPECT_EQ(result, 2) << step;
        EXPECT_EQ(k.u2->read('D', 0), 0) << step;
        EXPECT_EQ(k.u2->read('C', 119), 0) << step;
    }
}

TEST(RunOps, BroadcastStartAndStop) {
    RunRig k;
    int programs[32] = {};
    programs[0] = 3;
    EXPECT_TRUE(WinComms->StartPrograms(programs, false));
    ASSERT_TRUE(waitUntil([&] { return k.u1->read('D', 51) == 1; }, 2000));
    EXPECT_EQ(k.u1->read('D', 18), 14);
    for (uint32_t w = 19; w < 50; ++w) EXPECT_EQ(k.u1->read('D', w), 0) << w;
    EXPECT_EQ(k.u1->read('D', 50), 0);
    ASSERT_TRUE(waitUntil([&] { return k.u1->read('D', 0) == 0; }, 2000));
    ASSERT_TRUE(waitUntil([&] { return writesTo(k.u2, 'D', 18) == 3; }, 2000));
    // The closing mode writes are broadcasts too: the unit may still be taking them in.
    EXPECT_TRUE(waitUntil([&] { return writesTo(k.u2, 'D', 0) == 6; }, 2000));
    EXPECT_EQ(writesTo(k.u2, 'D', 0), 6);
    ASSERT_TRUE(waitUntil([&] { return k.r.results.running(1); }, 2000));

    int selected[32] = {};
    selected[0] = 1;
    EXPECT_TRUE(WinComms->StopPrograms(selected));
    ASSERT_TRUE(waitUntil([&] { return !k.r.results.running(1); }, 2000));
    EXPECT_EQ(k.u1->read('D', 18), 128);

    // With wait: true when a started unit runs, false when none does.
    programs[1] = 2;
    EXPECT_TRUE(WinComms->StartPrograms(programs, true));
    int none[32] = {};
    none[9] = 1;  // a unit nobody simulates
    DBase->UnitComm[9].Channel = 0;
    EXPECT_FALSE(WinComms->StartPrograms(none, true));
}

TEST(RunOps, ResetsDateFormatSensorAndVersions) {
    RunRig k;
    // The simulated units carry out a reset code and set the register back to 0.
    EXPECT_TRUE(WinComms->ResetErrors(0, 2));
    ASSERT_TRUE(waitUntil([&] { return writesTo(k.u2, 'C', 17) == 3; }, 2000));
    ASSERT_TRUE(waitUntil([&] { return writesTo(k.u1, 'C', 17) == 3; }, 2000));
    EXPECT_EQ(k.u1->counters().broadcasts, 3u);

    // 255 goes to the enabled units one by one; none enabled sends nothing.
    DBase->SetReceiveValue(1, SpindleReceiveSetting::Enabled, 0);
    DBase->SetReceiveValue(2, SpindleReceiveSetting::Enabled, 0);
    k.u1->resetCounters();
    k.u2->resetCounters();
    k.u1->clearFrameLog();
    k.u2->clearFrameLog();
    EXPECT_TRUE(WinComms->WriteResetCommand(255, 1));
    EXPECT_EQ(k.u1->counters().frames + k.u2->counters().frames, 0u);
    DBase->SetReceiveValue(2, SpindleReceiveSetting::Enabled, 1);
    EXPECT_TRUE(WinComms->WriteResetCommand(255, 1));
    EXPECT_EQ(writesTo(k.u2, 'C', 17), 1);
    EXPECT_EQ(k.u2->counters().broadcasts, 0u);  // a directed write
    EXPECT_EQ(k.u1->counters().frames, 0u);
    EXPECT_TRUE(WinComms->WriteResetCommand(1, 1));
    EXPECT_EQ(writesTo(k.u1, 'C', 17), 1);

    int format = 2;
    ASSERT_TRUE(WinComms->TransferDateFormat(1, format, 1));
    format = 0;
    ASSERT_TRUE(WinComms->TransferDateFormat(1, format, 0));
    EXPECT_EQ(format, 2);

    k.u1->clearFrameLog();
    ASSERT_TRUE(WinComms->WriteSensorCommand(1, 0));
    EXPECT_EQ(writesTo(k.u1, 'D', 6), 2);
    EXPECT_EQ(k.u1->read('D', 6), 2);
    ASSERT_TRUE(WinComms->WriteSensorCommand(1, 3));
    EXPECT_EQ(k.u1->read('D', 6), 3);

    int fpga = 0, software = 0;
    ASSERT_TRUE(WinComms->ReadVersions(1, fpga, software));
    EXPECT_EQ(software, 10250);
    EXPECT_EQ(fpga, 0x0100);
    ASSERT_TRUE(WinComms->ReadVersions(2, fpga, software));
    EXPECT_EQ(software, 10350);
}

// No unit on channel 0: its socket is opened for each broadcast and closed again; with its port
// held by another program the broadcasts fail instead of reporting success.
TEST(RunOps, BroadcastWithChannelZeroUnused) {
    CollectRig r;
    for (UnitCommEntry& e : DBase->UnitComm) e.Channel = 1;
    SimUnit* u = r.addUnit(2, 1, 1, 0, false);
    ASSERT_TRUE(r.start());
    ASSERT_FALSE(WinComms->Channel(0)->IsOpen());
    EXPECT_TRUE(WinComms->ResetErrors(255, 2));
    EXPECT_TRUE(waitUntil([&] { return writesTo(u, 'C', 17) == 3; }, 2000));
    EXPECT_FALSE(WinComms->Channel(0)->IsOpen());

    bool bound = false;
    const int fd = boundUdpSocket("127.0.0.1", r.rig.ports[0], &bound);
    ASSERT_TRUE(bound);
    EXPECT_FALSE(WinComms->ResetErrors(255, 2));
    int programs[32] = {};
    programs[1] = 3;
    EXPECT_FALSE(WinComms->StartPrograms(programs, false));
    int selected[32] = {};
    selected[1] = 1;
    EXPECT_FALSE(WinComms->StopPrograms(selected));
    ::close(fd);
    EXPECT_EQ(writesTo(u, 'C', 17), 3);
}
