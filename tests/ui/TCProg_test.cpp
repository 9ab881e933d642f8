// The program window and its pickers, offscreen: cell entry through the pad and the pickers
// (answered by the test), tool checks, row commands, window settings per component name, Clear,
// and a picture of the window for a person to look at.
#include "programs/ui/TCProg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "programs/ui/TCProgC.h"
#include "programs/ui/TCProgJ.h"
#include "programs/ui/TStringGridView.h"
#include "shell/ConvertConditionCode.h"
#include "shell/TDBase.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TShippedFiles.h"
#include "support/TempHome.h"
#include "ui/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Rig : ShippedHome {
    std::unique_ptr<TCProg> window(const QString& name = "CProg") {
        auto w = std::make_unique<TCProg>(nullptr);
        w->setObjectName(name);
        w->show();
        QApplication::processEvents();
        return w;
    }
};

// Answers the next number pad: records its range and title, then presses the keys.
void answerPad(QString* range, QString* title, const char* keys) {
    onModal<TAKeyN>([range, title, keys](TAKeyN* pad) {
        if (range) *range = pad->RangeText();
        if (title) *title = pad->windowTitle();
        if (!keys) {
            pad->PressKey(27);
            pad->PressKey(27);
            return;
        }
        for (const char* k = keys; *k; ++k) pad->PressKey(*k == '\n' ? 13 : *k);
    });
}

void select(TCProg& w, int tag, int col, int row) {
    w.Grid(tag)->SetCurrent(col, row);
}

}  // namespace

// The step grid (with its caption strip) and the judgement grids take the size the window
// gains, in both layouts; the buttons stay on the bottom edge.
TEST(TCProg, GridsGrowWithTheWindow) {
    Rig rig;
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "second layout" : "first layout");
        auto w = rig.window();
        TCProg* p = w.get();
        std::unique_ptr<TCProg> other;
        if (wide) {
            other.reset(p->ChangeLayout());
            ASSERT_NE(other, nullptr);
            other->show();
            QApplication::processEvents();
            p = other.get();
        }
        int widths[5], heights[5];
        for (int tag = 1; tag <= 5; ++tag) {
            widths[tag - 1] = p->Grid(tag)->width();
            heights[tag - 1] = p->Grid(tag)->height();
        }
        p->resize(p->width() + 300, p->height() + 200);
        QApplication::processEvents();
        for (int tag : {2, 3, 4, 5}) EXPECT_EQ(p->Grid(tag)->width(), widths[tag - 1] + 300) << tag;
        EXPECT_EQ(p->Grid(1)->width(), widths[0]);
        EXPECT_EQ(p->Grid(5)->height(), heights[4] + 200);
        EXPECT_EQ(p->Grid(3)->height(), heights[2]);
    }
}

TEST(TCProg, ConditionPickerGivesCodesFromTheTable) {
    Rig rig;
    auto w = rig.window();
    select(*w, 5, 9, 1);  // angle condition: kind 3
    // Enter 5 into Stp2: the R button is chosen and the code is HRN05.
    onModal<TCProgC>([](TCProgC* d) {
        EXPECT_EQ(d->windowTitle(), "Angle condition");
        EXPECT_TRUE(d->Button(1, 1)->isChecked());
        d->Button(1, 2)->setChecked(true);
        answerPad(nullptr, nullptr, "5\n");
        d->PanelClick(1);
        EXPECT_TRUE(d->Button(2, 8)->isChecked());
        d->BitBtnClick();
    });
    w->EnterCell(5);
    EXPECT_EQ(w->Editor.Sg5.Cell(9, 1), "HRN05");
    onModal<TCProgC>([](TCProgC* d) {
        EXPECT_EQ(d->StepPanel(1)->text(), "05");
        // A click on the R button that is already selected empties the step panels too.
        d->Button(2, 8)->click();
        EXPECT_TRUE(d->Button(2, 8)->isChecked());
        EXPECT_EQ(d->StepPanel(1)->text(), "");
        answerPad(nullptr, nullptr, "-3\n");
        d->PanelClick(1);
        d->BitBtnClick();
    });
    w->EnterCell(5);
    EXPECT_EQ(w->Editor.Sg5.Cell(9, 1), "HRN-3");
    // HEN00 shows H, E and the first numeric button with both panels empty; typing letters
    // picks the buttons whose captions begin with them.
    w->Editor.Sg5.SetCell(9, 1, "HEN00");
    onModal<TCProgC>([](TCProgC* d) {
        EXPECT_TRUE(d->Button(1, 2)->isChecked());
        EXPECT_TRUE(d->Button(2, 2)->isChecked());
        EXPECT_TRUE(d->Button(3, 1)->isChecked());
        EXPECT_EQ(d->StepPanel(0)->text(), "");
        EXPECT_EQ(d->StepPanel(1)->text(), "");
        d->RadioButtonKeyPress(1, 'l');
        d->RadioButtonKeyPress(3, 's');
        d->reject();  // Cancel keeps the cell
    });
    w->EnterCell(5);
    EXPECT_EQ(w->Editor.Sg5.Cell(9, 1), "HEN00");
    onModal<TCProgC>([](TCProgC* d) {
        d->RadioButtonKeyPress(1, 'l');
        d->RadioButtonKeyPress(3, 's');
        d->BitBtnClick();
    });
    w->EnterCell(5);
    EXPECT_EQ(w->Editor.Sg5.Cell(9, 1), "LES00");

    // Without ProgramCondition.zls every button is hidden and OK gives NNN00.
    fs::remove(rig.home.file("ProgramCondition.zls"));
    select(*w, 5, 7, 2);
    onModal<TCProgC>([](TCProgC* d) {
        EXPECT_EQ(d->windowTitle(), "Condition");
        EXPECT_TRUE(d->Button(2, 3)->isHidden());
        EXPECT_TRUE(d->StepPanel(0)->isHidden());
        d->BitBtnClick();
    });
    w->EnterCell(5);
    EXPECT_EQ(w->Editor.Sg5.Cell(7, 2), "NNN00");
}

TEST(TCProg, JudgePickerToggleAndRowCommands) {
    Rig rig;
    auto w = rig.window();
    w->Editor.Sg5.SetCell(1, 1, "2");
    select(*w, 5, 1, 1);
    onModal<TCProgJ>([](TCProgJ* d) {
        EXPECT_TRUE(d->Item(2)->isChecked());
        d->Item(4)->setChecked(true);
        d->reject();
    });
    w->EnterCell(5);
    EXPECT_EQ(w->Editor.Sg5.Cell(1, 1), "2");
    w->Editor.Sg5.SetCell(1, 1, "abc");
    onModal<TCProgJ>([](TCProgJ* d) {
        EXPECT_TRUE(d->Item(0)->isChecked());
        d->Item(4)->setChecked(true);
        d->BitBtnClick();
    });
    w->EnterCell(5);
    EXPECT_EQ(w->Editor.Sg5.Cell(1, 1), "4");
    // A value outside 0 to 4 selects nothing and OK keeps it.
    w->Editor.Sg5.SetCell(1, 1, "7");
    onModal<TCProgJ>([](TCProgJ* d) {
        EXPECT_EQ(d->SelectedIndex(), -1);
        d->BitBtnClick();
    });
    w->EnterCell(5);
    EXPECT_EQ(w->Editor.Sg5.Cell(1, 1), "7");

    select(*w, 5, 3, 4);
    w->EnterCell(5);
    EXPECT_EQ(w->Editor.Sg5.Cell(3, 4), "1");
    w->EnterCell(5);
    EXPECT_EQ(w->Editor.Sg5.Cell(3, 4), "0");

    // Row commands wait until the step grid was entered.
    EXPECT_FALSE(w->ButtonByTag(10)->isEnabled());
    w->Grid(5)->setFocus();
    QApplication::processEvents();
    w->Grid(5)->Entered();
    EXPECT_TRUE(w->ButtonByTag(10)->isEnabled());
    for (int r = 1; r <= 32; ++r) w->Editor.Sg5.SetCell(2, r, std::to_string(r));
    select(*w, 5, 2, 32);
    w->ButtonByTag(12)->click();  // Copy on the last row: nothing
    EXPECT_EQ(w->Editor.Sg5.Cell(2, 32), "32");
    w->ButtonByTag(10)->click();  // Insert on the last row empties it only
    EXPECT_EQ(w->Editor.Sg5.Cell(2, 32), "");
    EXPECT_EQ(w->Editor.Sg5.Cell(2, 31), "31");
}

TEST(TCProg, PadRangesAndToolChecks) {
    Rig rig;
    auto w = rig.window();
    QString range, title;
    for (int col : {5, 12}) {
        select(*w, 5, col, 1);
        answerPad(&range, &title, "9\n");
        w->EnterCell(5);
        EXPECT_TRUE(range.startsWith("0 to 15")) << range.toStdString();
        EXPECT_EQ(w->Editor.Sg5.Cell(col, 1), "9");
    }
    // No tool limit and no tool type: warning 28, cell unchanged.
    w->Editor.Sg5.SetCell(6, 1, "1.00");
    select(*w, 5, 6, 1);
    w->EnterCell(5);
    EXPECT_TRUE(rig.messages.shown(28));
    EXPECT_EQ(w->Editor.Sg5.Cell(6, 1), "1.00");
    rig.messages.boxes.clear();
    select(*w, 5, 2, 1);
    w->EnterCell(5);
    EXPECT_TRUE(rig.messages.shown(28));
    // A tool type that the tool tables lack: no limit is known, which is said (with the tool
    // type) instead of a pad of 0.00 to 0.00 that refuses every value; the cells stay.
    for (int col : {6, 2}) {
        rig.messages.boxes.clear();
        w->Editor.Tty = "Unknown";
        select(*w, 5, col, 1);
        w->EnterCell(5);
        EXPECT_FALSE(rig.messages.shown(28));
        ASSERT_TRUE(rig.messages.shown(228)) << col;
        EXPECT_EQ(w->Editor.Sg5.Cell(6, 1), "1.00");
        EXPECT_EQ(AKeyN, nullptr);
    }
    for (const auto& b : rig.messages.boxes) {
        if (b.number == 228) {
            EXPECT_TRUE(b.text.contains("Tool type: Unknown"));
        }
    }
    // Limits reach 1.05 T in Sg1 and Sg2.
    w->Editor.MaxTorque = 20;
    select(*w, 2, 3, 1);
    answerPad(&range, &title, nullptr);
    w->EnterCell(2);
    EXPECT_TRUE(range.startsWith("-21.00 to 21.00")) << range.toStdString();
    EXPECT_EQ(title, "Torque2");
    // The threshold pad.
    answerPad(&range, &title, "0.53\n");
    w->EditClick();
    EXPECT_EQ(title, "Threshhold");
    EXPECT_EQ(w->Editor.Thr, "0.53");
}

TEST(TCProg, SettingsPerComponentNameClearAndSpindleChooser) {
    Rig rig;
    {
        IniFile ini(home::file("Forms.zin"));
        ini.writeBool("CProg_1", "NumberSaveFlg", true);
        ini.writeInteger("CProg_1", "SpindleIndex", 4);
        ini.writeInteger("CProg_1", "ProgramIndex", 99);  // no such item: nothing selected
        ini.writeInteger("CProg", "SpindleIndex", 6);     // not restored without the switch
    }
    auto a = rig.window("CProg");
    auto b = rig.window("CProg_1");
    EXPECT_EQ(a->Editor.Spindle, -1);
    EXPECT_EQ(b->Editor.Spindle, 4);
    EXPECT_EQ(b->Editor.Program, -1);
    EXPECT_EQ(a->FileFolder.toStdString(), (home::dir() / "Program").string());
    b->findChild<QComboBox*>("Pr")->setCurrentIndex(2);
    b->FileFolder = "/x";
    b->close();
    a->close();
    IniFile ini(home::file("Forms.zin"));
    EXPECT_EQ(ini.readInteger("CProg_1", "ProgramIndex", -5), 2);
    EXPECT_EQ(ini.readString("CProg_1", "FileOpenFolder", ""), "/x");
    EXPECT_TRUE(ini.readBool("CProg_1", "NumberSaveFlg", false));
    EXPECT_EQ(ini.readInteger("CProg", "ProgramIndex", -5), -1);
    EXPECT_FALSE(ini.readBool("CProg", "NumberSaveFlg", true));

    // Transmit only at "All operations".
    auto c = rig.window("CProg_2");
    EXPECT_TRUE(c->ButtonByTag(2)->isHidden());
    rig.db->UserLevel = 1;
    auto d = rig.window("CProg_3");
    EXPECT_FALSE(d->ButtonByTag(2)->isHidden());
    EXPECT_TRUE(d->ButtonByTag(2)->isEnabled());

    // "Select" opens the chooser over the 32 transmit flags.
    QComboBox* sp = d->findChild<QComboBox*>("Sp");
    EXPECT_FALSE(d->ButtonByTag(3)->isEnabled());  // "Receive/Del" waits for a spindle
    sp->setCurrentIndex(3);
    d->ComboBoxChange(sp);
    EXPECT_TRUE(d->ButtonByTag(3)->isEnabled());
    onModal<TASele>([](TASele* s) {
        s->Button(5)->setChecked(true);
        s->AcceptSelection();
    });
    sp->setCurrentIndex(0);
    d->ComboBoxChange(sp);
    EXPECT_FALSE(d->ButtonByTag(3)->isEnabled());
    EXPECT_EQ(d->TransmitFlags[4], 1);
    EXPECT_EQ(d->TransmitFlags[3], 0);

    // Clear asks question 1; No keeps everything.
    d->Editor.Tty = "T";
    d->Editor.Sg5.SetCell(2, 3, "100");
    rig.messages.setAnswer(TMsge::IDNO);
    d->BitBtnClick(5);
    EXPECT_TRUE(rig.messages.shown(1));
    EXPECT_EQ(d->Editor.Sg5.Cell(2, 3), "100");
    rig.messages.setAnswer(TMsge::IDYES);
    d->BitBtnClick(5);
    EXPECT_EQ(d->Editor.Sg5.Cell(2, 3), "");
    EXPECT_EQ(d->Editor.Tty, "");
    EXPECT_EQ(d->Editor.Thr, "0.00");
    EXPECT_EQ(d->findChild<QLabel*>("Tty")->text(), "");
}

TEST(TCProg, OpenSaveAndBackupView) {
    Rig rig;
    auto w = rig.window();
    w->Editor.Tty = "../x";
    w->Editor.Sg5.SetCell(2, 1, "120");
    w->Refresh();
    QString savedIn;
    TCProg::SaveFileHook = [&](QWidget*, const QString& folder, const QString& name) {
        savedIn = folder;
        EXPECT_EQ(name, "Program-_");
        return folder + "/" + name;
    };
    w->BitBtnClick(1);
    TCProg::SaveFileHook = nullptr;
    EXPECT_EQ(fs::path(savedIn.toStdString()).parent_path(), home::dir() / "Program");
    const fs::path saved = fs::path(savedIn.toStdString()) / "Program-_.zpg";
    ASSERT_TRUE(fs::exists(saved));

    auto r = rig.window("CProg_1");
    TCProg::OpenFileHook = [&](QWidget*, const QString&) {
        return QString::fromStdString(saved.string());
    };
    r->BitBtnClick(0);
    EXPECT_EQ(r->Editor.Sg5.Cell(2, 1), "120");
    EXPECT_EQ(r->FileFolder.toStdString(), saved.parent_path().string());
    std::ofstream(rig.home.file("bad.zpg")) << "Foo\r\n";
    TCProg::OpenFileHook = [&](QWidget*, const QString&) {
        return QString::fromStdString(rig.home.file("bad.zpg").string());
    };
    r->BitBtnClick(0);
    TCProg::OpenFileHook = nullptr;
    EXPECT_TRUE(rig.messages.shown(9));

    ProgramImage image;
    std::strcpy(image.toolType, "BK");
    image.steps[0].speed = 50;
    uint16_t code[2] = {0, 0};
    ConvertConditionCode("HEN00", code, 1);
    image.steps[0].torqueCondition.letters = code[1];
    TCProg view(nullptr, 7, image);
    view.setObjectName("CProg_9");
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.windowTitle(), "Backup view");
    EXPECT_EQ(view.property("Tag").toInt(), 1000);
    EXPECT_FALSE(view.ButtonByTag(14)->isEnabled());
    EXPECT_EQ(view.Editor.Program, 7);
    EXPECT_EQ(view.Editor.Tty, "BK");
    EXPECT_EQ(view.Editor.Sg5.Cell(2, 1), "50");
}

TEST(TCProg, LinkedScrollingAndPicture) {
    Rig rig;
    ProgramImage image;
    std::strcpy(image.toolType, "DT50");
    image.maxTorque = 50;
    image.maxSpeed = 1200;
    float* l = image.limits[0].values;
    l[3] = 30, l[4] = 32.5f, l[5] = 28;
    l[9] = 720, l[10] = 800, l[11] = 600;
    image.limits[1].values[4] = 31, image.limits[1].values[5] = 29;
    const char* codes[4] = {"NCN00", "HCN00", "HEN00", "NAN02"};
    for (int s = 0; s < 4; ++s) {
        ProgramStep& st = image.steps[s];
        st.judge = int16_t(s == 2 ? 4 : 0);
        st.speed = float(100 + 100 * s);
        st.filter = int16_t(s & 1);
        st.torque = float(5 * (s + 1));
        uint16_t code[2] = {0, 0};
        ConvertConditionCode(codes[s], code, 1);
        st.torqueCondition = ConditionCode{int16_t(code[0]), code[1]};
        st.angle = 90;
        st.angleCondition = ConditionCode{0, 0x0200};
    }
    auto w = rig.window();
    w->resize(726, 476);
    w->ExchangeValues(image, 0);
    QApplication::processEvents();
    const fs::path build = fs::path(OSTELIN_BUILD_DIR);
    EXPECT_TRUE(
        w->grab().save(QString::fromStdString((build / "program-editor-left.png").string())));
    EXPECT_EQ(w->Grid(3)->Grid()->Cell(1, 0), "Judge 2");
    EXPECT_EQ(w->Grid(4)->Grid()->Cell(10, 0), "TR(Standard)");
    EXPECT_EQ(w->Grid(1)->Grid()->Cell(7, 0), "I.Torque");
    TStringGridView* sg5 = w->Grid(5);
    sg5->SetLeftCol(3);  // any move to the right lands on column 7
    EXPECT_EQ(sg5->LeftCol(), 7);
    EXPECT_EQ(w->Grid(4)->LeftCol(), 4);
    EXPECT_EQ(w->Grid(4)->ColWidth(4), 48);
    EXPECT_TRUE(
        w->grab().save(QString::fromStdString((build / "program-editor-right.png").string())));
    sg5->SetTopRow(5);  // a vertical scroll goes back to column 1
    EXPECT_EQ(sg5->LeftCol(), 1);
    EXPECT_EQ(w->Grid(4)->LeftCol(), 0);
    EXPECT_EQ(w->Grid(4)->ColWidth(4), 97);
    TStringGridView* sg2 = w->Grid(2);
    sg2->SetLeftCol(1);  // judges scroll whole
    EXPECT_EQ(sg2->LeftCol(), 3);
    EXPECT_EQ(w->Grid(3)->LeftCol(), 1);
    sg2->SetLeftCol(2);
    EXPECT_EQ(sg2->LeftCol(), 0);
    EXPECT_EQ(w->Grid(3)->LeftCol(), 0);
}

TEST(TCProg, CheckShowsWarningsInOrderAndMarksTheRow) {
    Rig rig;
    auto w = rig.window();
    w->Editor.MaxTorque = 20;
    w->Editor.Sg5.SetCell(1, 1, "4");       // Final without an end: warning 95
    w->Editor.Sg5.SetCell(11, 3, "HAN00");  // branch to step 0: refused with 89
    EXPECT_EQ(w->CheckProgram(), 2);
    ASSERT_EQ(rig.messages.boxes.size(), 2);
    EXPECT_EQ(rig.messages.boxes[0].number, 95);
    EXPECT_EQ(rig.messages.boxes[1].number, 89);
    EXPECT_EQ(w->Grid(5)->Row(), 3);
}

TEST(TCProg, MouseKeysAndToolTablePick) {
    Rig rig;
    auto w = rig.window();
    w->resize(726, 476);
    QApplication::processEvents();
    TStringGridView* sg5 = w->Grid(5);
    auto click = [](TStringGridView* g, int col, int row, Qt::MouseButton button) {
        const QPoint at = g->CellRect(col, row).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, g->viewport()->mapToGlobal(at), button,
                          button, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, g->viewport()->mapToGlobal(at), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &press);
        QApplication::sendEvent(g->viewport(), &release);
    };
    click(sg5, 3, 2, Qt::LeftButton);  // the acc toggle of step 2
    EXPECT_EQ(w->Editor.Sg5.Cell(3, 2), "1");
    click(sg5, 3, 2, Qt::RightButton);  // ignored
    EXPECT_EQ(w->Editor.Sg5.Cell(3, 2), "1");
    click(sg5, 0, 5, Qt::LeftButton);  // the step number column picks the row only
    EXPECT_EQ(sg5->Row(), 5);
    EXPECT_EQ(sg5->Col(), 3);
    EXPECT_EQ(w->Editor.Sg5.Cell(3, 5), "");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(sg5, &enter);
    EXPECT_EQ(w->Editor.Sg5.Cell(3, 5), "1");
    // Any character in the limit grid opens the pad for the current cell.
    w->Grid(1)->SetCurrent(2, 1);
    QString range;
    answerPad(&range, nullptr, "12.5\n");
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QApplication::sendEvent(w->Grid(1), &five);
    EXPECT_EQ(w->Editor.Sg1.Cell(2, 1), "12.5");
    EXPECT_TRUE(range.startsWith("-30000.0 to 30000.0")) << range.toStdString();

    // "...": the chosen table's tool type is looked up again by its name.
    const fs::path folder = TDBase::ToolTableFolder();
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "M.txt") << "enc_base_reso       , 2048\r\n";
    std::ofstream(folder / "sub" / "DT50.tlst")
        << "Tool_type_name      , DT50\r\nTrqInpMax           , 50.0\r\n"
           "SpdInpMax           , 1200\r\nMotor_type_file     , M.txt\r\n";
    TDBase::ToolTableChooser = [](const fs::path& f, fs::path& chosen) {
        chosen = f / "sub" / "DT50.tlst";
        return true;
    };
    w->BitBtnClick(7);
    TDBase::ToolTableChooser = nullptr;
    EXPECT_EQ(w->Editor.Tty, "DT50");
    EXPECT_FLOAT_EQ(w->Editor.MaxTorque, 50);
    EXPECT_EQ(w->Editor.MaxSpeed, 1200);
    EXPECT_EQ(w->findChild<QLabel*>("Tty")->text(), "DT50");
}
