// Collection forgetting, start display and work setting windows against simulated units, and
// the folder window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <cstring>
#include <fstream>

#include "SimMainRig.h"
#include "results/ui/TCCofo.h"
#include "results/ui/TCFold.h"
#include "results/ui/TCStartDisp.h"
#include "results/ui/TCWorkSetting.h"
#include "shell/ui/TAKeyN.h"

namespace {
// The global is set before the window is added as a child, so code that runs while the window is
// being shown already finds it there. settle() comes last, before a test touches any control.
template <class W>
W* open(TMain& main, W*& global, W* w) {
    global = w;
    main.AddChild(w)->show();
    settle();
    return w;
}
// Counts the lines that are not empty; a missing file makes the first getline fail and gives 0. A
// test takes the difference of two calls, so lines already in the file do not matter.
int historyLines() {
    TDBase::FlushOperationHistory();  // the lines handed in are on the disk
    std::ifstream f(home::file("OperationHistory.txt"));
    int n = 0;
    for (std::string line; std::getline(f, line);) n += !line.empty();
    return n;
}
// findChild gives null for an unknown name, so a misspelt button name crashes the test instead of
// failing an expectation.
void click(QWidget* w, const char* name) {
    w->findChild<QPushButton*>(name)->click();
    settle();
}
}  // namespace

// The rig simulates two units but start(0) collects none of them. The frame counters at the end
// prove that neither button reached a unit.
TEST(TCCofo, NoCollectedUnitShowsDashesAndSendsNothing) {
    SimMainRig rig(2);
    rig.start(0);
    TCCofo* w = open(*rig.main, CCofo, new TCCofo(rig.main.get()));
    EXPECT_EQ(w->CellText(1, 1), "--");
    // A click would turn a collected unit's cell into "Yes"; without a unit it has to leave the
    // dashes.
    w->StringGridClick(1, 1);
    EXPECT_EQ(w->CellText(1, 1), "--");
    // Both buttons report 8 even with no unit to visit. The boxes are emptied before each click,
    // so the 8 of the first button cannot pass for that of the second.
    for (const char* b : {"BitBtn1", "BitBtn2"}) {
        rig.messages.boxes.clear();
        click(w, b);
        EXPECT_TRUE(rig.messages.shown(8)) << b;
    }
    EXPECT_EQ(rig.sim->unit(1)->counters().frames, 0u);
    EXPECT_EQ(rig.sim->unit(2)->counters().frames, 0u);
}

// The first cell index is the unit, the second the flag. Flag 1 is worth 1 and flag 2 is worth 2
// in R190, so setting both for unit 1 gives 1 + 2 = 3, while the untouched unit 2 gets 0.
TEST(TCCofo, FlagsTravelToEveryCollectedUnit) {
    SimMainRig rig(2);
    rig.start(2);
    TCCofo* w = open(*rig.main, CCofo, new TCCofo(rig.main.get()));
    w->StringGridClick(1, 1);
    w->StringGridClick(1, 2);
    EXPECT_EQ(w->CellText(1, 1), "Yes");
    // Counted just before the click, so the difference holds the lines of this transmit alone.
    const int before = historyLines();
    click(w, "BitBtn1");
    EXPECT_TRUE(rig.messages.shown(2));
    EXPECT_TRUE(rig.messages.shown(8));
    EXPECT_EQ(rig.sim->unit(1)->read('R', 190), 3);
    EXPECT_EQ(rig.sim->unit(2)->read('R', 190), 0);
    EXPECT_EQ(historyLines() - before, 2);  // one line per collected unit

    // 2 is binary 10: after the receive flag 1 of this unit reads "No" and flag 2 reads "Yes".
    rig.sim->unit(2)->write('R', 190, 2);
    click(w, "BitBtn2");
    EXPECT_EQ(w->CellText(2, 1), "No");
    EXPECT_EQ(w->CellText(2, 2), "Yes");
    // A unit that does not answer: warning 6, the grid keeps its contents.
    rig.sim->stop();
    rig.messages.boxes.clear();
    click(w, "BitBtn2");
    EXPECT_TRUE(rig.messages.shown(6));
    EXPECT_EQ(w->CellText(2, 2), "Yes");
}

// A transmit some collected units did not take says how many of how many, never "completed".
TEST(TCCofo, TransmitToAUnitThatIsSilentCountsTheUnitsWritten) {
    // Only unit 2 drops its frames, so unit 1 still has to be written. This separates a partial
    // success from the total failure that stopping the whole simulator gives.
    SimMainRig rig(2);
    rig.start(2);
    TCCofo* w = open(*rig.main, CCofo, new TCCofo(rig.main.get()));
    w->StringGridClick(1, 1);
    w->StringGridClick(2, 1);
    SimFaults f;
    f.drop.percent = 100;
    rig.sim->unit(2)->setFaults(f);
    rig.messages.boxes.clear();
    click(w, "BitBtn1");
    EXPECT_FALSE(rig.messages.shown(8));
    // ASSERT, because back() below needs at least one box in the list.
    ASSERT_TRUE(rig.messages.shown(295));
    EXPECT_TRUE(rig.messages.boxes.back().text.contains("1 / 2"))
        << rig.messages.boxes.back().text.toStdString();
    EXPECT_EQ(rig.sim->unit(1)->read('R', 190), 1);
}

// Runs the window twice: OK has to store and apply the values, then a second window has to load
// them and leave them alone on Cancel.
TEST(TCStartDisp, OkWritesTheSectionAndSetsTheCaption) {
    SimMainRig rig(0);
    rig.start(0);
    TCStartDisp* w = open(*rig.main, CStartDisp, new TCStartDisp(rig.main.get()));
    w->findChild<QCheckBox*>("CheckBox_Wave")->setChecked(true);
    click(w, "BitBtn1");
    // With an empty caption string the separating space still follows the base caption.
    EXPECT_EQ(rig.main->windowTitle(), rig.main->BaseCaption() + " ");
    IniFile forms(home::file("Forms.zin"));
    EXPECT_TRUE(forms.readBool("StartDisplay", "Wave", false));
    // The default "x" tells a stored empty value from a missing key, which would come back as "x".
    EXPECT_EQ(forms.readString("StartDisplay", "CaptionString", "x"), "");

    w = open(*rig.main, CStartDisp, new TCStartDisp(rig.main.get()));
    EXPECT_TRUE(w->findChild<QCheckBox*>("CheckBox_Wave")->isChecked());
    w->findChild<QLineEdit*>("Edit_Caption")->setText("Line 2");
    click(w, "BitBtn2");  // Cancel writes nothing
    // forms was filled before the second window opened. Without reading the file again the check
    // below would look at old values and could not notice a write by Cancel.
    forms.reload();
    EXPECT_EQ(forms.readString("StartDisplay", "CaptionString", "x"), "");
}

// The model type travels as text, two characters to a word with the first in the high byte: "ABC"
// gives 0x4142, then 0x4300, and the rest of the 8 words is zero. The utility value is a 32-bit
// number at D9216.
TEST(TCWorkSetting, TransmitReceiveAndNoUnit) {
    SimMainRig rig(1);
    rig.start(0);
    TCWorkSetting* w = open(*rig.main, CWorkSetting, new TCWorkSetting(rig.main.get()));
    auto* model = w->findChild<QLineEdit*>("Edit_ModelType");
    auto* util = w->findChild<QLineEdit*>("Edit_Utility1");
    model->setText("ABC");
    // Text that is no number is not refused: the transmit still ends with 8 and stores 0.
    util->setText("x12");
    click(w, "BitBtn1");
    EXPECT_TRUE(rig.messages.shown(8));
    const std::vector<uint16_t> words = rig.sim->unit(1)->readBlock('D', 9200, 8);
    EXPECT_EQ(words, (std::vector<uint16_t>{0x4142, 0x4300, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rig.sim->unit(1)->read32('D', 9216), 0u);  // not a number: 0

    // The edit is emptied and the unit's number changed, so the texts checked below can only come
    // from the receive.
    model->clear();
    rig.sim->unit(1)->write32('D', 9216, 77);
    // "Completed" comes with the values already shown, not in front of empty fields.
    QString shownWithCompleted;
    // This takes the place of the hook in use so far, so it has to append to the boxes itself for
    // shown() to keep working. It runs at the moment a box would appear, which is when the edits
    // are sampled.
    TMsge::Hook = [&](const TMsge::Box& b) {
        rig.messages.boxes.append(b);
        if (b.number == 8) shownWithCompleted = model->text() + "|" + util->text();
        return int(TMsge::IDOK);
    };
    click(w, "BitBtn2");
    EXPECT_EQ(shownWithCompleted, "ABC|77");
    // From here on boxes are only recorded and answered with Yes; the sampled text is left alone.
    TMsge::Hook = [&](const TMsge::Box& b) {
        rig.messages.boxes.append(b);
        return int(TMsge::IDYES);
    };
    EXPECT_EQ(model->text(), "ABC");
    EXPECT_EQ(util->text(), "77");

    // The unit list names no unit: warning 25, nothing sent.
    w->findChild<QComboBox*>("Sp")->setCurrentIndex(-1);
    const uint64_t frames = rig.sim->unit(1)->counters().frames;
    click(w, "BitBtn1");
    EXPECT_TRUE(rig.messages.shown(25));
    EXPECT_EQ(rig.sim->unit(1)->counters().frames, frames);

    // A failed Receive empties all four edits, also those typed by the user.
    w->findChild<QComboBox*>("Sp")->setCurrentIndex(0);
    rig.sim->stop();
    util->setText("5");
    click(w, "BitBtn2");
    EXPECT_TRUE(rig.messages.shown(6));
    EXPECT_TRUE(model->text().isEmpty());
    EXPECT_TRUE(util->text().isEmpty());
}

// The window works on the record through the pointer it is given, so the test reads rec directly
// after Cancel and after each Apply().
TEST(TCFold, OkStoresTheFolderOnceDelimitedAndMakesParents) {
    SimMainRig rig(0);
    rig.start(0);
    FFOLDER& rec = DBase->FolderSetting;
    const FFOLDER before = rec;
    TCFold* w = open(*rig.main, CFold, new TCFold(rig.main.get(), &rec));
    auto* edit = w->findChild<QLineEdit*>("DataSave");
    // Cancel leaves the record.
    edit->setText("/nowhere");
    // The check box is inverted from its stored state, so a Cancel that stored it would show in
    // the comparison of the whole record.
    w->findChild<QCheckBox*>("WSCheck")->setChecked(!before.WriteStepCheck);
    click(w, "BitBtn3");
    EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);

    // None of the three levels exists at first. The second accepted case then finds the folder
    // already made, and its trailing slash must not be doubled.
    const std::string deep = (rig.home.path() / "a" / "b" / "c").string();
    struct Case {
        std::string text;
        bool ok;
        std::string stored;
    } cases[] = {{"", false, ""},
                 {deep, true, deep + "/"},
                 {deep + "/", true, deep + "/"},
                 {"/" + std::string(300, 'x'), false, ""}};
    // stored is compared for accepted texts only. The empty text and the one of 301 characters are
    // refused with warning 29.
    for (const Case& c : cases) {
        w = open(*rig.main, CFold, new TCFold(rig.main.get(), &rec));
        w->findChild<QLineEdit*>("DataSave")->setText(QString::fromStdString(c.text));
        rig.messages.boxes.clear();
        EXPECT_EQ(w->Apply(), c.ok) << c.text;
        EXPECT_EQ(rig.messages.shown(29), !c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::string(rec.DataSave), c.stored);
            EXPECT_TRUE(std::filesystem::is_directory(deep));
        }
        // Apply() was called directly, not through a button, so each round closes its window
        // itself before the next one opens.
        click(w, "BitBtn3");
    }
}

// Each range is tried at its upper limit and one above it: 21000 and 12 are taken, 21001 and 13
// are refused.
TEST(TCFold, PadsRefuseValuesAboveTheirRanges) {
    TAKeyN pad(nullptr);
    struct Case {
        int tag;
        const char* keys;
        bool refused;
    } cases[] = {{0, "21001", true}, {0, "21000", false}, {1, "13", true}, {1, "12", false}};
    for (const Case& c : cases) {
        // One pad serves all the cases, so Prepare has to start a new entry each time.
        pad.Prepare(TCFold::KeyRange[c.tag], "");
        for (const char* k = c.keys; *k; ++k) pad.PressKey(*k);
        // Key code 13 is Enter. It ends the entry, and the state is read after it.
        pad.PressKey(13);
        EXPECT_EQ(pad.State() == TAKeyN::EntryState::Rejected, c.refused) << c.keys;
    }
}
