/*
 * Works out how set list rows map to banks and data words, packs item codes, and reads and writes
 * the item file. The row functions all build on RowsPerBank, so the list length and the row
 * mapping stay in step.
 */
#include "maintenance/AnybusStaticSettings.h"

#include <string>

#include "maintenance/DebugNumber.h"
#include "platform/CommaText.h"
#include "platform/FileReplace.h"
#include "platform/IniFile.h"

namespace anybusstatic {

namespace {
const char* const kSections[2] = {"Input", "Output"};
}

int RowsPerBank(int deviceType, int extension) {
    const bool wide = deviceType == 3 || deviceType == 5;
    if (extension == StaticNormal) return wide ? 3 : 2;
    return wide ? 14 : 8;
}

int SetListRows(int deviceType, int extension) {
    const int n = RowsPerBank(deviceType, extension);
    return extension == StaticNormal ? 8 * n : n;
}

// Rows count from 1, banks and words from 0. With device type 3 and StaticNormal a bank has 3
// rows, so row 8 is bank 2, word 1. In the other layout the bank comes from bankChoice, with 0 for
// a choice outside 0 to 7, and row 8 is word 7.
void RowTarget(int deviceType, int extension, int bankChoice, int row, int& bank, int& word) {
    const int n = RowsPerBank(deviceType, extension);
    if (extension == StaticNormal) {
        bank = (row - 1) / n;
        word = (row - 1) % n;
    } else {
        bank = bankChoice < 0 || bankChoice > 7 ? 0 : bankChoice;
        word = row - 1;
    }
}

// The item takes bits 0 to 3, x bits 4 to 9 and the program bits 10 to 15. Program 2, x 5 and item
// 3 give 2048 + 80 + 3 = 2131. Larger values lose their high bits: program 64 packs as 0.
int MakeItemCode(int program, int x, int item) {
    return ((program * 1024) & 0xFC00) | ((x * 16) & 0x3F0) | (item & 15);
}

void ReadItemFile(const std::filesystem::path& path, int& deviceType, int& extension,
                  int32_t codes[2][8][16]) {
    IniFile ini(path);
    deviceType = ini.readInteger("Device", "Type", 0);
    extension = ini.readInteger("Device", "Extension", 0);
    for (int d = 0; d < 2; ++d)
        for (int b = 0; b < 8; ++b) {
            const std::string value = ini.readString(kSections[d], std::to_string(b), "");
            const auto items = commatext::split(value);
            for (int k = 0; k < 16; ++k) {
                int64_t v = 0;
                // The size test comes first, so a short list is never read past its end.
                if (size_t(k) >= items.size() || !debugnumber::Parse(items[size_t(k)], v) ||
                    v < 0 || v > 65535)
                    v = 254;
                codes[d][b][k] = int32_t(v);
            }
        }
}

// Writes all 16 codes of every bank, including words the layout does not show. The text is
// complete in memory before the file is replaced.
bool WriteItemFile(const std::filesystem::path& path, int deviceType, int extension,
                   const int32_t codes[2][8][16]) {
    std::string text = "[Device]\r\nType=" + std::to_string(deviceType) +
                       "\r\nExtension=" + std::to_string(extension) + "\r\n";
    for (int d = 0; d < 2; ++d) {
        text += std::string("[") + kSections[d] + "]\r\n";
        for (int b = 0; b < 8; ++b) {
            text += std::to_string(b) + "=";
            for (int k = 0; k < 16; ++k) {
                if (k) text += ",";
                text += std::to_string(codes[d][b][k]);
            }
            text += "\r\n";
        }
    }
    return filereplace::ReplaceFile(path, text);
}

}  // namespace anybusstatic
