// The programs stored in one unit: number, name and date of the last transmission.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
struct ProgramListEntry {
    int32_t number = 0;  // program 1 to 31
    char name[28] = {};  // at most 16 characters and a NUL
    double date = 0;     // date of the last transmission, 0 when unknown
};
struct ProgramList {
    ProgramListEntry entries[31];
    int32_t count = 0;  // entries 0 to count - 1 are filled in program order
};
#pragma pack(pop)
static_assert(sizeof(ProgramListEntry) == 40);
static_assert(sizeof(ProgramList) == 1244);
static_assert(offsetof(ProgramList, count) == 1240);
