/*
 * Holds the store's start and end, the latest results, the locked receive settings, file search,
 * text helpers and the reading of older record files. The constructor clears the plain blocks
 * before the loaders run, and the destructor writes out the history before it saves the settings.
 * The result tables keep their newest entry at index 0 and are shifted without a lock, while the
 * receive accessors work under receiveMutex_ and hand out copies. Older numerical records and the
 * headers of older waves go through the same converter, ConvertOldNumerical.
 */
#include "shell/TDBase.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/DateTime.h"
#include "platform/Endian.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBaseLinkStore.h"

TDBase* DBase = nullptr;

namespace {

const char* const kDefaultDateFormat = "yyyy/mm/dd";
const char* const kDefaultListSeparator = ",";
const char* const kDefaultTimeSeparator = ":";

// A short date format from the settings: the letters d, m, y (any case) and separators; it
// must name day, month and year and begin with one of them. Separators become '/'.
std::string normaliseDateFormat(const std::string& text) {
    std::string out;
    bool d = false, m = false, y = false;
    for (char c : text) {
        char lc = char(std::tolower((unsigned char)c));
        if (lc == 'd' || lc == 'm' || lc == 'y') {
            d |= lc == 'd';
            m |= lc == 'm';
            y |= lc == 'y';
            out += lc;
        } else if (std::isalnum((unsigned char)c) || c == '"' || c == '\'' ||
                   (unsigned char)c < 32) {
            // Other letters, digits, quotes and control characters reject the whole format; the
            // empty result makes SetLocaleFormats take the default.
            return "";
        } else if (!out.empty() && out.back() != '/') {
            // A run of separators gives one slash, so "dd.MM.yyyy" becomes "dd/mm/yyyy" and "yyyy.
            // m. d." becomes "yyyy/m/d" once the trailing slash is removed.
            out += '/';
        }
    }
    while (!out.empty() && out.back() == '/') out.pop_back();
    if (!d || !m || !y) return "";
    return out;
}

// A list separator from the settings: 1 to 23 characters, none that could be part of a number
// or of a quoted field, or end a line.
bool validListSeparator(const std::string& s) {
    if (s.empty() || s.size() > 23) return false;
    for (char c : s) {
        // The letters e and E are refused because they can belong to an exponent, as in 1e5.
        if ((unsigned char)c < 32 || std::isdigit((unsigned char)c) || c == '.' || c == '-' ||
            c == '+' || c == '"' || c == 'e' || c == 'E')
            return false;
    }
    return true;
}

double fileTimeToDateTime(std::filesystem::file_time_type ft) {
    auto sys = std::chrono::file_clock::to_sys(ft);
    time_t t = std::chrono::system_clock::to_time_t(sys);
    tm lt;
    localtime_r(&t, &lt);
    // tm counts years from 1900 and months from 0, hence the two corrections. Fractions of a
    // second are dropped.
    datetime::Parts p{lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour,
                      lt.tm_min,         lt.tm_sec,     0};
    double out = 0;
    datetime::encode(p, out);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- store: object

TDBase::TDBase() {
    SetLinkStoreSource(&DBaseLinkStore);  // the link reaches DBase through its store interface
    // These blocks have no initialisers of their own, so they are zeroed before the loaders below;
    // whatever a loader leaves alone is then zero and not random.
    std::memset(&FolderSetting, 0, sizeof FolderSetting);
    std::memset(&Maintenance, 0, sizeof Maintenance);
    std::memset(&CsvSetting, 0, sizeof CsvSetting);
    std::memset(WorkPositionNames, 0, sizeof WorkPositionNames);
    std::memset(receiveBlock_, 0, sizeof receiveBlock_);
    std::memset(LatestZoneJudgeBlocks, 0, sizeof LatestZoneJudgeBlocks);

    SetLocaleFormats();
    MainSettings(0);
    CommunicationSettings(UnitComm, GroupIndex, 0);
    FolderSettings(FolderSetting, 0);
    ReceiveSettings(0);
    // The latest tables are value-initialised (all zero) by their member initialisers.
    FileKindText(0, 0);
}

TDBase::~TDBase() {
    {
        // Lines of a batch still open are written too; then every line handed in goes to the
        // disk before the store ends.
        std::lock_guard<std::mutex> lock(historyMutex_);
        // WriteOperationHistory expects historyMutex_ to be held, so the lock is taken even in the
        // destructor.
        if (!historyKept_.empty()) WriteOperationHistory(std::move(historyKept_));
    }
    historyWriter_.Flush();
    ReceiveSettings(1);
    FolderSettings(FolderSetting, 1);
    MainSettings(1);
}

void TDBase::SetLocaleFormats() {
    IniFile ini(home::file("Ostelin.zin"));
    std::string df = normaliseDateFormat(ini.readString("System", "ShortDateFormat", ""));
    DateFormat = df.empty() ? kDefaultDateFormat : df;
    FileDateFormat = DateFormat;
    // A slash in a file name would be read as a folder boundary, so "yyyy/mm/dd" becomes
    // "yyyy-mm-dd" for file names.
    std::replace(FileDateFormat.begin(), FileDateFormat.end(), '/', '-');

    std::string ls = ini.readString("System", "ListSeparator", kDefaultListSeparator);
    ListSeparator = validListSeparator(ls) ? ls : kDefaultListSeparator;

    std::string ts = ini.readString("System", "TimeSeparator", kDefaultTimeSeparator);
    // One visible character that is no letter, digit or quote is accepted; a blank is refused as
    // well, since its code is 32.
    TimeSeparator = (ts.size() == 1 && !std::isalnum((unsigned char)ts[0]) && ts[0] != '"' &&
                     ts[0] != '\'' && (unsigned char)ts[0] > 32)
                        ? ts
                        : kDefaultTimeSeparator;
}

// ---------------------------------------------------------------- store: latest results

void TDBase::StoreNumerical(const ZEVNUME& rec) {
    const ZEVNUME copy = rec;  // rec may be one of the entries that move
    // Entries 0 to 98 move to 1 to 99. Copying from the back keeps an entry from being overwritten
    // before it has moved.
    std::copy_backward(LatestNumerical, LatestNumerical + LatestNumericalCount - 1,
                       LatestNumerical + LatestNumericalCount);
    LatestNumerical[0] = copy;
}

void TDBase::StoreWave(const ZEVWAVE& rec) {
    int unit = rec.Nume.SpNo;
    if (unit < 1 || unit > 32) return;
    ZEVWAVE* row = LatestWaves[unit - 1];
    // Only a record inside this row changes during the shift, so the extra copy is made for that
    // case alone.
    if (&rec >= row && &rec < row + LatestWaveCount) {
        // rec is one of the entries that move: store a copy of it.
        auto copy = std::make_unique<ZEVWAVE>(rec);
        std::copy_backward(row, row + LatestWaveCount - 1, row + LatestWaveCount);
        row[0] = *copy;
        return;
    }
    std::copy_backward(row, row + LatestWaveCount - 1, row + LatestWaveCount);
    row[0] = rec;
}

// ---------------------------------------------------------------- store: receive block

SpindleReceiveSetting TDBase::ReceiveSetting(int unit) const {
    SpindleReceiveSetting s{};
    if (unit < 1 || unit > 32) return s;
    std::lock_guard lock(receiveMutex_);
    // The returned copy is complete before the lock is released, because locals are destroyed
    // after the return value is made.
    return receiveBlock_[unit - 1];
}

int32_t TDBase::ReceiveValue(int unit, int element) const {
    if (unit < 1 || unit > 32 || element < 0 || element >= SpindleReceiveSetting::Count) return 0;
    std::lock_guard lock(receiveMutex_);
    return receiveBlock_[unit - 1][element];
}

// Changing one element does not clear receiveFileUnreadable_; only a whole new block through
// SetReceiveBlock does.
void TDBase::SetReceiveValue(int unit, int element, int32_t value) {
    if (unit < 1 || unit > 32 || element < 0 || element >= SpindleReceiveSetting::Count) return;
    std::lock_guard lock(receiveMutex_);
    receiveBlock_[unit - 1][element] = value;
}

void TDBase::GetReceiveBlock(SpindleReceiveSetting (&out)[32]) const {
    // One lock covers the whole copy, so the 32 units belong to the same moment and no
    // half-written block is seen.
    std::lock_guard lock(receiveMutex_);
    std::memcpy(out, receiveBlock_, sizeof receiveBlock_);
}

void TDBase::SetReceiveBlock(const SpindleReceiveSetting (&in)[32]) {
    std::lock_guard lock(receiveMutex_);
    std::memcpy(receiveBlock_, in, sizeof receiveBlock_);
    receiveFileUnreadable_ = false;  // the user's own settings may replace the file
}

// ---------------------------------------------------------------- store: files

std::vector<TSearchRec> TDBase::FindFiles(const std::filesystem::path& path) {
    std::vector<TSearchRec> out;
    std::error_code ec;
    std::filesystem::path folder = path.parent_path();
    // A bare file name has no parent path, and an empty path could not be opened as a folder.
    if (folder.empty()) folder = ".";
    // Only * and ? are wildcards; every other character of the name stands for itself.
    std::string pattern;
    for (char c : path.filename().string()) {
        // Brackets and the backslash are special to fnmatch, so "a[1].znd" is searched as
        // "a\[1\].znd".
        if (c == '[' || c == ']' || c == '\\') pattern += '\\';
        pattern += c;
    }
    if (pattern.empty()) return out;
    // With the error code form a missing or unreadable folder ends the loop without an exception,
    // and the entries found so far are returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        // FNM_PERIOD makes a leading dot match only a dot in the pattern, so "*" passes over
        // hidden entries.
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
        TSearchRec r;
        r.Name = name;
        // Errors on one entry are kept apart from ec, so a dangling link does not end the search;
        // it is listed with size 0 and time 0.
        std::error_code e2;
        r.Directory = it->is_directory(e2);
        if (!r.Directory) {
            auto size = it->file_size(e2);
            r.Size = e2 ? 0 : size;
        }
        auto t = it->last_write_time(e2);
        if (!e2) r.Time = fileTimeToDateTime(t);
        out.push_back(std::move(r));
    }
    // Folders are read in no particular order; sorting fixes which match GetFileInfo and FileSize
    // take as the first.
    std::sort(out.begin(), out.end(),
              [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
    return out;
}

bool TDBase::GetFileInfo(const std::filesystem::path& path, TSearchRec& out) {
    auto all = FindFiles(path);
    if (all.empty()) return false;
    out = all.front();
    return true;
}

uint32_t TDBase::FileSize(const std::filesystem::path& path) {
    for (auto& r : FindFiles(path))
        if (!r.Directory) return uint32_t(r.Size);
    return 0;
}

// ---------------------------------------------------------------- store: text helpers

int TDBase::ComboBoxNumber(bool selected, intptr_t attached, const std::string& text) {
    if (!selected) return 0;
    if (attached != 0) return int(attached);
    if (text.empty()) return 0;
    size_t i = 0;
    if (text[0] == '-' || text[0] == '+') i = 1;
    if (i >= text.size()) return 0;
    for (size_t k = i; k < text.size(); ++k)
        if (!std::isdigit((unsigned char)text[k])) return 0;
    // Nine digits at most fit an int without overflow. Leading zeros count too, so "0000000001"
    // gives 0.
    if (text.size() - i > 9) return 0;
    return std::atoi(text.c_str());
}

int TDBase::PadText(char* field, char fill, int size) {
    if (size <= 0) return size;
    int i = 0;
    while (i < size && field[i] != '\0') ++i;
    // Filling runs to the last byte, so "AB" in a field of 4 becomes "AB" and two fill characters
    // with no terminator left.
    for (; i < size; ++i) field[i] = fill;
    return size;
}

void TDBase::TrimRightBlanks(char* field, int size) {
    // The scan starts at the last byte and stops at the first one that is no blank. A NUL stops it
    // too, so blanks before an existing terminator stay.
    for (int i = size - 1; i >= 0 && field[i] == ' '; --i) field[i] = '\0';
}

double TDBase::MakeDateTime(int year, int month, int day, int hour, int minute, int second,
                            bool bcd) const {
    // Each part goes through its two-digit text, as the date text would carry it.
    auto part = [bcd](int v, const char* what) {
        if (bcd) {
            // Both halves of the byte must be decimal digits: 0x25 gives 25, while 0x2A is
            // refused.
            if (v < 0 || v > 0xFF || (v & 0x0F) > 9 || (v >> 4) > 9)
                throw EConvertError(std::string("invalid BCD ") + what);
            return (v >> 4) * 10 + (v & 0x0F);
        }
        if (v < 0 || v > 99) throw EConvertError(std::string("invalid ") + what);
        return v;
    };
    datetime::Parts p;
    p.year = 2000 + part(year, "year");
    p.month = part(month, "month");
    p.day = part(day, "day");
    p.hour = part(hour, "hour");
    p.minute = part(minute, "minute");
    p.second = part(second, "second");
    p.msec = 0;
    double out = 0;
    // The parts were only checked for two digits so far; a month 13 or a 30 February is caught
    // here.
    if (!datetime::encode(p, out)) throw EConvertError("not a valid date and time");
    return out;
}

std::string TDBase::FormatDateTime(const std::string& pattern, double dt) const {
    std::string expanded;
    for (size_t i = 0; i < pattern.size();) {
        // The five letters are replaced before the formatter sees the pattern. With the default
        // settings "ddddd hh:nn" becomes "yyyy/mm/dd hh:nn"; a shorter run of d is passed on
        // unchanged.
        if (pattern.compare(i, 5, "ddddd") == 0) {
            expanded += DateFormat;
            i += 5;
        } else if (pattern[i] == ':') {
            expanded += TimeSeparator;
            ++i;
        } else {
            expanded += pattern[i++];
        }
    }
    return datetime::format(expanded, dt);
}

// ---------------------------------------------------------------- store: older data files

bool TDBase::ReadOldNumerical(const std::filesystem::path& path, int mode, ZEVNUME& rec) {
    const int kRecord = 120;
    // Opening and closing return false even when they succeed, so the result tells nothing about
    // them. Records are read one by one through the cursor in between.
    if (mode == CursorOpen || mode == CursorClose) {
        RecordCursor(path, mode, kRecord);
        return false;
    }
    if (mode != CursorNext) return false;
    uint8_t* r = RecordCursor(path, CursorNext, kRecord);
    if (!r) return false;
    return ConvertOldNumerical(r, rec);
}

// The old record must have 120 readable bytes, as the date-time at offset 112 takes the last
// eight. Members without an older counterpart keep the values of a fresh ZEVNUME.
bool TDBase::ConvertOldNumerical(const uint8_t* o, ZEVNUME& rec) {
    rec = ZEVNUME{};
    rec.SpNo = o[1];
    rec.PrNo = o[0];
    rec.EStep = o[2];
    rec.EndItem = o[3];
    for (int i = 0; i < 12; ++i) rec.Values[i] = endian::getF32LE(o + 4 + 4 * i);
    for (int i = 0; i < 3; ++i) rec.TR[i] = endian::getF32LE(o + 52 + 4 * i);
    // The cycle time is stored in hundredths, so 1234 becomes 12.34.
    rec.CycleTime = float(endian::getU16LE(o + 106) * 0.01);
    uint16_t io = endian::getU16LE(o + 72);
    // One word holds both groups: 0x0301 gives IN 3 and OUT 1.
    rec.IN = io >> 8;
    rec.OUT = io & 0xFF;
    rec.Indx = endian::getU16LE(o + 74);
    rec.TJud = int16_t(endian::getU16LE(o + 90) >> 8);
    std::snprintf(rec.SerialNo, sizeof rec.SerialNo, "%u", unsigned(endian::getU16LE(o + 84)));
    rec.Dttm = endian::getF64LE(o + 112);
    return true;
}

// Takes the sample count, data offset and channel mode from a 136-byte index record, then reads a
// 260-byte header and the channels, stored one after another, from the data file. The work buffer
// gives each channel a fixed slot, whatever its length in the file.
bool TDBase::ReadOldWave(const std::filesystem::path& path, int index, ZEVWAVE& rec,
                         bool* pastEnd) {
    if (pastEnd) *pastEnd = false;
    if (index < 0) return false;
    std::filesystem::path indexPath = path, dataPath = path;
    indexPath.replace_extension("zgi");
    dataPath.replace_extension("zgd");
    uint8_t idx[136];
    if (!ReadRecord(indexPath, idx, sizeof idx, index)) return false;
    int32_t n = endian::getI32LE(idx + 120);
    int32_t offset = endian::getI32LE(idx + 124);
    int32_t channelMode = endian::getI32LE(idx + 132);
    if (offset < 0) return false;
    // A negative count is treated as no samples; the header is still read and converted.
    n = std::max(n, 0);

    FILE* f = std::fopen(dataPath.c_str(), "rb");
    if (!f) return false;
    if (std::fseek(f, long(offset), SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    // With two channels in the file the other two slots stay zero from the buffer's initial fill.
    const int channels = channelMode == 1 ? 2 : 4;
    std::vector<uint8_t> work(260 + size_t(4) * 4 * ZEVWAVE::MaxSamples, 0);
    // Header, then n samples of each channel; a short read leaves the rest zero.
    // Samples beyond 1000 are skipped so that the next channel starts where it lies.
    size_t got = std::fread(work.data(), 1, 260, f);
    if (got != 260) {
        // The index points past the end of the data file: there is no wave to convert.
        std::fclose(f);
        if (pastEnd) *pastEnd = true;
        return false;
    }
    for (int c = 0; c < channels && got == 260; ++c) {
        size_t want = size_t(std::min(n, ZEVWAVE::MaxSamples)) * 4;
        if (std::fread(work.data() + 260 + size_t(c) * 4 * ZEVWAVE::MaxSamples, 1, want, f) != want)
            break;
        // With 1200 samples per channel, 4000 bytes are read and the remaining 800 skipped;
        // without the skip the next channel would begin with this one's tail.
        if (n > ZEVWAVE::MaxSamples &&
            std::fseek(f, long(n - ZEVWAVE::MaxSamples) * 4, SEEK_CUR) != 0)
            break;
    }
    std::fclose(f);

    rec = ZEVWAVE{};
    // The first 120 bytes of the wave header have the layout of an older numerical record.
    ConvertOldNumerical(work.data(), rec.Nume);
    for (int i = 0; i < 8; ++i) rec.HeaderValues[i] = endian::getF32LE(work.data() + 124 + 4 * i);
    for (int i = 0; i < 8; ++i) rec.HeaderWords[i] = endian::getI16LE(work.data() + 220 + 2 * i);
    // The number of samples copied comes from the header, not from the index count n that steered
    // the reading. If it is larger than what was read, the extra samples are zero; the clamp keeps
    // it inside the channel slots.
    int count = std::clamp<int>(endian::getU16LE(work.data() + 228), 0, ZEVWAVE::MaxSamples);
    // The clamped count replaces the one copied above, so the header of the new record never names
    // more samples than a channel can hold.
    rec.HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(count);
    for (int c = 0; c < 4; ++c) {
        const uint8_t* src = work.data() + 260 + size_t(c) * 4 * ZEVWAVE::MaxSamples;
        for (int i = 0; i < count; ++i) rec.Ch[c][i] = endian::getF32LE(src + 4 * i);
    }
    return true;
}
