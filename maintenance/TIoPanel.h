// The 64 bit buttons of the I/O monitor and I/O operation window, without the window: the
// names and groups of "IOlist.zls", the down state of each button as the toggle buttons keep
// it, the word a kind of buttons stands for, and the interlock that refuses some inputs.
//
// Buttons: kind 0 the 32 inputs ("C000118"), kind 1 the 32 outputs ("C000166"); button n of a
// kind (index n - 1) shows bit n - 1. Each half (bits 0-15 and 16-31) lies in its own group box
// on its own page, so groups act within one half of one kind. A button's Tag is its bit's value
// within its half (1, 2, 4, ... 32768).
//
// Groups: buttons with the same non-zero group index in one box release each other when one goes
// down; a button of group 0 cannot stay down. All buttons of a group may be up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class TIoPanel {
public:
    enum Kind { Inputs = 0, Outputs = 1 };
    static constexpr int kBits = 32;

    struct Button {
        bool visible = false;  // a name line was found for it
        int group = 0;
        std::string caption;
        bool down = false;
    };

    // What a click on a button led to.
    enum class Click {
        Ignored,  // the PC drives no bits: nothing is written
        Refused,  // the interlock kept the button up: warn, write nothing
        Write,    // write the kind's word
    };

    // Reads the names: section "Input" for the inputs, "Output" for the outputs, key "%2.2d"
    // of the button number, value a comma text "group,caption". A missing file, section or key
    // and an empty value hide the button.
    void LoadNames(const std::filesystem::path& file);

    // Each button of the kind down exactly when its bit is set (as far as its group lets it).
    void ShowWord(int kind, uint32_t word);
    // Every button up.
    void AllUp();
    // The kind's word from the buttons' down states (bit n from button n + 1).
    uint32_t Word(int kind) const;

    // Sets a button as the control does: a group-0 button stays up; a button going down
    // releases the other buttons of its group in its box.
    void SetDown(int kind, int index, bool down);

    // The interlock for a button with this Tag going down: while Inp1 is down no Tag 4 or 8;
    // while Inp8 and Inp9 are down no Tag 512; while Inp8 and Inp10 are down no Tag 256.
    bool Refused(int tag) const;

    // A click on button index of the kind with the PC I/O mode mode (0 none, 1 inputs, 2
    // outputs): the click toggles the button; with mode 0 that is all. A button that went down
    // against the interlock is set up again. Otherwise word takes the kind's word to write.
    Click Clicked(int kind, int index, int mode, uint32_t& word);

    static int Tag(int index) { return 1 << (index % 16); }

    Button bits[2][kBits];
};
