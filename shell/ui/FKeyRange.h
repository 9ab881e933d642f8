// What a number pad entry accepts: range, decimals (100 = hexadecimal whole number), the pad's
// title and the unit written after the range. Callers keep constant tables of these.
#pragma once

#include <cstdint>

#pragma pack(push, 4)
struct FKEYRANGE {
    double Min;
    double Max;
    int32_t Decimals;
    char Title[88];
    char Unit[64];
};
#pragma pack(pop)
static_assert(sizeof(FKEYRANGE) == 172, "FKEYRANGE is 172 bytes");
