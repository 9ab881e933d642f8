// Conversion of the older data files into a result database file: the numerical file (znd,
// 120-byte records) and the wave pair (zgi, 136-byte index records, with the samples in zgd)
// of one base name. Runs on the caller's thread; the caller steps its progress and polls its
// Cancel through the two callbacks.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

class TDBase;
class TDBModule;

class TDataConversion {
public:
    struct Result {
        int Numerical = 0;  // numerical records read
        int Waves = 0;      // wave records read
        int Stored = 0;     // records stored in the target (numerical and wave)
        int Skipped = 0;    // wave records whose index points past the end of the wave data
        bool Cancelled = false;
        bool Opened = false;  // the old target was deleted and the new one opened
        bool Closed = false;  // the last stores were committed and the target closed cleanly
    };

    // The target name the save dialog proposes: "<name>-GXV1" (the extension follows).
    static std::string ProposedName(const std::filesystem::path& source);
    // Numerical file size / 120 + wave index file size / 136 (the progress maximum).
    static int RecordCount(const std::filesystem::path& source);

    // Deletes an existing target with its journal files, then converts: the numerical pass
    // (every record up to the end or the first short one), then, unless cancelled, the wave
    // pass (wave records from 0 up to the first whose index record cannot be read; one whose
    // index points past the end of the wave data is skipped and counted). step is called after
    // every record, cancelled before every record; yield lets the caller's events run, at
    // most every TDBModule::YieldMs and never inside a transaction of the target.
    static Result Convert(TDBase& db, TDBModule& module, const std::filesystem::path& source,
                          const std::string& target, const std::function<void()>& step,
                          const std::function<bool()>& cancelled,
                          const std::function<void()>& yield = nullptr);
};
