/*
 * Decides which results a work monitor marker takes, and formats its target as text. SetTarget
 * fills the fields that Takes later compares, and DisplayType selects which of them count.
 * WorkpieceSerial separately tells when the serial number changes.
 */
#include "shell/WorkMarker.h"

#include <cstdio>
#include <cstring>

#include "shell/TUtils.h"

void WorkMarker::SetTarget(int spindle, int program, const std::string& name) {
    Spindle = spindle;
    Program = program;
    std::memset(WorkPosition, 0, sizeof WorkPosition);
    // One byte less than the field, so the cleared last byte remains as the terminator.
    const std::string cut = TUtils::CutText(name, int(NameField - 1));
    std::memcpy(WorkPosition, cut.data(), cut.size());
}

bool WorkMarker::Takes(const ZEVNUME& r) const {
    if (DisplayType != 0)
        return FieldText(WorkPosition, NameField) == FieldText(r.WorkPosName, sizeof r.WorkPosName);
    // Spindle 3 with program 0 takes each result of spindle 3; with program 2 only those whose
    // PrNo is 2.
    return Spindle == r.SpNo && (Program == 0 || Program == r.PrNo);
}

int WorkMarker::StateOf(int tjud) {
    switch (tjud) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 32:
        case 64:
        case 128:
            return 3;
        default:
            return -1;
    }
}

std::string WorkMarker::SpindleText() const {
    char s[16];
    std::snprintf(s, sizeof s, "%2.2d", Spindle);
    return s;
}

std::string WorkMarker::ProgramText() const {
    if (Program == 0) return "ALL";
    char s[16];
    std::snprintf(s, sizeof s, "%2.2d", Program);
    return s;
}

std::string WorkMarker::FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

bool WorkpieceSerial::Offer(const ZEVNUME& result) {
    const std::string now = WorkMarker::FieldText(result.SerialNo, sizeof result.SerialNo);
    // After Clear the remembered text is empty, so a result without a serial number does not count
    // as a change.
    if (now == WorkMarker::FieldText(Remembered, sizeof Remembered)) return false;
    std::memset(Remembered, 0, sizeof Remembered);
    std::memcpy(Remembered, now.data(), now.size());  // at most 24 bytes
    return true;
}

void WorkpieceSerial::Clear() {
    std::memset(Remembered, 0, sizeof Remembered);
}
