/*
 * Converts a unit's maintenance record to and from form fields, converts its memo between lines
 * and one string, and sends the record. ToFields and FromFields are counterparts, but FromFields
 * turns text that is no number into 0, so FirstEmptyField is the check to make before it. Dates
 * are decoded through the shared DBase and encoded through BcdByte. Transmit first passes the
 * operation total to the tool for certain kinds, then writes the record to the unit.
 */
#include "maintenance/TMainInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/TWinComms.h"
#include "platform/DateTime.h"
#include "shell/TDBase.h"
#include "shell/TUtils.h"
#include "tools/TToolMCUCom.h"

namespace {

// A number field's text as an integer, 0 when it is none.
long Number(const std::string& s) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // strtol leaves end at the start of the text when it finds no number; trailing text is
    // accepted, so "12h" gives 12.
    return end && end != s.c_str() ? v : 0;
}

void PutDate(const int ymd[3], uint8_t out[3]) {
    // The year is stored as its distance from 2000, so 2024 becomes 0x24.
    out[0] = TMainInfo::BcdByte(ymd[0] - 2000);
    out[1] = TMainInfo::BcdByte(ymd[1]);
    out[2] = TMainInfo::BcdByte(ymd[2]);
}

}  // namespace

std::string TMainInfo::SoftwareVersionText(int v) {
    char s[32];
    // The middle part is worked out left to right: 10244 % 10000 is 244, and 244 / 100 is 2, which
    // gives "1.02.44".
    std::snprintf(s, sizeof s, "%d.%2.2d.%2.2d", v / 10000, v % 10000 / 100, v % 100);
    return s;
}

std::string TMainInfo::FpgaVersionText(int v) {
    char s[16];
    // Each byte is printed in hexadecimal, so 0x0123 gives "1.23".
    std::snprintf(s, sizeof s, "%1.1X.%2.2X", unsigned(v >> 8) & 0xFF, unsigned(v) & 0xFF);
    return s;
}

uint8_t TMainInfo::BcdByte(int number) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%2.2d", number);
    char* end = nullptr;
    // Reading the decimal digits back as hexadecimal packs them into BCD: 24 becomes 0x24. From
    // 100 on only the last two digits survive, so 123 gives 0x23.
    const unsigned long v = std::strtoul(text + 2, &end, 16);
    // A sign or anything but hexadecimal digits makes no number.
    if (text[2] == '-' || !end || *end != '\0') return 0;
    return uint8_t(v & 0xFF);
}

bool TMainInfo::DateOf(const uint8_t b[3], int out[3]) {
    double dt = 0;
    bool ok = DBase != nullptr;
    if (ok) {
        try {
            dt = DBase->MakeDateTime(b[0], b[1], b[2], 0, 0, 0, true);
        } catch (const EConvertError&) {
            ok = false;
        }
    }
    // Without DBase, or when the bytes form no date, out still gets a usable date, 1 January 2000,
    // and false tells the caller it is a substitute.
    if (!ok) {
        out[0] = 2000;
        out[1] = out[2] = 1;
        return false;
    }
    const datetime::Parts p = datetime::decode(dt);
    out[0] = p.year;
    out[1] = p.month;
    out[2] = p.day;
    return true;
}

MainInfoFields TMainInfo::ToFields(const MaintenanceInfoRecord& r, bool invalid[3]) {
    MainInfoFields f;
    f.SVer = SoftwareVersionText(uint16_t(r.softwareVersion));
    f.FVer = FpgaVersionText(uint16_t(r.fpgaVersion));
    f.HVer1 = std::to_string(r.hardwareVersion[0]);
    f.HVer2 = std::to_string(r.hardwareVersion[1]);
    // strnlen stops at the array's end, as a serial number that fills it has no terminating zero.
    f.Seri1.assign(r.serialNumber, strnlen(r.serialNumber, sizeof r.serialNumber));
    invalid[0] = !DateOf(r.productionDate, f.SDat);
    invalid[1] = !DateOf(r.correctionDate, f.KDat);
    invalid[2] = !DateOf(r.batteryDate, f.BDat);
    f.Tuub1 = std::to_string(r.acOnHours);
    f.Ruub1 = std::to_string(r.totalOperations);
    f.Rfan1 = std::to_string(r.fanHours);
    f.Clok1 = std::to_string(r.backupHours);
    f.DFmt = r.dateFormat;
    return f;
}

std::string TMainInfo::FirstEmptyField(const MainInfoFields& f) {
    // The order here decides which field is reported when several are empty.
    const std::pair<const char*, const std::string*> fields[] = {
        {"HVer1", &f.HVer1}, {"HVer2", &f.HVer2}, {"Seri1", &f.Seri1}, {"Clok1", &f.Clok1},
        {"Tuub1", &f.Tuub1}, {"Ruub1", &f.Ruub1}, {"Rfan1", &f.Rfan1}};
    for (const auto& [name, text] : fields)
        if (text->empty()) return name;
    // A date format outside the three items would be written as it stands.
    if (f.DFmt < 0 || f.DFmt > 2) return "DFmt";
    return "";
}

MaintenanceInfoRecord TMainInfo::FromFields(const MainInfoFields& f) {
    MaintenanceInfoRecord r;
    // The cast keeps the low 8 bits, so 300 would be stored as 44.
    r.hardwareVersion[0] = uint8_t(Number(f.HVer1));
    r.hardwareVersion[1] = uint8_t(Number(f.HVer2));
    PutDate(f.SDat, r.productionDate);
    PutDate(f.KDat, r.correctionDate);
    PutDate(f.BDat, r.batteryDate);
    // memcpy checks no bounds, so the text has to be cut to the array's size first.
    const std::string serial = TUtils::CutText(f.Seri1, int(sizeof r.serialNumber));
    std::memcpy(r.serialNumber, serial.data(), serial.size());
    r.acOnHours = int32_t(Number(f.Tuub1));
    r.totalOperations = int32_t(Number(f.Ruub1));
    r.fanHours = int32_t(Number(f.Rfan1));
    r.backupHours = int32_t(Number(f.Clok1));
    r.dateFormat = int16_t(f.DFmt);
    return r;
}

std::string TMainInfo::MemoForUnit(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l;
        text += "\r\n";
        // Lines past the limit would be cut off below anyway, so joining stops here.
        if (text.size() > size_t(kMemoBytes)) break;
    }
    return TUtils::CutText(text, kMemoBytes);
}

std::vector<std::string> TMainInfo::MemoLines(const std::string& received) {
    // Text from the first zero character on is dropped; without one, find gives npos and substr
    // takes everything.
    const std::string text = received.substr(0, received.find('\0'));
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            // A CR LF pair counts as one line end; skipping the LF avoids an extra empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    // open marks a last line without a line end, so "a\r\nb" gives two lines, and "a\r\n" just
    // one.
    if (open) lines.push_back(line);
    return lines;
}

bool TMainInfo::Transmit(TWinComms& link, TToolMCUCom& mcu, int unit,
                         MaintenanceInfoRecord record) {
    short kind = 1;  // a failed read counts as a tool without its own counter
    if (!link.ReadWords(unit, 1, &kind, "R000249", 1)) kind = 1;
    if (kind == 0 || kind == 3) {
        // Link mode and flag are set around the counter transfer and put back to 0 after it,
        // before the maintenance record is written.
        link.SetToolLinkMode(unit, 2);
        link.SetToolLinkFlag(unit, 1);
        mcu.SetSpindle(unit);
        // The local copy keeps the record's total as it was for the write below, whatever the
        // transfer does with its argument.
        int32_t total = record.totalOperations;
        mcu.TransferTotalOperations(total, 1);
        mcu.CommitToolRecord();
        link.SetToolLinkMode(unit, 0);
        link.SetToolLinkFlag(unit, 0);
    }
    return link.TransferMaintenanceInfo(unit, record, 1);
}
