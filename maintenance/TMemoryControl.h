// The memory control core: one fixed buffer of 2000 rows x 100 words that a receive fills row
// by row from any address of one unit, the texts the window shows (row heads, cells, status)
// and the files it keeps ("MemoryControlItems.zls", "MemoryControlAddress.zls", the CSV export).
//
// An address text is an area letter R, C or D followed by digits (none: base 0). A block whose
// last word (base + rows x columns - 1) needs more than six digits is refused, for receive and
// fill alike, so no request leaves the address range the link can write. Columns are kept to
// 1-100 and rows to 1-2000 whatever the caller asks, so no row runs past the buffer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct MemoryBuffer {
    static constexpr int kRows = 2000, kColumns = 100;
    // Row-major; row r, column c is word r x kColumns + c whatever the column count.
    std::vector<int16_t> words = std::vector<int16_t>(size_t(kRows) * kColumns, 0);
    int unit = 0;
    int columns = 0;  // of the last receive; 0 before the first, -1 after a failed one
    int rows = 0;     // rows actually received; 0 before the first, -1 after a failed one
    bool search = false;
    int16_t searchValue = 0;
};

// One line of "MemoryControlItems.zls": name, address, columns, rows, display (0 DEC, 1 HEX).
struct MemoryItem {
    std::string name, address;
    int columns = 0, rows = 0, display = 0;
    int items = 0;  // how many of the five items the line holds
};

class TMemoryControl {
public:
    static constexpr int kColumnLimit = 100, kRowLimit = 2000;
    // One row: block (from 1), the normalised address text, count words into out.
    using ReadRow = std::function<bool(int block, const char* address, int count, int16_t* out)>;
    using WriteRow =
        std::function<bool(int block, const char* address, int count, const int16_t* data)>;
    // Called after each row the loop asks for it; true requests the cancel.
    using Step = std::function<bool()>;

    MemoryBuffer Buffer;
    // Heads of the received rows ("R047210"), one per row read by the last receive.
    std::vector<std::string> Heads;

    // Splits an address text (upper-cased first): letter R, C or D, base from the digits.
    // False when the letter or the digits are wrong.
    static bool ParseAddress(const std::string& text, char& letter, int& base);
    // letter + "%6.6d" of number; false when the number does not fit six digits.
    static bool FormatAddress(char letter, int64_t number, std::string& out);
    // A value for the column (limit 100) or row (limit 2000) field: 0 or less (or no number)
    // becomes 1, above the limit the limit.
    static int ClampField(const std::string& text, int limit);

    // Receive: columns and rows clamped; unit as given (the link refuses units it does not
    // know). progress (optional) is told each row read. step is asked after the rows 0, 10,
    // 20, ... True when every asked row was read or the receive was cancelled; false after a
    // refused address or a failed read (then the counts are -1).
    bool Receive(int unit, const std::string& addressText, int columns, int rows,
                 const ReadRow& read, const Step& step = {},
                 const std::function<void(int)>& progress = {});
    // Fill: the buffer's rows of the buffer's columns, starting at the address, all value;
    // step is asked after every row. False when there is no receive to size it or the address
    // is refused (nothing written).
    bool Fill(const std::string& addressText, int16_t value, const WriteRow& write,
              const Step& step = {}, const std::function<void(int)>& progress = {});

    // Status panel 0 after the last receive: "Error" or "R047210 - R047259".
    std::string StatusText() const { return status_; }
    // The text of word (row, column) (from 0): "%04X" of the unsigned value or the signed
    // decimal value.
    static std::string CellText(int16_t word, bool hex);
    // The address of word column of a row whose head is given; false when the head is not an
    // address or the sum leaves six digits.
    static bool WordAddress(const std::string& head, int column, std::string& out);

    // The CSV text of columns x rows (each clamped as the fields are); heads of rows not
    // received are empty. Lines end with CR LF.
    std::string CsvText(int columns, int rows, bool hex) const;
    // Writes the CSV as a whole (the old file stays when it cannot be written).
    bool SaveCsv(const std::filesystem::path& path, int columns, int rows, bool hex) const;

    // The value entry dialog: text to value (hex mode reads "0x" + text), cut to 16 bits, and
    // value to the text shown first.
    static int16_t EntryValue(const std::string& text, bool hex);
    static std::string EntryText(int16_t value, bool hex);

    // "MemoryControlItems.zls": the lines (an unreadable file gives none) and one line's items.
    static std::vector<std::string> ItemLines(const std::filesystem::path& path);
    static MemoryItem ParseItem(const std::string& line);
    // "MemoryControlAddress.zls": read, and written keeping the newest count lines.
    static std::vector<std::string> LoadHistory(const std::filesystem::path& path);
    static bool SaveHistory(const std::filesystem::path& path, std::vector<std::string> lines,
                            int count);

private:
    std::string status_;
};
