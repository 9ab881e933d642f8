// Number pad, number chooser and wait dialog.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <cstring>

#include "shell/ui/TAKeyN.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TAWait.h"
#include "support/TempHome.h"

namespace {
// Fields not set here start at zero. Decimals also picks the entry mode: below, 2 allows the
// decimal key, 0 allows the hex key instead, and 100 starts the pad in hexadecimal.
FKEYRANGE range(double min, double max, int decimals, const char* unit = "") {
    FKEYRANGE r{};
    r.Min = min;
    r.Max = max;
    r.Decimals = decimals;
    std::strcpy(r.Title, "Torque1");
    std::strcpy(r.Unit, unit);
    return r;
}
// Only an E at the very end stands for Enter (13), so "12E" sends 1, 2, Enter; an E further
// forward goes through as a character.
void keys(TAKeyN& pad, const char* text) {
    for (const char* p = text; *p; ++p) pad.PressKey(*p == 'E' && p[1] == 0 ? 13 : *p);
}
}  // namespace

TEST(TAKeyN, EscUntouchedCancelsEscAfterTypingRestores) {
    TAKeyN pad(nullptr);
    pad.Prepare(range(-320, 320, 2, "Nm"), "12.50");
    EXPECT_EQ(pad.RangeText(), "-320.00 to 320.00 Nm");
    pad.PressKey('7');
    EXPECT_EQ(pad.EntryText(), "7");  // first digit replaces the initial value
    // The first Esc only undoes the typing and leaves the pad open, shown by Outcome() still being
    // -1. The entry then counts as untouched, so the next Esc rejects.
    pad.PressKey(27);
    EXPECT_EQ(pad.EntryText(), "12.50");
    EXPECT_EQ(pad.State(), TAKeyN::EntryState::Untouched);
    EXPECT_EQ(pad.Outcome(), -1);
    pad.PressKey(27);
    EXPECT_EQ(pad.Outcome(), int(QDialog::Rejected));
}

TEST(TAKeyN, MaximumLengthMinusAndDecimalKeys) {
    TAKeyN pad(nullptr);
    pad.Prepare(range(-320, 320, 2), "");
    // Seven is the length of "-320.00", the longer bound written with two decimals. The eighth 1
    // is dropped, while a value far above 320 may stand because the range is not applied during
    // typing.
    EXPECT_EQ(pad.MaxLength(), 7);
    for (int i = 0; i < 8; ++i) pad.PressKey('1');
    EXPECT_EQ(pad.EntryText(), "1111111");
    EXPECT_TRUE(pad.MinusEnabled());
    EXPECT_TRUE(pad.DecimalKeyEnabled());
    EXPECT_FALSE(pad.HexKeyEnabled());

    pad.Prepare(range(0, 10, 0), "5");
    EXPECT_FALSE(pad.MinusEnabled());
    EXPECT_FALSE(pad.DecimalKeyEnabled());
    EXPECT_TRUE(pad.HexKeyEnabled());
    // 45 is the character code of the minus sign. With a minimum of 0 the key is ignored
    // altogether: it does not even replace the initial value as a first digit would.
    pad.PressKey(45);
    EXPECT_EQ(pad.EntryText(), "5");
}

TEST(TAKeyN, EnterFormatsRejectsAndAcceptsZero) {
    TAKeyN pad(nullptr);
    pad.Prepare(range(0, 999.99, 2, "s"), "1.00");
    keys(pad, "12E");
    EXPECT_EQ(pad.Outcome(), int(QDialog::Accepted));
    EXPECT_EQ(pad.EntryText(), "12.00");

    pad.Prepare(range(0, 999.99, 2, "s"), "1.00");
    pad.PressKey(126);  // C
    // Enter on the cleared entry counts as 0 and is written with the range's two decimals.
    pad.PressKey(13);
    EXPECT_EQ(pad.EntryText(), "0.00");

    pad.Prepare(range(0, 10, 0), "3");
    // 11 is above the maximum of 10, so Enter keeps the pad open with the text in place for
    // correction. Backspace (8) then leaves "1", which is accepted.
    keys(pad, "11E");
    EXPECT_EQ(pad.Outcome(), -1);
    EXPECT_EQ(pad.State(), TAKeyN::EntryState::Rejected);
    EXPECT_EQ(pad.EntryText(), "11");
    pad.PressKey(8);
    EXPECT_EQ(pad.State(), TAKeyN::EntryState::Edited);
    pad.PressKey(13);
    EXPECT_EQ(pad.EntryText(), "1");
    EXPECT_EQ(pad.Outcome(), int(QDialog::Accepted));
}

TEST(TAKeyN, HexadecimalEntry) {
    TAKeyN pad(nullptr);
    pad.Prepare(range(0, 65535, 100, "bit"), "255");
    EXPECT_TRUE(pad.HexMode());
    EXPECT_EQ(pad.EntryText(), "FF");
    EXPECT_EQ(pad.RangeText(), "0 to FFFF bit");
    // The digits 1A are read as 1 x 16 + 10, and the accepted entry comes back in decimal as 26.
    pad.PressKey('1');
    pad.PressKey('A');
    pad.PressKey(13);
    EXPECT_EQ(pad.Outcome(), int(QDialog::Accepted));
    EXPECT_EQ(pad.EntryText(), "26");
}

TEST(TASele, ProgramChooserWritesExactly31Flags) {
    TempHome home;
    int32_t flags[33];
    // The 7s serve two ends: they show that a non-zero flag other than 1 counts as on, and they
    // mark entries the dialog must not write. Button n belongs to flags[n - 1].
    for (auto& f : flags) f = 7;
    flags[2] = 0;
    auto* d = new TASele(flags, nullptr, true, 31, 1);
    ASSERT_NE(d->Button(31), nullptr);
    EXPECT_FALSE(d->Button(31)->isHidden());
    EXPECT_TRUE(d->Button(32)->isHidden());
    EXPECT_EQ(d->Button(1)->text(), "01");
    EXPECT_EQ(d->Button(31)->text(), "31");
    EXPECT_FALSE(d->Button(3)->isChecked());
    d->Button(1)->click();  // toggles off
    d->AcceptSelection();
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(flags[30], 1);
    EXPECT_EQ(flags[31], 7);  // untouched beyond the last button
    delete d;
}

TEST(TAWait, CancelOnlySetsTheFlagAndDestructionClearsPointer) {
    TempHome home;
    AWait = new TAWait(nullptr, 11);
    AWait->ShowProgress(3);
    EXPECT_FALSE(AWait->CancelFlag);
    AWait->StepProgress();
    EXPECT_EQ(AWait->Position(), 1);
    auto* cancel = AWait->findChild<QPushButton*>("BitBtn1");
    ASSERT_NE(cancel, nullptr);
    // Cancel neither closes nor hides the dialog; whoever runs the work has to look at CancelFlag
    // and delete the dialog.
    cancel->click();
    EXPECT_TRUE(AWait->CancelFlag);
    EXPECT_TRUE(AWait->isVisible());
    delete AWait;
    EXPECT_EQ(AWait, nullptr);
}
