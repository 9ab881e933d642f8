// What one marker of the work monitor stands for and what it took, without its picture: the
// target (spindle and program, or a work position name), the display type of its layout and
// the last result it took. The marker image (shell/ui/TSpdl) draws one of these; the work
// monitor offers every new result to each of them.
#pragma once

#include <cstdint>
#include <string>

#include "link/ZEVNUME.h"

struct WorkMarker {
    static constexpr size_t NameField = 16;  // WorkPosition: NUL-terminated, at most 15 bytes

    int32_t Spindle = 0;  // 1 to 32; 0 none ("---")
    int32_t Program = 0;  // 1 to 31; 0 any program ("ALL")
    char WorkPosition[NameField] = {};
    int32_t DisplayType = 0;  // 0 spindle marker; any other value work position marker
    ZEVNUME LastResult{};

    // The name field is cleared and takes at most 15 bytes of name, cut on a UTF-8 character
    // boundary.
    void SetTarget(int spindle, int program, const std::string& name);
    std::string Name() const { return FieldText(WorkPosition, NameField); }

    // True when the result belongs to the marker: a work position marker by exact name, a
    // spindle marker by spindle and (unless it takes any program) program.
    bool Takes(const ZEVNUME& result) const;

    // The state a judgement class draws: 1 OK, 2 NG, 32/64/128 error, stop or alarm (3);
    // -1 for any other value (the picture stays as it was).
    static int StateOf(int tjud);

    // "%2.2d" of the spindle; "%2.2d" of the program or "ALL".
    std::string SpindleText() const;
    std::string ProgramText() const;

    // A text field's bytes up to its first NUL, or the whole field when it holds none.
    static std::string FieldText(const char* field, size_t size);
};

// The serial number of the current workpiece, as the work monitor's "DisplayRefreshing"
// compares it: a result whose serial number differs from the remembered one replaces it.
struct WorkpieceSerial {
    char Remembered[24] = {};
    // True (and the result's serial number remembered) when it differs from the remembered one.
    bool Offer(const ZEVNUME& result);
    void Clear();
};
