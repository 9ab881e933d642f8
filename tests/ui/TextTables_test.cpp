// Text tables: window translation by the language table and numbered message boxes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <fstream>

#include "UiTestSupport.h"
#include "shell/TDBase.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TShippedFiles.h"
#include "support/TempHome.h"

namespace {
// Binary mode keeps "\r\n" as written on every platform. The temporary stream closes at the end of
// the statement, so the file is complete before a table object reads it.
void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// A small window with one widget of several kinds. Its object name picks the section of the
// language table, and the children's object names are the keys. The children belong to w, which
// deletes them, so the raw pointers are valid as long as the Window lives.
struct Window {
    QWidget w;
    QLabel* label;
    QGroupBox* group;
    QTableWidget* grid;
    QComboBox* combo;
    explicit Window(const QString& name) {
        w.setObjectName(name);
        w.setWindowTitle("Built-in");
        label = new QLabel("Label1 text", &w);
        label->setObjectName("Label1");
        group = new QGroupBox("Group", &w);
        group->setObjectName("Jud");
        // Qt has no radio group class of its own, so this property marks the group box as one
        // whose value is a title followed by button texts.
        group->setProperty("vclClass", "TRadioGroup");
        new QVBoxLayout(group);
        // A new table has no items, so a cell that holds one after Translate got it from the
        // translation.
        grid = new QTableWidget(3, 3, &w);
        grid->setObjectName("StringGrid");
        combo = new QComboBox(&w);
        combo->setObjectName("DisplayType");
        combo->addItems({"a", "b"});
    }
    QStringList radioTexts() const {
        QStringList out;
        // The window is never shown, so isVisible() would be false for every button. isHidden() is
        // true just for those that were put away explicitly.
        for (auto* r : group->findChildren<QRadioButton*>())
            if (!r->isHidden()) out << r->text();
        return out;
    }
};
}  // namespace

TEST(TLanguage, CaptionKeyIsExactSectionHeaderIsNot) {
    TempHome home;
    // [cnume] serves the window CNume because section names ignore case, but the key must match
    // exactly: "caption" is passed over and "Caption" gives the title.
    writeFile(home.file("Language.zls"), "[cnume]\ncaption=lower key\nCaption=Monitor\n");
    TLanguage lang;
    Window win("CNume");
    lang.Translate(&win.w);
    EXPECT_EQ(win.w.windowTitle(), "Monitor");

    writeFile(home.file("Language.zls"), "[CNume]\ncaption=lower key only\n");
    TLanguage lang2;
    // The suffix _1 is dropped when the section is looked up, so this window also reads [CNume].
    // With just the lower-case key there, the title stays built-in.
    Window win2("CNume_1");
    lang2.Translate(&win2.w);
    EXPECT_EQ(win2.w.windowTitle(), "Built-in");
}

TEST(TLanguage, ReadStringTakesFirstLineStartingWithKey) {
    TempHome home;
    writeFile(home.file("Language.zls"),
              "[Other]\nProgramMenu_New=wrong\n[Main]\nProgramMenu_NewX=first\n"
              "ProgramMenu_New=second\nEmpty=\n");
    TLanguage lang;
    // The key is compared as a prefix, and the value starts one character after its length, where
    // "=" is expected. In "ProgramMenu_NewX=first" that skips the X and leaves "=first"; the exact
    // key on the next line is never reached. The line in [Other] does not count.
    EXPECT_EQ(lang.ReadString("Main", "ProgramMenu_New", "New"), "=first");
    EXPECT_EQ(lang.ReadString("main", "Missing", "dflt"), "dflt");
    // An empty value is treated like a missing key and gives the default.
    EXPECT_EQ(lang.ReadString("Main", "Empty", "dflt"), "dflt");
    EXPECT_EQ(lang.ReadString("Nowhere", "Empty", "dflt"), "dflt");
}

TEST(TLanguage, ComponentsByClassAndEndSection) {
    TempHome home;
    writeFile(home.file("Language.zls"),
              "[Font]\nName=Serif\nSize=x\n[CTest]\nLabel1=Hello\n"
              "Jud=Judge,All items,OK only\n"
              "StringGrid=H0,H1\nStringGrid=CellString,2,1,cell\n"
              "DisplayType=One,Two,Three\n"
              "Unknown=ignored\nInstruction=EndSection\nLabel1=Too late\n");
    TLanguage lang;
    EXPECT_EQ(lang.FontName, "Serif");
    // "x" is no number, so the size falls back to 12.
    EXPECT_EQ(lang.FontSize, 12);
    Window win("CTest");
    lang.Translate(&win.w);
    // Instruction=EndSection ends the reading of the section, so the later Label1 line does not
    // replace "Hello".
    EXPECT_EQ(win.label->text(), "Hello");
    // Unquoted blanks split like commas.
    EXPECT_EQ(win.group->title(), "Judge");
    // The first field became the title. The unquoted "All items,OK only" gives four buttons, not
    // two.
    EXPECT_EQ(win.radioTexts(), QStringList({"All", "items", "OK", "only"}));
    EXPECT_EQ(win.grid->horizontalHeaderItem(0)->text(), "H0");
    EXPECT_EQ(win.grid->horizontalHeaderItem(1)->text(), "H1");
    // CellString,2,1 means column 2, row 1, with the header counted as row 0. Row 1 is therefore
    // row 0 of the QTableWidget. The assertion guards the dereference below.
    ASSERT_NE(win.grid->item(0, 2), nullptr);
    EXPECT_EQ(win.grid->item(0, 2)->text(), "cell");
    // The three texts replace the two built-in entries instead of being added to them.
    EXPECT_EQ(win.combo->count(), 3);
    EXPECT_EQ(win.combo->itemText(2), "Three");
    EXPECT_EQ(win.label->font().family(), "Serif");
}

TEST(TLanguage, QuotedRadioGroupItems) {
    TempHome home;
    // Quotes keep the blanks inside a field, so this line has three fields: the title and two
    // buttons.
    writeFile(home.file("Language.zls"), "[CTest]\nJud=\"Judge kind\",\"All items\",\"OK only\"\n");
    TLanguage lang;
    Window win("CTest");
    lang.Translate(&win.w);
    EXPECT_EQ(win.group->title(), "Judge kind");
    EXPECT_EQ(win.radioTexts(), QStringList({"All items", "OK only"}));
}

// A radio group translated before the default font: the window's own buttons stay (the font
// step and the window still hold them), buttons made for the items get the default font too.
TEST(TLanguage, RadioGroupBeforeDefaultFontKeepsTheButtons) {
    TempHome home;
    writeFile(home.file("Language.zls"),
              "[CTest]\nJud=Judge,A,B\nOther=Kind,X,Y,Z\nDefaultFont=Mono,9\n");
    TLanguage lang;
    Window win("CTest");
    // These pointers would dangle if the translation deleted the old buttons and made new ones.
    QRadioButton* held[3];
    for (int i = 0; i < 3; ++i) {
        held[i] = new QRadioButton(QString("old %1").arg(i), win.group);
        // The names follow the pattern the translation gives its own buttons: group name, "_item"
        // and an index from 0.
        held[i]->setObjectName(QString("Jud_item%1").arg(i));
        win.group->layout()->addWidget(held[i]);
    }
    // This group starts without buttons or a layout, so its three buttons have to be made during
    // the translation.
    auto* other = new QGroupBox(&win.w);
    other->setObjectName("Other");
    other->setProperty("vclClass", "TRadioGroup");
    lang.Translate(&win.w);
    EXPECT_EQ(win.radioTexts(), QStringList({"A", "B"}));
    EXPECT_EQ(held[0]->text(), "A");
    EXPECT_EQ(held[1]->text(), "B");
    // Two items for three buttons: the surplus one is hidden, not deleted, and still takes the
    // default font below.
    EXPECT_TRUE(held[2]->isHidden());
    for (QRadioButton* r : held) EXPECT_EQ(r->font().family(), "Mono");
    const auto made = other->findChildren<QRadioButton*>();
    ASSERT_EQ(made.size(), 3);
    for (QRadioButton* r : made)
        EXPECT_EQ(r->font().pointSize(), 9) << r->objectName().toStdString();
    EXPECT_EQ(made[2]->objectName(), "Other_item2");
}

TEST(TLanguage, MissingTableLeavesBuiltInTexts) {
    TempHome home;
    // No Language.zls was written to this home, so the table has nothing to apply.
    TLanguage lang;
    Window win("CTest");
    lang.Translate(&win.w);
    EXPECT_EQ(win.label->text(), "Label1 text");
    EXPECT_EQ(win.w.windowTitle(), "Built-in");
    EXPECT_EQ(TLanguage::SectionOf("CProg_1"), "CProg");
    EXPECT_EQ(TLanguage::SectionOf("Main"), "Main");
}

TEST(TMsge, CaptionTextLineBreakAndOutOfRange) {
    TempHome home;
    // The line's position is the message number, counted from 0; its fields are caption and text.
    // The doubled backslash puts the two characters \n into the file, which the message box shows
    // as a line break.
    writeFile(home.file("Message.zls"),
              "Zero,\"Message zero\"\r\nOne,\"First.\\nSecond.\"\r\nTwo,\"Unit %02d failed\"\r\n");
    TMsge m;
    MessageRecorder rec(TMsge::IDNO);
    m.ShowWarning(1);
    ASSERT_EQ(rec.boxes.size(), 1);
    EXPECT_EQ(rec.boxes[0].caption, "One");
    EXPECT_EQ(rec.boxes[0].text, "First.\nSecond.");
    // The mask 0xF0 picks the icon bits out of the flags, leaving buttons and default button
    // aside.
    EXPECT_EQ(rec.boxes[0].flags & 0xF0, unsigned(TMsge::MB_ICONWARNING));

    // The table has numbers 0 to 2, so 57 falls back to message 0.
    m.ShowWarning(57);
    EXPECT_EQ(rec.boxes[1].caption, "Zero");
    EXPECT_EQ(rec.boxes[1].text, "Message zero");

    m.ShowWarningNumber(2, 7);
    EXPECT_EQ(rec.boxes[2].text, "Unit 07 failed");

    // The second argument makes No the default button, seen as MB_DEFBUTTON2 in the flags.
    EXPECT_EQ(m.AskYesNo(1, true), TMsge::IDNO);
    EXPECT_EQ(rec.boxes[3].flags,
              unsigned(TMsge::MB_YESNO | TMsge::MB_ICONQUESTION | TMsge::MB_DEFBUTTON2));
    rec.setAnswer(TMsge::IDYES);
    EXPECT_EQ(m.AskYesNoNumber(2, 12), TMsge::IDYES);
    EXPECT_EQ(rec.boxes[4].text, "Unit 12 failed");
}

TEST(TMsge, OneLineTableIsIgnored) {
    TempHome home;
    // A table of one line is not used, not even for number 0. The box still appears, with empty
    // caption and text.
    writeFile(home.file("Message.zls"), "Only,\"one line\"\r\n");
    TMsge m;
    MessageRecorder rec;
    m.ShowInformation(0);
    ASSERT_EQ(rec.boxes.size(), 1);
    EXPECT_TRUE(rec.boxes[0].caption.isEmpty());
    EXPECT_TRUE(rec.boxes[0].text.isEmpty());
}

TEST(TMsge, FormatNumberAcceptsOnlyOneIntegerConversion) {
    struct Case {
        const char* format;
        int value;
        const char* expected;
    } cases[] = {
        {"Spindle %d", 5, "Spindle 5"},
        {"Spindle %02d of 32", 5, "Spindle 05 of 32"},
        {"%X hex", 255, "FF hex"},
        {"%+d", 3, "+3"},
        {"%-4d|", 3, "3   |"},
        {"100%% done %u", 2, "100% done 2"},
        {"%s crash", 1, "%s crash (1)"},
        {"%d and %d", 1, "%d and %d (1)"},
        {"%n", 1, "%n (1)"},
        {"no number", 4, "no number"},
    };
    // Formats come from an editable table, and a conversion such as %s would make printf read the
    // integer as a pointer. So a format with anything but one integer conversion is left as it is
    // and the number follows in brackets: "%d and %d" with 1 gives "%d and %d (1)". "%%" does not
    // count as a conversion, and a text without one drops the number.
    for (const auto& c : cases)
        EXPECT_EQ(TMsge::FormatNumber(c.format, c.value), QString(c.expected)) << c.format;
}

TEST(ShippedTables, InstalledWhenMissingAndKeptWhenPresent) {
    TempHome home;
    // The user's own table is there before the installation and must survive it.
    writeFile(home.file("Language.zls"), "[Main]\nCaption=Mine\n");
    QStringList copied = TShippedFiles::InstallMissing();
    EXPECT_TRUE(copied.contains("Message.zls"));
    EXPECT_TRUE(copied.contains("ErrorCode.zls"));
    EXPECT_TRUE(copied.contains("IconList.zin"));
    EXPECT_FALSE(copied.contains("Language.zls"));
    TLanguage lang;
    EXPECT_EQ(lang.ReadString("Main", "Caption", ""), "Mine");
    TMsge m;
    EXPECT_GT(m.Count(), 160);
    EXPECT_TRUE(m.Text(11).contains("port"));
    // The text keeps its %d; the number is filled in when the message is shown.
    EXPECT_TRUE(m.Text(91).contains("%d"));
    // The first call put the missing files in place, so a second one copies nothing.
    EXPECT_EQ(TShippedFiles::InstallMissing(), QStringList());
}

// The servo amplifier names its alarms in hexadecimal (AL.10 is undervoltage); the unit reports
// the number, which the table keys in decimal.
TEST(ShippedTables, ServoAlarmTextsKeyedByTheReportedNumber) {
    TempHome home;
    TShippedFiles::InstallMissing();
    // 0x10 is 16, so the table's key for this alarm is 16.
    EXPECT_EQ(TDBase::GetErrorText("MR-J3Alarm", 0x10), "Undervoltage");
    EXPECT_EQ(TDBase::GetErrorText("MR-J3Alarm", 0x52), "Error excessive");
    // Decimal 10 is 0x0A, a different alarm from AL.10, and gets the general text.
    EXPECT_EQ(TDBase::GetErrorText("MR-J3Alarm", 10), "Servo alarm");
    EXPECT_EQ(TDBase::GetErrorText("Application", 38), "Servo amplifier alarm");
}

// Every message the main window, the shared dialogs and the numerical monitor show has a text
// of its own, not the stand-in of an unused number.
TEST(ShippedTables, MessagesInUseHaveTheirOwnTexts) {
    TempHome home;
    TShippedFiles::InstallMissing();
    TMsge m;
    // Number 0 is included because numbers outside the table fall back to it.
    for (int n : {0, 6, 9, 11, 61, 87, 97, 101, 102, 147, 148, 157}) {
        EXPECT_FALSE(m.Text(n).isEmpty()) << n;
        EXPECT_FALSE(m.Text(n).contains("could not be completed (message")) << n;
        EXPECT_FALSE(m.Caption(n).isEmpty()) << n;
    }
}
