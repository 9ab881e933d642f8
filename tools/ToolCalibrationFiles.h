// The files of the two calibration windows:
//   tool-microcontroller calibration file (extension "ztm", 84 bytes, little-endian): the
//     76-byte ToolMcuRecord, the override in 0.1 % (int16), two zero bytes, the ZERO and the
//     CAL allowance in % (int16 each);
//   older-family proofreading file (extension "zti", 28 bytes, little-endian): the
//     ToolProofreadRecord with the live voltage and torque stored as zero.
// Reading takes the first bytes of a file that may be longer; a shorter file fails. Writing
// replaces the file whole. A float that is not a finite number reads as 0.
#pragma once

#include <cstdint>
#include <filesystem>

#include "link/ToolProofreadRecord.h"
#include "tools/ToolMcuRecord.h"

struct ToolMcuFileRecord {
    static constexpr size_t Size = 84;
    ToolMcuRecord record;
    int16_t overrideRate = 0;   // 0.1 %
    int16_t zeroAllowance = 0;  // %
    int16_t calAllowance = 0;   // %
};

namespace toolfiles {

constexpr size_t kProofreadSize = 28;

bool ReadToolMcuFile(const std::filesystem::path& path, ToolMcuFileRecord& out);
bool WriteToolMcuFile(const std::filesystem::path& path, const ToolMcuFileRecord& in);
bool ReadProofreadFile(const std::filesystem::path& path, ToolProofreadRecord& out);
bool WriteProofreadFile(const std::filesystem::path& path, const ToolProofreadRecord& in);

}  // namespace toolfiles
