// The Anybus monitor's state without a window: the layout a sample's mode asks for, the data
// part, the texts of the value cells and the log of 11 samples (entry 0 the newest logged one),
// whose input and output halves move separately: a half is logged when its data-part region
// changed since the last sample read and is not all zero.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/AnybusMonitorRecord.h"

class TAnybusMonitorLog {
public:
    static constexpr int kEntries = 11;
    enum ValueType { DecUnsigned = 0, DecSigned = 1, Hex = 2, Ascii = 3 };

    struct Layout {
        bool large = false;
        bool fourth = false;              // grid _4 shown (mode 3)
        int bytes[4] = {4, 4, 4, 0};      // byte rows of grids _1 to _4
        int firstData = 4, lastData = 5;  // data part, words
    };
    static Layout LayoutFor(int mode);

    // Word w and byte b of a half (0 input, 1 output) of a sample, as the cells show them.
    static std::string WordText(const AnybusMonitorRecord& s, int half, int w, const Layout& l,
                                int valueType);
    static std::string ByteText(const AnybusMonitorRecord& s, int half, int b, const Layout& l,
                                int valueType);

    // Start of a run: log and last sample cleared, first tick on.
    void Start();
    // One poll's outcome. Returns true when the display is to show something: then Shown()
    // holds what (the log entry at the page, or the sample itself on a quiet first tick) and
    // CurrentLayout() its layout. A failed read on the first tick clears everything (Cleared()).
    bool Poll(bool ok, const AnybusMonitorRecord& sample);
    // Paging: page 0 to 10; the entry shown.
    void SetPage(int page);
    int Page() const { return page_; }
    const AnybusMonitorRecord& Shown() const { return shown_; }
    const AnybusMonitorRecord& Entry(int i) const { return log_[size_t(i)]; }
    const Layout& CurrentLayout() const { return layout_; }
    bool Cleared() const { return cleared_; }
    // Logged entries per half (at most 11).
    int Logged(int half) const { return logged_[half]; }

private:
    static bool regionDiffers(const AnybusMonitorRecord& a, const AnybusMonitorRecord& b, int half);
    static bool regionEmpty(const AnybusMonitorRecord& s, int half);
    void showEntry();

    std::array<AnybusMonitorRecord, kEntries> log_{};
    AnybusMonitorRecord last_{};
    AnybusMonitorRecord shown_{};
    Layout layout_ = LayoutFor(0);
    int logged_[2] = {0, 0};
    int page_ = 0;
    bool firstTick_ = true;
    bool cleared_ = false;
};
