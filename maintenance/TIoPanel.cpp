/*
 * Keeps the down state of the input and output buttons and converts it to and from one 32-bit word
 * per kind. LoadNames has to come first, because SetDown lets a button stay down only if it has a
 * non-zero group. Clicked and ShowWord both go through SetDown, so the group rules hold for
 * either; Clicked then applies the interlock and hands back the word to write.
 */
#include "maintenance/TIoPanel.h"

#include <cstdio>

#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/TUtils.h"

void TIoPanel::LoadNames(const std::filesystem::path& file) {
    std::error_code ec;
    // With an error code passed, exists gives false instead of throwing, and all buttons are then
    // hidden with group 0.
    const bool exists = std::filesystem::exists(file, ec);
    IniFile ini(file);
    static const char* const sections[2] = {"Input", "Output"};
    for (int kind = 0; kind < 2; ++kind) {
        for (int i = 0; i < kBits; ++i) {
            Button& b = bits[kind][i];
            char key[8];
            std::snprintf(key, sizeof key, "%2.2d", i + 1);
            const std::string value = exists ? ini.readString(sections[kind], key, "") : "";
            b.visible = !value.empty();
            b.group = b.visible ? TDBase::TextToInt(TUtils::CommaItem(value, 0), 0) : 0;
            b.caption = b.visible ? TUtils::CommaItem(value, 1) : std::string();
            b.down = false;
        }
    }
}

void TIoPanel::SetDown(int kind, int index, bool down) {
    if (kind < 0 || kind > 1 || index < 0 || index >= kBits) return;
    Button& b = bits[kind][index];
    if (!down || b.group == 0) {
        b.down = false;
        return;
    }
    // Index 20 lies in half 1, so only buttons at 16 to 31 can be released.
    const int half = index / 16;
    for (int i = half * 16; i < half * 16 + 16; ++i)
        if (i != index && bits[kind][i].group == b.group) bits[kind][i].down = false;
    b.down = true;
}

void TIoPanel::ShowWord(int kind, uint32_t word) {
    // Bits are applied from 0 upwards, so if two set bits share a group within a half, the higher
    // one stays down.
    for (int i = 0; i < kBits; ++i) SetDown(kind, i, (word >> i) & 1u);
}

void TIoPanel::AllUp() {
    for (auto& kind : bits)
        for (Button& b : kind) b.down = false;
}

uint32_t TIoPanel::Word(int kind) const {
    uint32_t w = 0;
    for (int i = 0; i < kBits; ++i)
        if (bits[kind & 1][i].down) w |= 1u << i;
    return w;
}

bool TIoPanel::Refused(int tag) const {
    const Button* in = bits[Inputs];
    if (in[0].down && (tag == 4 || tag == 8)) return true;
    if (in[7].down && in[8].down && tag == 512) return true;
    if (in[7].down && in[9].down && tag == 256) return true;
    return false;
}

TIoPanel::Click TIoPanel::Clicked(int kind, int index, int mode, uint32_t& word) {
    if (kind < 0 || kind > 1 || index < 0 || index >= kBits) return Click::Ignored;
    SetDown(kind, index, !bits[kind][index].down);
    if (mode == 0) return Click::Ignored;
    // The check runs after the toggle and sees the group releases it caused; a refusal raises only
    // this button and leaves word untouched.
    if (bits[kind][index].down && Refused(Tag(index))) {
        bits[kind][index].down = false;
        return Click::Refused;
    }
    word = Word(kind);
    return Click::Write;
}
