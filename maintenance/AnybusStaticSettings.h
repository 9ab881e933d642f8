// The Anybus static settings window's rules without a window: rows per bank, the mapping of a
// set list row to a bank and data word, the code of an item list row, and the Anybus item file
// (extension zai, folder "AnybusItems"): section Device (Type, Extension 0 "Static normal" /
// 1 "Static quadruple"), sections Input and Output with keys "0" to "7", each the bank's 16
// codes as comma text, 254 for an empty data word.
#pragma once

#include <cstdint>
#include <filesystem>

class TAnybusStaticItems;

namespace anybusstatic {

enum Extension { StaticNormal = 0, StaticQuadruple = 1 };

// Data words shown per bank: Profibus DP (3) and PROFINET I/O (5) 3 / 14, others 2 / 8. An
// extension other than "Static normal" lays out as "Static quadruple".
int RowsPerBank(int deviceType, int extension);
// Set list rows below the header: n with "Static quadruple", 8 x n with "Static normal".
int SetListRows(int deviceType, int extension);
// Bank and data word of set list row (from 1); bankChoice is the chosen bank.
void RowTarget(int deviceType, int extension, int bankChoice, int row, int& bank, int& word);
// (program x 1024) & 0xFC00 | (x x 16) & 0x3F0 | (item & 15).
int MakeItemCode(int program, int x, int item);

// Reads a zai file into the table (a missing key: sixteen 254s; an item that is missing, not a
// number or outside 0-65535: 254) and the device type and extension (default 0). A file that
// cannot be read gives the defaults.
void ReadItemFile(const std::filesystem::path& path, int& deviceType, int& extension,
                  int32_t codes[2][8][16]);
// Writes it as a whole; false when it could not be written (the old file stays).
bool WriteItemFile(const std::filesystem::path& path, int deviceType, int extension,
                   const int32_t codes[2][8][16]);

}  // namespace anybusstatic
