// The data folder settings (file FolderSetting.zin, section Folder).
#pragma once

#include <cstddef>
#include <cstdint>

struct FFOLDER {
    char DataSave[256];              // data folder, ends with a path separator; at most 255 chars
    int32_t WriteStepCheck;          // low-disk stop of collection switched on
    int32_t WriteStopRemainderSize;  // free space in MB below which collection stops
    int32_t FileUpdateCheck;         // result files change day at a set hour
    int32_t FileUpdateTime;          // that hour, 0 to 23
};

static_assert(offsetof(FFOLDER, DataSave) == 0);
static_assert(offsetof(FFOLDER, WriteStepCheck) == 256);
static_assert(offsetof(FFOLDER, WriteStopRemainderSize) == 260);
static_assert(offsetof(FFOLDER, FileUpdateCheck) == 264);
static_assert(offsetof(FFOLDER, FileUpdateTime) == 268);
static_assert(sizeof(FFOLDER) == 272);
