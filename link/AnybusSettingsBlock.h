// Fieldbus (Anybus) settings of one unit. The addresses and the station name hold their bytes
// in text order (the unit keeps the bytes of each word swapped).
#pragma once

#include <cstddef>
#include <cstdint>

struct AnybusSettingsBlock {
    int32_t deviceType = 0;      // "R000013"
    int32_t stopSignal = 0;      // R000014
    int32_t typeSelection = 0;   // R000015
    int32_t extension = 0;       // "R000022"
    uint8_t ipAddress[4] = {};   // "R000016"
    uint8_t subnetMask[4] = {};  // "R000018"
    uint8_t gateway[4] = {};     // "R000020"
    int32_t commCheck = 0;       // R000023
    int32_t useIpAddress = 0;    // "R000028"
    int32_t useStationName = 0;  // R000029
    int32_t reserved40 = 0;
    char stationName[16] = {};  // "R000030", 8 words
};
static_assert(sizeof(AnybusSettingsBlock) == 60);
static_assert(offsetof(AnybusSettingsBlock, ipAddress) == 16);
static_assert(offsetof(AnybusSettingsBlock, commCheck) == 28);
static_assert(offsetof(AnybusSettingsBlock, stationName) == 44);
using AnybusSettings = AnybusSettingsBlock;
