// Maintenance information of one unit (64 bytes), as the maintenance information window shows it.
// Bytes 16 to 63 are the unit's non-volatile pages 0, 1 and 2 (16 bytes each).
#pragma once

#include <cstddef>
#include <cstdint>

struct MaintenanceInfoRecord {
    int16_t softwareVersion = 0;  // "R000010", receive only
    int16_t fpgaVersion = 0;      // "C000007", receive only
    int32_t backupMinutes = 0;    // "R000132" words 0-1, transmit only
    int32_t batteryDateWord = 0;  // "R000132" words 2-3 (0xYYMMDD00), transmit only
    int16_t dateFormat = 0;       // "R000008": 0 yymmdd, 1 ddmmyy, 2 mmddyy
    int16_t reserved14 = 0;
    // page 0
    uint8_t hardwareVersion[2] = {};  // the word also goes to "R000011"
    char serialNumber[10] = {};
    int32_t acOnHours = 0;
    // page 1
    uint8_t productionDate[3] = {};  // BCD year, month, day
    uint8_t reserved35 = 0;
    int32_t totalOperations = 0;     // also "R047236"
    uint8_t correctionDate[3] = {};  // BCD
    uint8_t reserved43 = 0;
    int32_t fanHours = 0;
    // page 2
    uint8_t batteryDate[3] = {};  // BCD year, month, day
    uint8_t reserved51 = 0;
    int32_t backupHours = 0;
    uint8_t reserved56[8] = {};
};
static_assert(sizeof(MaintenanceInfoRecord) == 64);
static_assert(offsetof(MaintenanceInfoRecord, hardwareVersion) == 16);
static_assert(offsetof(MaintenanceInfoRecord, acOnHours) == 28);
static_assert(offsetof(MaintenanceInfoRecord, totalOperations) == 36);
static_assert(offsetof(MaintenanceInfoRecord, fanHours) == 44);
static_assert(offsetof(MaintenanceInfoRecord, batteryDate) == 48);
static_assert(offsetof(MaintenanceInfoRecord, backupHours) == 52);
using MaintenanceInfo = MaintenanceInfoRecord;
