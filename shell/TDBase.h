// The program's one settings and in-memory data store (global DBase).
//
// Created once by the main window (after Utils) and deleted last. The constructor loads
// Ostelin.zin (main and communication sections), FolderSetting.zin and ReceiveSetting.zdt from
// the home folder, falling back to defaults; the destructor saves the receive, folder and main
// settings (the communication section is saved only by the communication window).
//
// Threads. Everything here belongs to the GUI thread, except the operation history (any thread
// may add lines; they are locked and written by the history's own writer thread) and two parts
// read by the receive threads:
//  - the receive setting block (32 SpindleReceiveSetting): private and guarded by a lock. The
//    threads read it only through ReceiveSetting() / ReceiveValue() / GetReceiveBlock(), which
//    return copies taken under the lock; windows change it only through SetReceiveBlock() /
//    SetReceiveValue(). A thread may also keep a copy taken when it starts.
//  - UnitComm and GroupIndex: written only by CommunicationSettings(0) and by the communication
//    window, both while no receive thread runs (the window stops the threads first and starts
//    them again afterwards, so thread start and join order the accesses).
//
// Locale. Linux has no Windows locale, so the short date format, list separator and time
// separator are fixed defaults ("yyyy/mm/dd", ",", ":") unless Ostelin.zin [System] sets
// ShortDateFormat, ListSeparator or TimeSeparator. Numbers are always written with '.'.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/ProgramImage.h"
#include "link/SpindleReceiveSetting.h"
#include "link/ToolRecord.h"
#include "link/ZEVNUME.h"
#include "link/ZEVWAVE.h"
#include "platform/THistoryWriter.h"
#include "shell/FFOLDER.h"
#include "shell/TFiles.h"
#include "shell/ZoneJudgeBlock.h"

// One entry of the unit communication table: the channel (0 to 3) a unit is reached on and
// the network adapter its host route is tied to.
struct UnitCommEntry {
    int32_t Channel = 0;
    char Adapter[256] = {};
};

// Raised by TDBase::MakeDateTime when the parts form no valid date and time.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Section Maintenance of Ostelin.zin (eight int32, in file order).
struct MaintenanceSettings {
    int32_t AtStart;               // offer the data folder maintenance at start-up
    int32_t RegularTime;           // run it daily at 00:00
    int32_t Flg1;                  // delete result files older than SpecifiedDays
    int32_t Flg2;                  // delete the oldest result file while over TotalFileSize
    int32_t SpecifiedDays;         // days
    int32_t TotalFileSize;         // MB of 1,000,000 bytes
    int32_t OptimizationStarting;  // clean the file memos at start-up
    int32_t OptimizationFileType;  // file kind bit whose memos are cleaned
};
static_assert(sizeof(MaintenanceSettings) == 32);

// One column of the sample CSV file.
struct SampleCsvColumn {
    char Title[32];    // at most 31 characters
    int32_t Data;      // 0 torque, 1 angle, 2 time
    int32_t Decimals;  // digits before the decimal point
    int32_t Seconds;   // digits after the decimal point
    int32_t Reserved;  // kept zero
};
static_assert(sizeof(SampleCsvColumn) == 48);

// Section "CSV save" of Ostelin.zin.
struct CsvSettings {
    int32_t Numerical;                // numerical CSV for every collected result
    int32_t Wave;                     // wave CSV for every collected result with a wave
    char WaveCSVFileName[128];        // name pattern of the wave CSV files
    int32_t SampleCSV_Use;            // sample CSV for every collected result with a wave
    int32_t SampleCSV_ZeroSuppress;   // pad with leading zeros instead of blanks
    int32_t SampleCSV_AbsoluteValue;  // write values without their sign
    int32_t SampleCSV_TimeUnit;       // time column: 0 ms, 1 s
    SampleCsvColumn Sample[2];
    char SampleCSV_FileName[256];  // sample CSV file path
};
static_assert(sizeof(CsvSettings) == 504);

// A file search entry (TDBase::GetFileInfo).
struct TSearchRec {
    double Time = 0;    // last write time as a local date-time
    uint64_t Size = 0;  // bytes
    bool Directory = false;
    std::string Name;  // the entry's name (no folder)
};

class TDBase : public TFiles {
public:
    TDBase();
    ~TDBase();
    TDBase(const TDBase&) = delete;
    TDBase& operator=(const TDBase&) = delete;

    // ---- store: settings members ----
    FFOLDER FolderSetting;       // FolderSetting.zin; the folder window edits it in place
    int32_t UserLevel = 0;       // current user level: 0 "Monitor only", 1 "All operations"
    int32_t StartUserLevel = 0;  // the level the program starts with
    // The single test of the windows whose transmitting buttons need "All operations".
    bool IsAllOperationsLevel() const { return UserLevel == 1; }
    float ScaleFactor[4] = {1.0f, 10.0f, 100.0f, 1000.0f};
    MaintenanceSettings Maintenance;
    std::string DateFormat;      // short date with '/' (printouts, "ddddd" in patterns)
    std::string FileDateFormat;  // DateFormat with '-' (file and day folder names)
    std::string TimeSeparator;   // ":" unless set
    std::string SpeedFormat, TorqueFormat, AngleFormat, TimeFormat;
    std::string TrSFormat, TrFFormat, TrPFormat, LimFormat;
    std::string ListSeparator;  // CSV field separator, at most 23 characters
    CsvSettings CsvSetting;
    char WorkPositionNames[32][16];  // units 1 to 32, at most 15 characters each
    bool OperationHistoryOn = true;  // [System] OperationHistory

    // Unit communication table (units 1 to 32 at index unit - 1) and the group index that is
    // added to the third address octet of every unit. Read by the receive threads (see above).
    UnitCommEntry UnitComm[32];
    int32_t GroupIndex = 0;

    // ---- store: latest results (GUI thread) ----
    static constexpr int LatestNumericalCount = 100;
    static constexpr int LatestWaveCount = 30;
    ZEVNUME LatestNumerical[LatestNumericalCount];  // entry 0 is the newest
    ZEVWAVE LatestWaves[32][LatestWaveCount];       // row unit - 1; entry 0 is the newest
    ZoneJudgeBlock LatestZoneJudgeBlocks[32][LatestWaveCount];  // always zero
    // Puts a result at the head of the latest numerical results (the oldest of 100 is lost).
    void StoreNumerical(const ZEVNUME& rec);
    // Puts a result at the head of its unit's latest waves; units outside 1 to 32 are ignored.
    void StoreWave(const ZEVWAVE& rec);

    // ---- store: receive setting block (shared with the receive threads; locked) ----
    // A copy of the setting of unit 1 to 32 (all zero for another unit).
    SpindleReceiveSetting ReceiveSetting(int unit) const;
    // Element of unit 1 to 32 (0 for another unit or element).
    int32_t ReceiveValue(int unit, int element) const;
    void SetReceiveValue(int unit, int element, int32_t value);
    void GetReceiveBlock(SpindleReceiveSetting (&out)[32]) const;
    void SetReceiveBlock(const SpindleReceiveSetting (&in)[32]);

    // ---- store: files and text helpers ----
    // Size (low 32 bits) of the first file matching path (wildcards * and ? in the name).
    static uint32_t FileSize(const std::filesystem::path& path);
    // The first entry (directories included) matching path; false when none.
    static bool GetFileInfo(const std::filesystem::path& path, TSearchRec& out);
    // All entries matching path, sorted by name.
    static std::vector<TSearchRec> FindFiles(const std::filesystem::path& path);
    // The number behind a combo box selection: 0 when nothing is selected; else the attached
    // number when non-zero; else the item text as a decimal number (0 when it is none).
    static int ComboBoxNumber(bool selected, intptr_t attached, const std::string& text);
    // Fills the field after its text (first NUL) with fill; returns size.
    static int PadText(char* field, char fill, int size);
    // Turns the trailing blanks of the field into NUL bytes.
    static void TrimRightBlanks(char* field, int size);
    // Date-time of year within the century (2000 + year), month, day, hour, minute, second;
    // bcd: each part is one BCD byte. Throws EConvertError when no valid date and time.
    double MakeDateTime(int year, int month, int day, int hour, int minute, int second,
                        bool bcd) const;
    // Formats dt with a date pattern; "ddddd" stands for the short date format.
    std::string FormatDateTime(const std::string& pattern, double dt) const;

    // ---- store: older data files (znd, zgi + zgd) ----
    // mode 0 opens the numerical file, 4 reads its next record into rec, 7 closes it; true only
    // for a record read.
    bool ReadOldNumerical(const std::filesystem::path& path, int mode, ZEVNUME& rec);
    // Converts one 120-byte older numerical record; always true.
    static bool ConvertOldNumerical(const uint8_t* oldRecord, ZEVNUME& rec);
    // Reads wave index (from 0) of the older wave file pair of path into rec. false when the
    // index record cannot be read, or (pastEnd set) when it points past the end of the wave
    // data file, so that no record is made of words that are not there.
    bool ReadOldWave(const std::filesystem::path& path, int index, ZEVWAVE& rec,
                     bool* pastEnd = nullptr);

    // ---- settings files ----
    // mode 0 load, 1 save: sections System, Maintenance, Forms, CSV save, WorkPositionName.
    void MainSettings(int mode);
    // Section Communication and the host routes of the units.
    void CommunicationSettings(UnitCommEntry (&table)[32], int32_t& groupIndex, int mode);
    // FolderSetting.zin; always true.
    bool FolderSettings(FFOLDER& record, int mode);
    // ReceiveSetting.zdt (the locked block); always true.
    bool ReceiveSettings(int mode);
    // A display format read from a settings file: kept when it holds exactly one floating
    // conversion (and only literal text besides, "%%" allowed), else the default.
    static std::string CheckFormat(const std::string& format, const std::string& def);
    // Settings found unusable at start (file, what was wrong, what is used instead), for the
    // start-up message.
    std::vector<std::string> SettingProblems;
    // One value in a display format (checked as above), always with '.' as decimal point.
    static std::string FormatValue(const std::string& format, double value);

    // ---- operation history ----
    // Appends "time","caption","unit","action text" to OperationHistory.txt (at most 500 lines)
    // when the operation history switch is on. The line is handed to the history's writer
    // thread, which replaces the file durably (see THistoryWriter): the caller never waits for
    // the disk. Safe to call from any thread.
    void AddOperationHistory(const std::string& caption, int unit, const std::string& code);
    static constexpr int OperationHistoryMaxLines = 500;
    // An operation on several units keeps its history lines together: while a batch is open
    // (batches nest) each line is kept with its own time, and the end of the outermost batch
    // hands them all to the writer at once, which puts them into one replace of the file (with
    // any lines that arrive meanwhile). The file is always whole; a crash loses only the lines
    // not yet written (those of a batch still open and those the writer has not yet put on the
    // disk), never what was on the disk before. A store destroyed with a batch open writes what
    // it kept, and its destructor waits until every line handed in is on the disk.
    void BeginOperationHistory();
    void EndOperationHistory();
    // A batch of the global store (DBase) for the lifetime of the object; none while there is
    // no store.
    class OperationHistoryBatch {
    public:
        OperationHistoryBatch();
        ~OperationHistoryBatch();
        OperationHistoryBatch(const OperationHistoryBatch&) = delete;
        OperationHistoryBatch& operator=(const OperationHistoryBatch&) = delete;

    private:
        TDBase* store_;
    };
    // The lines of OperationHistory.txt (for the viewer); false when it cannot be read. Waits
    // first until every line handed in (by any store) is on the disk.
    static bool ReadOperationHistory(std::vector<std::string>& lines);
    // Waits until every history line handed in (by any store) is written or has failed.
    static void FlushOperationHistory();
    // What went wrong with the last history write that failed since the previous call ("" when
    // none). A failed write keeps the file as it was; its lines are lost.
    std::string TakeOperationHistoryFault();

    // ---- result texts and CSV files ----
    static constexpr uint64_t CsvModeBit = uint64_t(1) << 63;
    // The column mask of a numerical CSV line: bits 1 to 24, 27 to 33 and 63.
    static constexpr uint64_t NumericalCsvMask =
        (((uint64_t(1) << 25) - 1) & ~uint64_t(1)) |
        (((uint64_t(1) << 34) - 1) & ~((uint64_t(1) << 27) - 1)) | CsvModeBit;
    std::string FormatResultColumns(uint64_t mask, const ZEVNUME& rec) const;
    std::string FormatResultColumns(uint32_t lowMask, uint32_t highMask, const ZEVNUME& rec) const {
        return FormatResultColumns((uint64_t(highMask) << 32) | lowMask, rec);
    }
    // 0 OK, 1 NG, 2 Alarm, 3 STOP, 4 ERROR, 5 LIMIT.
    static int JudgeClass(const ZEVNUME& rec);
    static const char* JudgeText(int judgeClass);
    static const char* EndItemText(int endItem);
    // Column mask of the fields that failed their judgement.
    static uint64_t JudgeCodeFlags(const ZEVNUME& rec);
    // The numerical CSV header line (ends in CR LF).
    std::string NumericalCsvHeader() const;
    // Appends the result's line (and the header to a new or empty file), whole or not at all.
    // path empty: the day's numerical CSV file of the data folder. With once, nothing is written
    // when one of the file's last lines is this result's line already (a store repeated after
    // an interruption). False when the file could not be written (LastCsvError gives the errno).
    bool WriteNumericalCsv(const std::string& path, double time, const ZEVNUME& rec,
                           bool once = false);
    // Writes the result's wave CSV file into the day folder (its numerical line and its wave
    // text go in one whole append; with once, not when the file holds that line already).
    // False when the day folder cannot be created or the write fails.
    bool WriteWaveCsv(double time, const ZEVWAVE& rec, bool once = false);
    // The channel title line and one line per sample of a wave CSV (each ends in CR LF), shared
    // by every wave CSV this program writes.
    std::string WaveCsvSampleLines(const ZEVWAVE& rec) const;
    // The wave CSV file name of a result (controller texts made safe for a file name).
    std::string ExpandFileNamePattern(double time, const ZEVNUME& rec);
    // Writes the sample CSV file anew (replaced whole); false when it cannot be written.
    bool WriteSampleCsv(const ZEVWAVE& rec);
    // The errno of the last failed CSV write (0 when the last one succeeded).
    int LastCsvError() const { return csvError_; }
    // A controller text made safe as (part of) a file name: path separators, "..", control
    // characters and characters no file system takes are replaced by '_'.
    static std::string SafeFileNamePart(const std::string& text);

    // ---- data folder maintenance, file kinds, result file date, disk space ----
    void MaintainDataFolder();
    // Mode 0 builds the table; 1 the kind's folder; 2 its extension ("" otherwise).
    std::string FileKindText(int mode, int kind);
    void CleanFileMemos(int kind);
    // total and free (optional) in MB of 1,048,576 bytes for the file system holding path.
    bool GetDiskSpace(const std::string& path, int32_t* total, int32_t* free) const;
    // The date whose day names the result files of a result handled at time.
    double ResultFileDate(double time, const ZEVNUME& rec);
    // The day's result database of a result handled at time: data folder, result file date in
    // the file date format, "-GX.mdb".
    std::string ResultDatabasePath(double time, const ZEVNUME& rec);
    // The data folder with a path separator at its end.
    std::string DataFolder() const;

    // ---- older program files (TDBaseOldPrograms.cpp) ----
    // Rewrites a program text of the previous layout (header "ZEVWinPC_GXProgram") into the
    // current column order in place: lines 3 to 39 gain their new columns, the rest stays.
    // False, with the lines unchanged, when there are fewer than 40 lines.
    static bool UpgradeProgramText(std::vector<std::string>& lines);
    // Turns an older-family binary program file (exactly 1182 bytes) into the 43 lines of a
    // current program file. 1 when done; 0, with no lines, for any other size or a failed read.
    int ImportOldProgram(const std::filesystem::path& path, std::vector<std::string>& lines) const;
    static constexpr size_t OldProgramFileSize = 1182;

    // ---- tool tables and motor type files (TDBaseToolTables.cpp) ----
    // The folder of the tool tables and motor type files in the home folder.
    static std::filesystem::path ToolTableFolder();
    // Reads a tool table (path as given) and its motor type file into the record. The record
    // is cleared first; true when both files were read. A missing tool table leaves the record
    // zero; a missing, unnamed or unreadable motor type file leaves the motor block zero.
    static bool ReadToolTableFile(const std::filesystem::path& path, ToolRecord& record);
    // Reads the motor type file of that plain file name in the tool table folder into the
    // record's motor block (bytes 280-319, cleared first) and, when the file has it, the EEPROM
    // position (bytes 32-33). False when the name is no plain file name or the file cannot be
    // read.
    static bool ReadMotorTypeFile(const std::string& fileName, ToolRecord& record);
    // The first "<toolType>.tlst" in folder or, depth first with subfolders in name order, below
    // it; an empty path when there is none. Hidden folders and symbolic links to folders are not
    // entered.
    static std::filesystem::path FindToolTableFile(const std::filesystem::path& folder,
                                                   const std::string& toolType);
    // Finds the tool type's table below the tool table folder and reads it (its result). False,
    // with the record untouched, when there is no such table or the tool type is no plain name.
    static bool FindToolTableEntry(const std::string& toolType, ToolRecord& record);
    // Lets the user choose a tool table (ToolTableChooser) and reads it. 0 read (record, when
    // given, takes it; path, when given, takes the chosen file relative to the tool table
    // folder, or its whole path when it lies elsewhere); 1 nothing chosen (record untouched);
    // 2 the table could not be read (record, when given, zeroed).
    static int SelectToolTableEntry(ToolRecord* record, std::string* path = nullptr);
    // The tool table dialog: shown over the folder; true with the chosen existing file, false
    // when cancelled. The program installs its window; without one nothing can be chosen.
    using ToolTableChooserFn =
        std::function<bool(const std::filesystem::path& folder, std::filesystem::path& chosen)>;
    static ToolTableChooserFn ToolTableChooser;

    // ---- decimal texts (TDBaseDecimalText.cpp) ----
    // A value held as digits and a count of decimals (value = digits / 10^decimals) to text
    // and back. Direction 1: the text with exactly `decimals` digits after a point ("1.50" for
    // 150 and 2, "-0.5" for -5 and 1). Direction 0: the first point is taken out of the text,
    // decimals = the characters that followed it, digits = the rest as a whole number (leading
    // blanks, a sign and a "$", "x" or "0x" prefix allowed); digits that are no number or do
    // not fit 16 bits read as 0.
    static void ConvertDecimalText(std::string& text, int16_t& digits, int direction,
                                   int16_t& decimals);
    // A number typed by the user or read from a text table: leading and trailing blanks, a sign
    // and a "$", "x" or "0x" prefix (hexadecimal) allowed; def when the text is no number or
    // does not fit an int.
    static int TextToInt(const std::string& text, int def);

    // ---- check lists (TDBaseCheckList.cpp) ----
    // Compares two images of size bytes item by item as the check list file describes and
    // fills lines with one line per differing item: "name",value A,value B. True when no item
    // differs. False with no lines when the list cannot be read or is malformed (a block that
    // names more lines than follow, a negative size or count, an item past the image end, an
    // item narrower than its value). Callers take "false with no lines" as a broken list, never
    // as agreement.
    static bool CollateByCheckList(const std::filesystem::path& list, const void* imageA,
                                   std::vector<std::string>& lines, const void* imageB,
                                   size_t size);
    static bool CollateByCheckList(const std::filesystem::path& list, const ProgramImage& imageA,
                                   std::vector<std::string>& lines, const ProgramImage& imageB) {
        return CollateByCheckList(list, &imageA, lines, &imageB, sizeof imageA);
    }
    static bool CollateByCheckList(const std::filesystem::path& list, const ToolRecord& imageA,
                                   std::vector<std::string>& lines, const ToolRecord& imageB) {
        return CollateByCheckList(list, &imageA, lines, &imageB, sizeof imageA);
    }

    // ---- BEGIN error texts and tool bar layout (TDBaseErrorText.cpp, TDBaseToolBar.cpp; gui) ----
    // The text of a code in a section of ErrorCode.zls (read on every call): the first key that
    // reads as the code, else the section's "default" (empty when missing).
    static std::string GetErrorText(const std::string& section, int code);
    // ToolBar.zls: mode 0 reads it into table (zeroed first), false only when it cannot be
    // loaded; mode 1 writes table (deletes the file when Count < 1), false when it cannot.
    static bool ToolBarSettings(struct ToolBarTable& table, int mode);
    // ---- END error texts and tool bar layout ----

private:
    int csvError_ = 0;
    mutable std::mutex receiveMutex_;
    SpindleReceiveSetting receiveBlock_[32];
    // ReceiveSetting.zdt exists but could not be read: it is not overwritten by the saved
    // defaults until the user sets a whole new block.
    bool receiveFileUnreadable_ = false;

    struct FileKind {
        int bit;
        std::string folder;
        std::string extension;
    };
    std::vector<FileKind> fileKinds_;
    std::string rememberedSerial_;  // day-change state of ResultFileDate
    bool newDayFlag_ = false;
    // Operation history lines kept by the open batches, and how many batches are open (under
    // historyMutex_, which also keeps the hand-ins in order).
    std::mutex historyMutex_;
    std::vector<std::string> historyKept_;
    int historyBatches_ = 0;
    THistoryWriter historyWriter_{OperationHistoryMaxLines};
    // Hands the lines to the writer (historyMutex_ held).
    void WriteOperationHistory(std::vector<std::string> added);

    void SetLocaleFormats();
};

extern TDBase* DBase;
