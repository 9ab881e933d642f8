// The maintenance information window's work without the window: the texts its fields show for
// a unit's MaintenanceInfo record, the record its fields make, the memo as the unit keeps it,
// and the transmit with the tool's operation count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/MaintenanceInfoRecord.h"

class TToolMCUCom;
class TWinComms;

// The window's fields as texts (numbers in decimal) and dates as year, month, day.
struct MainInfoFields {
    std::string SVer, FVer;  // shown only
    std::string HVer1, HVer2, Seri1, Tuub1, Ruub1, Rfan1, Clok1;
    int SDat[3] = {2000, 1, 1}, KDat[3] = {2000, 1, 1}, BDat[3] = {2000, 1, 1};
    int DFmt = 0;
};

class TMainInfo {
public:
    static constexpr int kMemoBytes = 304;

    // "%d.%2.2d.%2.2d" of v / 10000, v mod 10000 / 100, v mod 100 (10244: "1.02.44").
    static std::string SoftwareVersionText(int version);
    // "%1.1X.%2.2X" of the high and the low byte (0x0105: "1.05").
    static std::string FpgaVersionText(int version);
    // One BCD byte: the number as at least two decimal digits read back as hexadecimal (the
    // low 8 bits; 0 when the text is no number, as for a negative year).
    static uint8_t BcdByte(int number);
    // A received date (three BCD bytes year - 2000, month, day) as year, month, day; false and
    // 2000-01-01 when they form no valid date.
    static bool DateOf(const uint8_t bytes[3], int out[3]);

    // The fields of a received record. invalid[k] tells the production (0), correction (1)
    // and battery (2) dates that were no valid date (shown as 2000-01-01).
    static MainInfoFields ToFields(const MaintenanceInfoRecord& r, bool invalid[3]);
    // The first field that must be filled before a transmit and is not: a number or the serial
    // number without text, or no date format chosen ("" when every one is filled).
    static std::string FirstEmptyField(const MainInfoFields& f);
    // A fresh record from the fields (the backup time in hours; the link makes the minutes).
    static MaintenanceInfoRecord FromFields(const MainInfoFields& f);

    // The memo's lines joined, each followed by CR LF, cut to 304 bytes without cutting a
    // UTF-8 character.
    static std::string MemoForUnit(const std::vector<std::string>& lines);
    // A received memo (ending at its first NUL) as lines: CR LF, CR or LF end a line; a last
    // line break gives no empty line after it.
    static std::vector<std::string> MemoLines(const std::string& received);

    // The transmit of the general page: when the unit's tool kind word "R000249" reads 0 or 3
    // (a tool with its own microcontroller; a failed read counts as 1), the total operation
    // number is written into the tool through mcu and stored there, with the unit in the
    // tool-link mode around it (those results are not used); then the record goes to the
    // unit. The result is that of the record's transfer.
    static bool Transmit(TWinComms& link, TToolMCUCom& mcu, int unit, MaintenanceInfoRecord record);
};
