// The debug test panels, the EEPROM map and the memory control window against simulated units:
// what each writes and shows, the failures they show, and screenshots.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>
#include <fstream>
#include <mutex>

#include "UnitWindowRig.h"
#include "maintenance/ui/TAMemory.h"
#include "maintenance/ui/TAMemoryI.h"
#include "maintenance/ui/TCDebu2.h"
#include "maintenance/ui/TCDebu3.h"
#include "maintenance/ui/TCDebu4.h"
#include "maintenance/ui/TCDebu5.h"
#include "maintenance/ui/TCOFmt.h"
#include "maintenance/ui/TCTcom.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TWindowKit.h"

namespace {

// Single-word writes a unit received, in order: "area word=value".
struct WriteLog {
    // Guards lines, since the hook may run on another thread than the test that calls take().
    std::mutex m;
    std::vector<std::string> lines;
    // A block of several words gives one line per word. The values are read back from the unit, so
    // the log shows what it holds after the write. The hook keeps a pointer to this log.
    void attach(SimUnit& u) {
        u.addWriteHook([this](SimUnit& unit, char area, uint32_t word, int count) {
            std::lock_guard<std::mutex> l(m);
            for (int k = 0; k < count; ++k)
                lines.push_back(std::string(1, area) + std::to_string(word + uint32_t(k)) + "=" +
                                std::to_string(unit.read(area, word + uint32_t(k))));
        });
    }
    // Moving the vector out leaves it empty, so each call returns only the writes since the call
    // before.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> l(m);
        return std::move(lines);
    }
};

// Grabs the frame around the window, not just the window. A picture that cannot be saved fails the
// test.
void Shot(QWidget* w, const char* name) {
    EXPECT_TRUE(TFormPosition::Frame(w)->grab().save(ScreenshotPath(name)));
}

// Two equal counts around an action mean that the unit received no frame in between.
int Frames(SimUnit& u) {
    return int(u.counters().frames);
}

}  // namespace

// Each start or stop is a fixed sequence: D0 goes to 1, C118 and C119 are written, and D0 returns
// to 0. The order is part of the check.
TEST(DebugPanels, SimpleExecuteStartsTheProgramOfTheFieldBesideTheButton) {
    UnitWindowRig<TCDebu3> rig(1, CDebu3);
    WriteLog log;
    log.attach(rig.unit(1));
    TCDebu3* w = rig.open();
    w->findChild<QLineEdit*>("Edit2")->setText("5");
    w->findChild<QPushButton*>("BitBtn2")->click();
    // take() also empties the log, so the comparison for stop below sees only its own writes.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"D0=1", "C118=0", "C119=22", "D0=0"}));
    // An empty field sends nothing.
    const int before = Frames(rig.unit(1));
    w->findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_EQ(Frames(rig.unit(1)), before);
    w->findChild<QPushButton*>("BitBtn5")->click();  // stop
    EXPECT_EQ(log.take(), (std::vector<std::string>{"D0=1", "C118=0", "C119=128", "D0=0"}));
    w->findChild<QPushButton*>("BitBtn6")->click();  // error reset
    // The error reset arrives as a command at the simulated command register and is the only
    // command of this test.
    EXPECT_EQ(rig.commands(1).commands(), std::vector<uint16_t>{4});
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
    EXPECT_EQ(HistoryLines(), 0);
    Shot(w, "TCDebu3.png");
    // No unit chosen: nothing is sent.
    w->findChild<QComboBox*>("Sp")->setCurrentIndex(-1);
    const int idle = Frames(rig.unit(1));
    w->findChild<QPushButton*>("BitBtn2")->click();
    w->findChild<QPushButton*>("BitBtn5")->click();
    EXPECT_EQ(Frames(rig.unit(1)), idle);
}

// The codes follow the radio index: a start sends index + 1 and a stop sends index + 21. Index 3
// starts with 4, and after the change to index 2 the stop sends 23, not the 24 of the direction
// that was started.
TEST(DebugPanels, CommunicationTestStopsTheDirectionChosenAtThatMoment) {
    UnitWindowRig<TCTcom> rig(1, CTcom);
    TCTcom* w = rig.open();
    auto* rg = w->findChild<QGroupBox*>("Rg1");
    TWindowKit::SetRadioIndex(rg, 3);  // RS-485 Master
    w->SpeedButtonClick(true);
    EXPECT_TRUE(w->Timer()->isActive());
    // BitBtn2 is locked while the test runs and freed by the stop.
    EXPECT_FALSE(w->findChild<QPushButton*>("BitBtn2")->isEnabled());
    TWindowKit::SetRadioIndex(rg, 2);
    w->SpeedButtonClick(false);
    EXPECT_EQ(rig.commands(1).fieldbus().commCodes(), (std::vector<uint16_t>{4, 23}));
    EXPECT_TRUE(w->findChild<QPushButton*>("BitBtn2")->isEnabled());
    // Counts are shown unsigned.
    rig.unit(1).write('C', 484, 65535);
    rig.unit(1).write('C', 485, 3);
    // The timer's handler is called directly, so the test does not wait for an interval.
    w->TimerTimer();
    EXPECT_EQ(w->findChild<QLabel*>("LCnt")->text(), "65535");
    EXPECT_EQ(w->findChild<QLabel*>("ECnt")->text(), "3");
    // Clears the count in the unit as well as on the screen; otherwise the next timer tick would
    // bring the old number back.
    w->Reset();
    EXPECT_EQ(rig.unit(1).read('C', 484), 0);
    EXPECT_EQ(w->findChild<QLabel*>("LCnt")->text(), "0");
    // Setting opens the port settings window.
    w->OpenSetting();
    ASSERT_NE(COFmt, nullptr);
    Shot(w, "TCTcom.png");
    // A silent unit empties the panels.
    rig.silence(1);
    w->TimerTimer();
    EXPECT_TRUE(w->findChild<QLabel*>("LCnt")->text().isEmpty());
    // The unit has to answer again, because closing sends it one more code.
    rig.unit(1).clearFaults();
    // Closing while running sends the stop code first.
    TWindowKit::SetRadioIndex(rg, 0);
    w->SpeedButtonClick(true);
    TFormPosition::Frame(w)->close();
    settle();
    const auto codes = rig.commands(1).fieldbus().commCodes();
    // The codes of the first run are still in the list, so only the last two are compared: 1 and
    // 21 for index 0. The size check keeps the index below in range.
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[codes.size() - 2], 1);
    EXPECT_EQ(codes.back(), 21);
}

// C19 holds both rotary switches, one per hexadecimal digit: 0x0037 shows 3 and 7. C18 holds the
// eight small switches, one per bit from the lowest: 0x0005 sets bits 0 and 2, so the first and
// third are ON.
TEST(DebugPanels, RotarySwitchShowsTheUnitsSwitches) {
    UnitWindowRig<TCDebu4> rig(1, CDebu4);
    TCDebu4* w = rig.open();
    EXPECT_EQ(w->SwitchText(0), "OFF");
    EXPECT_TRUE(w->Timer()->isActive());
    rig.unit(1).write('C', 18, 0x0005);
    rig.unit(1).write('C', 19, 0x0037);
    w->TimerTimer();
    EXPECT_EQ(w->findChild<QLabel*>("Sw1")->text(), "3");
    EXPECT_EQ(w->findChild<QLabel*>("Sw2")->text(), "7");
    const char* expected[8] = {"ON", "OFF", "ON", "OFF", "OFF", "OFF", "OFF", "OFF"};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(w->SwitchText(c), expected[c]) << c;
    Shot(w, "TCDebu4.png");
    rig.silence(1);
    // The old positions must not stay on the screen when the unit is silent: the labels and the
    // switch texts become empty.
    w->TimerTimer();
    EXPECT_TRUE(w->findChild<QLabel*>("Sw1")->text().isEmpty());
    EXPECT_TRUE(w->SwitchText(0).isEmpty());
}

// The four groups share the one word D8578, so each click has to keep the choices of the others; a
// lost choice would give something other than 0x3B.
TEST(DebugPanels, LedTestWritesAllFourChoicesAndTurnsOffOnClose) {
    UnitWindowRig<TCDebu5> rig(1, CDebu5);
    TCDebu5* w = rig.open();
    w->findChild<QRadioButton*>("RadioGroup2_item1")->click();  // LED 1 green
    w->findChild<QRadioButton*>("RadioGroup1_item1")->click();  // LED 2 orange
    w->findChild<QRadioButton*>("RadioGroup3_item2")->click();  // LED 3 red
    w->findChild<QRadioButton*>("RadioGroup4_item3")->click();  // LED 4 orange
    EXPECT_EQ(rig.unit(1).read('D', 8578), 0x3B);
    Shot(w, "TCDebu5.png");
    TFormPosition::Frame(w)->close();
    settle();
    // Closing writes 0, so no LED stays under the control of a window that is gone.
    EXPECT_EQ(rig.unit(1).read('D', 8578), 0);
}

// A page has 16 bytes, so page 32 starts at 32 * 16 = 512 and ends at 527. Its first two bytes,
// 0x34 and 0x12, show as 52 and 18 in decimal.
TEST(EepromMap, PagesViewsEditingAndWrite) {
    UnitWindowRig<TCDebu2> rig(1, CDebu2);
    uint8_t page[16] = {0x34, 0x12};
    rig.commands(1).setPage(32, page);
    TCDebu2* w = rig.open();  // receives page 0 at once
    EXPECT_EQ(rig.commands(1).mailboxRequests(), 1);
    auto* pag = w->findChild<QComboBox*>("Pag");
    pag->setCurrentIndex(32);
    // The argument tells which list was used: 1 for the page, 2 for the view.
    w->ComboBoxClick(1);
    EXPECT_EQ(w->CellText(1, 1), "512");
    EXPECT_EQ(w->CellText(16, 1), "527");
    EXPECT_EQ(w->CellText(1, 2), "52");
    EXPECT_EQ(w->CellText(2, 2), "18");
    // Typing 300 into a byte cell shows 44 and writes 44.
    w->EditCell(3, "300");
    EXPECT_EQ(w->CellText(3, 2), "44");
    // 0 writes the page, 1 receives it and 2 clears. The list of messages is compared as a whole,
    // so it also proves that opening and paging showed none.
    w->BitBtnClick(0);
    EXPECT_EQ(rig.commands(1).page(32)[2], 44);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{2, 8}));
    // Word view: addresses 512, 514 ... and the exchanged word.
    w->findChild<QComboBox*>("Typ")->setCurrentIndex(1);
    // A word takes two bytes, so the page has 8 cells in this view and the last address is 512 +
    // 14 = 526. The first byte is the high one: 0x34 and 0x12 show as 3412.
    w->ComboBoxClick(2);
    EXPECT_EQ(w->CellText(1, 1), "512");
    EXPECT_EQ(w->CellText(8, 1), "526");
    w->SetHex(true);
    EXPECT_EQ(w->CellText(1, 2), "3412");
    EXPECT_EQ(w->EditorText(1), "3412");
    w->EditCell(1, "ABCD");  // typed as shown
    EXPECT_EQ(w->CellText(1, 2), "ABCD");
    Shot(w, "TCDebu2.png");
    // Byte view in HEX: "FF" stores 255; in DEC it stores 0.
    w->findChild<QComboBox*>("Typ")->setCurrentIndex(0);
    w->ComboBoxClick(2);
    // The same text is tried in both number modes. "FF" is no decimal number, which is why the
    // second entry gives 0.
    w->EditCell(1, "FF");
    EXPECT_EQ(w->Cells()[0], 255);
    w->SetHex(false);
    w->EditCell(1, "FF");
    EXPECT_EQ(w->Cells()[0], 0);
    // A failed receive keeps the numbers and shows 6.
    rig.messages.boxes.clear();
    rig.commands(1).setMailboxFail(true);
    w->BitBtnClick(1);
    EXPECT_EQ(MessageNumbers(rig.messages), std::vector<int>{6});
    // 18 is 0x12, the second byte as received. The ABCD typed in the word view was not written to
    // the unit and did not survive the change back to bytes.
    EXPECT_EQ(w->Cells()[1], 18);
    EXPECT_EQ(HistoryLines(), 0);
}

// Clear gives the command 16 and then polls the register until it is no longer busy. Three busy
// reads delay the end but still give 8; a register that hangs makes the wait end with 6.
TEST(EepromMap, ClearWaitsForTheCommandRegister) {
    UnitWindowRig<TCDebu2> rig(1, CDebu2);
    TCDebu2* w = rig.open();
    // A short poll interval keeps both waits brief.
    w->ClearPollMs = 5;
    rig.messages.boxes.clear();
    rig.commands(1).setCommandBusyReads(3);
    w->BitBtnClick(2);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{1, 8}));
    EXPECT_EQ(rig.commands(1).commands(), std::vector<uint16_t>{16});
    rig.messages.boxes.clear();
    rig.commands(1).setCommandMode(SimCommands::CommandMode::Hang);
    w->BitBtnClick(2);
    EXPECT_EQ(MessageNumbers(rig.messages), (std::vector<int>{1, 6}));
}

namespace {
// The value dialog answers with text (nothing: Cancel).
struct Answer {
    // The hook runs in place of the dialog: it types the text and presses the dialog's own button,
    // so the conversion of the text is tested too. The text is captured by value and outlives the
    // argument.
    explicit Answer(QString text) {
        TAMemoryI::Hook = [text](TAMemoryI& d) {
            d.Ans()->setText(text);
            d.BitBtnClick();
            return true;
        };
    }
    // Removes the hook at the end of the block, so an answer serves only the step inside its
    // braces.
    ~Answer() { TAMemoryI::Hook = nullptr; }
};

// Fills in the fields but receives nothing; each test presses the button itself when it is ready.
TAMemory* OpenMemory(UnitWindowRig<TAMemory>& rig, int unitIndex, const char* address, int cols,
                     int rows) {
    TAMemory* w = rig.open();
    // A first opening (no stored choice) starts on unit 01, which a Receive can reach.
    EXPECT_EQ(w->findChild<QComboBox*>("SNo")->currentText(), "01");
    w->findChild<QComboBox*>("SNo")->setCurrentIndex(unitIndex);
    w->findChild<QComboBox*>("Adr")->setCurrentText(address);
    w->findChild<QLineEdit*>("Col")->setText(QString::number(cols));
    w->findChild<QLineEdit*>("Row")->setText(QString::number(rows));
    return w;
}
}  // namespace

// One long run on a block of 5 rows with 10 words each. Every step relies on the display mode and
// the values left by the one before.
TEST(MemoryControl, ReceiveEditFillSearchAndCsv) {
    UnitWindowRig<TAMemory> rig(1, AMemory);
    // Each word holds its distance from the start, so a cell's value gives away its address. The
    // second word is then set to 0xFFFF to show the sign.
    for (uint32_t k = 0; k < 50; ++k) rig.unit(1).write('R', 47210 + k, uint16_t(k));
    rig.unit(1).write('R', 47211, 0xFFFF);
    // The small r is deliberate: the receive has to turn it into a capital and write it back to
    // the field.
    TAMemory* w = OpenMemory(rig, 1, "r47210", 10, 5);
    w->BitBtnClick();
    EXPECT_EQ(w->findChild<QComboBox*>("Adr")->currentText(), "R47210");
    EXPECT_EQ(w->HeadText(1), "R047210");
    EXPECT_EQ(w->HeadText(5), "R047250");
    EXPECT_EQ(w->StatusText(0), "R047210 - R047259");
    // The cells are given as row and word, both from 1: (1, 2) is R047211, shown signed as -1, and
    // (2, 3) is R047210 + 10 + 2 = R047222, which holds 12.
    EXPECT_EQ(w->CellText(1, 2), "-1");
    EXPECT_EQ(w->CellText(2, 3), "12");
    w->findChild<QComboBox*>("Dec")->setCurrentIndex(1);
    // The change of mode turns the words on the screen into HEX: -1 becomes FFFF.
    w->ComboBoxChange(3);
    EXPECT_EQ(w->CellText(1, 2), "FFFF");
    EXPECT_EQ(w->findChild<QLabel*>("CornerAddress")->text(), "Address");
    Shot(w, "TAMemory.png");
    // Auto receive: the chosen interval, "No" stops it.
    w->MenuItemClick(33);
    EXPECT_TRUE(w->Timer()->isActive());
    EXPECT_EQ(w->Timer()->interval(), 500);
    EXPECT_TRUE(w->MenuAction(33)->isChecked());
    // 31 is "No"; 33 above is the interval of 500 ms.
    w->MenuItemClick(31);
    EXPECT_FALSE(w->Timer()->isActive());

    // Edit one word in HEX: written and read back.
    {
        // Read as HEX because of the mode: 1F is 31. Row 3 starts at R047230, so word 4 is
        // R047233.
        Answer a("1F");
        w->EditWord(3, 4);  // R047233
    }
    EXPECT_EQ(rig.unit(1).read('R', 47233), 31);
    EXPECT_EQ(w->CellText(3, 4), "001F");
    EXPECT_TRUE(w->StatusText(2).isEmpty());

    // Search highlights equal words until the next receive.
    {
        Answer a("001F");
        w->MenuItemClick(2);
    }
    // The search text is converted to a number first, so "001F" finds the word just edited. Its
    // neighbour R047234 holds 24 and stays plain.
    EXPECT_TRUE(w->CellHighlighted(3, 4));
    EXPECT_FALSE(w->CellHighlighted(3, 5));

    // CSV of the fields' shape.
    TFileDialog::Hook = [](const TFileDialog::Request&) {
        return QString::fromStdString(home::file("mem.csv").string());
    };
    // The file dialog's hook has to be in place before this, since the menu item asks for the file
    // name.
    w->MenuItemClick(4);
    TFileDialog::Hook = nullptr;
    // Opened as binary, so the lines are compared as they were written. Each value column is 6
    // characters wide plus a comma, in the HEX form shown in the grid.
    std::ifstream in(home::file("mem.csv"), std::ios::binary);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first.substr(0, 22), "Address,    00,    01,");
    EXPECT_EQ(second.substr(0, 21), "R047210,  0000,  FFFF");

    // Fill writes the received shape, then receives again.
    {
        Answer a("7");
        // The 50 words from R047210 to R047259 become 7. The word after them has to stay 0, which
        // would expose a count that is one too high.
        w->MenuItemClick(1);
    }
    EXPECT_EQ(rig.unit(1).read('R', 47210), 7);
    EXPECT_EQ(rig.unit(1).read('R', 47259), 7);
    EXPECT_EQ(rig.unit(1).read('R', 47260), 0);  // past the block
    EXPECT_EQ(w->CellText(5, 10), "0007");
    // The receive after the fill drops the search marks.
    EXPECT_FALSE(w->CellHighlighted(3, 4));
}

// A word is edited from the grid by a left mouse release on it or by Enter on the current one;
// a right release edits nothing.
TEST(MemoryControl, MouseReleaseAndEnterEditTheWordUnderThem) {
    // The grid's model counts rows and columns from 0 while CellText counts from 1, so model cell
    // (1, 2) is R047210 + 10 + 2 = R047222.
    UnitWindowRig<TAMemory> rig(1, AMemory);
    TAMemory* w = OpenMemory(rig, 1, "R47210", 10, 5);
    w->BitBtnClick();
    auto* grid = w->findChild<QTableView*>("StringGrid");
    ASSERT_NE(grid, nullptr);
    // The event goes to the viewport, because visualRect gives its coordinates.
    auto releaseOn = [&](int row, int col, Qt::MouseButton button) {
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        QTest::mouseRelease(grid->viewport(), button, {}, cell.center());
    };
    {
        Answer a("5");
        releaseOn(1, 2, Qt::LeftButton);  // R047222
    }
    EXPECT_EQ(rig.unit(1).read('R', 47222), 5);
    {
        // An answer is ready even though no dialog is expected: if the right button did start an
        // edit, the 6 would appear in R047232.
        Answer a("6");
        releaseOn(2, 2, Qt::RightButton);
    }
    EXPECT_EQ(rig.unit(1).read('R', 47232), 0);
    // Enter works on the current cell, so that is set first: row 3 from 0 is R047210 + 30 =
    // R047240, which CellText calls (4, 1).
    grid->setCurrentIndex(grid->model()->index(3, 0));  // R047240
    {
        Answer a("9");
        QTest::keyClick(grid, Qt::Key_Return);
    }
    EXPECT_EQ(rig.unit(1).read('R', 47240), 9);
    EXPECT_EQ(w->CellText(4, 1), "9");
}

// Tries an unknown area letter first, then a valid address with a unit that cannot be used. Both
// show "Error" in the status line with no message box, and the frame count stays as it was.
TEST(MemoryControl, RefusedAddressesAndUnitsSendNothing) {
    UnitWindowRig<TAMemory> rig(1, AMemory);
    TAMemory* w = OpenMemory(rig, 1, "Q000001", 10, 5);
    const int before = Frames(rig.unit(1));
    w->BitBtnClick();
    EXPECT_EQ(w->StatusText(0), "Error");
    EXPECT_TRUE(w->HeadText(1).isEmpty());
    w->findChild<QComboBox*>("Adr")->setCurrentText("R000000");
    w->findChild<QComboBox*>("SNo")->setCurrentIndex(40);
    w->BitBtnClick();
    EXPECT_EQ(w->StatusText(0), "Error");
    EXPECT_EQ(Frames(rig.unit(1)), before);
    EXPECT_TRUE(rig.messages.boxes.isEmpty());
    // Fields are clamped on leaving them.
    auto* col = w->findChild<QLineEdit*>("Col");
    // The first entry names std::pair so that the element type can be deduced; the others follow
    // it. Columns are held within 1 to 100, and text that is no number counts as the lowest value.
    for (auto [typed, shown] : {std::pair{"0", "1"}, {"250", "100"}, {"abc", "1"}, {"42", "42"}}) {
        col->setText(typed);
        w->EditExit(0);
        EXPECT_EQ(col->text(), shown) << typed;
    }
    auto* row = w->findChild<QLineEdit*>("Row");
    row->setText("5000");
    // 0 stands for the column field and 1 for the row field, whose upper limit is 2000.
    w->EditExit(1);
    EXPECT_EQ(row->text(), "2000");
}

// The large shape of 2000 rows keeps the receive running long enough to be interrupted.
TEST(MemoryControl, CancelDuringALongReceiveKeepsTheRowsRead) {
    UnitWindowRig<TAMemory> rig(1, AMemory);
    TAMemory* w = OpenMemory(rig, 1, "D000000", 100, 2000);
    // The first message processing (after row 0) sees a second click: the cancel request.
    QTimer::singleShot(0, w, [w] { w->BitBtnClick(); });
    w->BitBtnClick();
    const int rows = w->Core().Buffer.rows;
    // Events are handled after row 0 and then after every tenth row, so a cancel leaves 1, 11, 21
    // and so on. The rows read stay on the screen and the row after them has no heading.
    EXPECT_EQ(rows % 10, 1) << rows;
    EXPECT_LT(rows, 2000);
    EXPECT_FALSE(w->HeadText(rows).isEmpty());
    EXPECT_TRUE(w->HeadText(rows + 1).isEmpty());
}

// The window must not be destroyed while its own receive loop is still on the stack, so a close
// during the loop is only noted and carried out at its end.
TEST(MemoryControl, CloseDuringAReceiveClosesWhenTheLoopEnds) {
    UnitWindowRig<TAMemory> rig(1, AMemory);
    TAMemory* w = OpenMemory(rig, 1, "D000000", 100, 2000);
    // Becomes null when the window is deleted, so the end can be checked without touching a dead
    // pointer.
    QPointer<TAMemory> alive(w);
    bool openAfterRequest = false;
    QTimer::singleShot(0, w, [w, &openAfterRequest] {
        TFormPosition::Frame(w)->close();
        // Taken right after close() returns: the global still points to the window and the loop is
        // still busy.
        openAfterRequest = AMemory == w && w->Busy();  // put off while the loop runs
    });
    w->BitBtnClick();
    settle();
    EXPECT_TRUE(openAfterRequest);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(AMemory, nullptr);
}

// With 4 words to a row, model cell (1, 2) is R000100 + 4 + 2 = R000106. The key events are sent
// straight to the widgets, so the test does not depend on the keyboard focus.
TEST(MemoryControl, EnterInTheGridEditsTheCurrentWordAndEscapeCloses) {
    UnitWindowRig<TAMemory> rig(1, AMemory);
    TAMemory* w = OpenMemory(rig, 1, "R000100", 4, 2);
    w->BitBtnClick();
    auto* grid = w->findChild<QTableView*>("StringGrid");
    grid->setCurrentIndex(grid->model()->index(1, 2));  // R000106
    {
        Answer a("77");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(grid, &enter);
    }
    EXPECT_EQ(rig.unit(1).read('R', 106), 77);
    QPointer<TAMemory> alive(w);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape is sent to an edit field, not to the window itself, and still has to close the
    // window.
    QApplication::sendEvent(w->findChild<QLineEdit*>("Col"), &escape);
    settle();
    EXPECT_TRUE(alive.isNull());
}

// The third argument is the display mode, 1 for HEX and 0 for DEC. The same 16-bit value -1 shows
// as FFFF in one and as -1 in the other.
TEST(MemoryControl, ValueDialogShowsTheWordInTheDisplayMode) {
    UnitWindowRig<TAMemory> rig(1, AMemory);
    TAMemory* w = rig.open();
    int16_t value = -1;
    TAMemoryI hex(w, "R000010", 1, &value);
    EXPECT_EQ(hex.windowTitle(), "R000010");
    EXPECT_EQ(hex.Ans()->text(), "FFFF");
    EXPECT_EQ(hex.findChild<QLabel*>("Label1")->text(), "Data(HEX):");
    hex.show();
    EXPECT_TRUE(hex.grab().save(ScreenshotPath("TAMemoryI.png")));
    TAMemoryI dec(w, "R000010", 0, &value);
    EXPECT_EQ(dec.Ans()->text(), "-1");
    // A 0X prefix is read as HEX even in decimal mode: 0X1F gives 31, stored through the pointer
    // when the button is pressed.
    dec.Ans()->setText("0X1F");
    dec.BitBtnClick();
    EXPECT_EQ(value, 31);
}

// A line of the item file gives the name, address, columns, rows and display mode, and choosing
// the item copies the last four into the fields.
TEST(MemoryControl, NamedItemSetsTheFieldsAndHistoryIsKept) {
    UnitWindowRig<TAMemory> rig(1, AMemory);
    std::ofstream(home::file("MemoryControlItems.zls"), std::ios::binary)
        << "Status R001000 16 8 1\r\n";
    // The file has to exist before this, since the list is already expected to be filled once the
    // window is open.
    TAMemory* w = rig.open();
    auto* nam = w->findChild<QComboBox*>("Nam");
    ASSERT_EQ(nam->count(), 1);
    nam->setCurrentIndex(0);
    w->ComboBoxChange(1);
    EXPECT_EQ(w->findChild<QComboBox*>("Adr")->currentText(), "R001000");
    EXPECT_EQ(w->findChild<QLineEdit*>("Col")->text(), "16");
    EXPECT_EQ(w->findChild<QLineEdit*>("Row")->text(), "8");
    EXPECT_EQ(w->findChild<QComboBox*>("Dec")->currentIndex(), 1);
    w->findChild<QComboBox*>("SNo")->setCurrentIndex(1);
    // The receive is what puts the address into the history; the file is read back after the
    // window has closed.
    w->BitBtnClick();
    TFormPosition::Frame(w)->close();
    settle();
    std::ifstream in(home::file("MemoryControlAddress.zls"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 7), "R001000");
}

// The port settings window opened from the communication test closes with it (also once it
// sits in its own frame as a child of the main window).
TEST(DebugPanels, CommunicationTestClosesItsPortWindow) {
    UnitWindowRig<TCTcom> rig(1, CTcom);
    TCTcom* w = rig.open();
    w->OpenSetting();
    ASSERT_NE(COFmt, nullptr);
    QPointer<TCOFmt> port(COFmt);
    TFormPosition::Frame(w)->close();
    settle();
    // Deletion by deleteLater may still be waiting in the event queue, so it is carried out here
    // before the pointers are checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(port.isNull());
    EXPECT_EQ(COFmt, nullptr);
}

// Auto receive "No" chosen while a timed read runs: the timer stays off.
TEST(MemoryControl, AutoReceiveNoDuringATimedReadStops) {
    // Checks that a running timed read does not start the timer again at its end after "No" was
    // chosen in the middle of it.
    UnitWindowRig<TAMemory> rig(1, AMemory);
    TAMemory* w = OpenMemory(rig, 1, "R047210", 10, 20);
    SimFaults slow;
    // Every answer is 5 ms late, which stretches the read of 20 rows so that the menu choice falls
    // inside it.
    slow.delay.percent = 100;
    slow.delayMs = 5;
    rig.unit(1).setFaults(slow);
    // Shared with the hook, so the counter lives as long as either of them needs it.
    auto reads = std::make_shared<std::atomic<int>>(0);
    QPointer<TAMemory> guard(w);
    rig.unit(1).addReadHook([reads, guard](SimUnit&, char, uint32_t, int) {
        // Compared with exactly 2, so the menu choice is made once, at a point where the read has
        // begun but is not finished.
        if (++*reads == 2)
            QMetaObject::invokeMethod(qApp, [guard] {
                // Run through the queue of the application's thread, because the hook may be
                // called on another one. The window may be gone by then, hence the check of the
                // guard.
                if (guard) guard->MenuItemClick(31);
            }, Qt::QueuedConnection);
    });
    w->MenuItemClick(32);  // every 200 ms
    ASSERT_TRUE(waitFor([&] { return reads->load() >= 2; }, 3000));
    waitFor([] { return false; }, 600);  // the read ends, then two more intervals
    EXPECT_FALSE(w->Timer()->isActive());
    EXPECT_TRUE(w->MenuAction(31)->isChecked());
    // 500 ms cover two more intervals of 200 ms, so a timer still running would raise the count.
    const int after = reads->load();
    waitFor([] { return false; }, 500);
    EXPECT_EQ(reads->load(), after);
}
