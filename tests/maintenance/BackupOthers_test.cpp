// The others view's values of an image: port devices (an unknown one empty after a known one),
// station names of 16 and of 5 characters, device type and torque filter texts, address
// octets, Yes/No texts and the static item codes of both directions.
#include "maintenance/BackupOthers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

void Name(BackupImage& image, const char* text) {
    char bytes[16] = {};
    std::memcpy(bytes, text, std::strlen(text));
    for (int k = 0; k < 8; ++k)
        image.words[30 + k] = int16_t((uint8_t(bytes[2 * k]) << 8) | uint8_t(bytes[2 * k + 1]));
}

TEST(BackupOthers, PortsNamesAndTexts) {
    auto image = std::make_unique<BackupImage>();
    BackupImage& w = *image;
    w.words[100] = 1;  // 115200 = 0x1C200
    w.words[101] = int16_t(0xC200);
    w.words[102] = 2;
    w.words[103] = 5;  // Printer
    w.words[106] = 2;
    w.words[107] = 3;  // 0x20003: no device text
    w.words[110] = 1;
    w.words[111] = 7;  // PC App(ASCII)
    w.words[13] = 7;
    w.words[24] = 5;
    w.words[16] = int16_t(0x7F00);
    w.words[17] = int16_t(0x0A32);
    w.words[23] = 3;
    w.words[688] = 1;
    w.words[694] = 2;
    w.words[47246] = -3;
    Name(w, "ABCDEFGHIJKLMNOP");
    BackupOthers o = BackupOthers::From(w);
    EXPECT_EQ(o.ports[0].baud, 115200);
    EXPECT_EQ(o.ports[0].deviceText, "Printer");
    EXPECT_EQ(o.ports[1].device, 0x20003);
    EXPECT_EQ(o.ports[1].deviceText, "");
    EXPECT_EQ(o.ports[2].deviceText, "PC App(ASCII)");
    EXPECT_EQ(o.deviceType, "");
    EXPECT_EQ(o.torqueFilter, "slow");
    EXPECT_EQ(o.stationName, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ((std::vector<int>(o.address, o.address + 4)), (std::vector<int>{127, 0, 10, 50}));
    EXPECT_EQ(o.checkCommunication, "No");
    EXPECT_EQ(o.integrationReset, "Yes");
    EXPECT_EQ(o.operationHistory, "");
    EXPECT_EQ(o.samplingInterval, "-3");

    Name(w, "ABCDE");
    w.words[13] = 3;
    w.words[24] = 1;
    w.words[23] = 0;
    o = BackupOthers::From(w);
    EXPECT_EQ(o.stationName, "ABCDE");
    EXPECT_EQ(o.deviceType, "Profibus DP");
    EXPECT_EQ(o.torqueFilter, "middle");
    EXPECT_EQ(o.checkCommunication, "Yes");
    EXPECT_EQ(BackupOthers::DeviceText(0), "PC App");
    EXPECT_EQ(BackupOthers::DeviceText(0x2000B), "LED DISPLAY");
}

TEST(BackupOthers, StaticCodesOfBothDirections) {
    auto image = std::make_unique<BackupImage>();
    image->words[400 + 16 * 3 + 13] = int16_t(0x8C23);
    image->words[530 + 16 * 7 + 0] = 0x0C23;
    EXPECT_EQ(BackupOthers::StaticCode(*image, 0, 3, 13), 0x8C23);
    EXPECT_EQ(BackupOthers::StaticCode(*image, 1, 7, 0), 0x0C23);
    EXPECT_EQ(BackupOthers::StaticCode(*image, 1, 3, 13), 0);
    EXPECT_EQ(BackupOthers::StaticCode(*image, 2, 0, 0), 254);
}

}  // namespace
