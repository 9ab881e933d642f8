// What the backup's others view shows of an image: the serial ports, the fieldbus settings,
// the "Others" settings and the static fieldbus item codes, as values and display texts.
// Image word w is the controller word "R" w (below 48000); a pair of words is a 32-bit value,
// the first word its high half.
#pragma once

#include <cstdint>
#include <string>

#include "link/BackupImage.h"

struct BackupOthers {
    struct Port {
        int32_t baud = 0;
        int32_t device = 0;
        std::string deviceText;
    };
    // In image order: RS-232C CH1 (R000100), RS-485 (R000104), RS-232C CH2 (R000108).
    Port ports[3];
    int trigger1 = 0, trigger2 = 0;  // R000685, R000686: 0 "RS Trigger", 1 "Prg End"
    int typeSelection = 0;           // R000015: 0 "PI/O", 1 "Anybus"
    int extension = 0;               // R000022: 0 "Normal" ... 3 "Static quadruple"
    int stopSignal = 0;              // R000014: 0 "Wire", 1 "AnyBus", 2 "Both"
    std::string deviceType;          // R000013
    int address[4] = {}, mask[4] = {}, gateway[4] = {};
    std::string checkCommunication;  // R000023
    bool useStationName = false;     // R000029
    std::string stationName;         // R000030-R000037
    // "Others" tab, in the order shown.
    std::string samplingInterval;  // R047246
    std::string operationData;     // R047244
    std::string integrationReset;  // R000688
    std::string operationHistory;  // R000694
    std::string torqueFilter;      // R000024

    static BackupOthers From(const BackupImage& image);
    // A port's device by its value.
    static std::string DeviceText(int32_t device);
    // The static item code of direction 0 (input, R000400) or 1 (output, R000530), bank 0 to 7
    // and data word 0 to 15, as an unsigned value.
    static int StaticCode(const BackupImage& image, int direction, int bank, int data);
};
