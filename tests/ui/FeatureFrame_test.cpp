// The common frame of the tool and maintenance windows, on a small test window inside an MDI
// area: first opening, position kept while minimised, spindle index past the list, the
// transmit routine's question, report and history line, the number pad on Enter, the menu's
// second click and a close put off while busy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <fstream>
#include <memory>
#include <vector>

#include "UiTestSupport.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFeatureFrame.h"
#include "support/TempHome.h"

namespace {

// Wires a spindle list, a restricted button and a number edit to one TFeatureFrame. The name
// "CTest" given to the frame is also the section of Forms.zin that the tests read and write.
class TestWindow : public QWidget {
public:
    explicit TestWindow(QWidget* owner) : QWidget(owner), frame(this, "CTest") {
        setObjectName("CTest");
        setWindowTitle("Test window");
        auto* lay = new QVBoxLayout(this);
        Sp = new QComboBox(this);
        Transmit = new QPushButton("Transmit", this);
        Acc = new QLineEdit(this);
        Acc->setProperty("Tag", 0);
        lay->addWidget(Sp);
        lay->addWidget(Transmit);
        lay->addWidget(Acc);
        TFeatureFrame::FillSpindles(Sp);
        frame.SetSpindleCombo(Sp);
        frame.SetRestrictedButtons({Transmit});
        // Static, so the array outlives the constructor and the pointer handed to the frame stays
        // valid. An entry in Acc may run from 100 to 5000.
        static const FKEYRANGE ranges[] = {TAKeyN::Range(100, 5000, 0, "Acceleration time", "ms")};
        frame.SetRanges(ranges, 1);
        frame.AddNumberEdit(Acc);
        // Counts just the calls with mode 0; a call with another mode adds 0. The second-show test
        // relies on this to see whether settings were loaded again.
        frame.OwnSettings = [this](IniFile&, int mode) { loads += mode == 0; };
    }
    TFeatureFrame frame;
    QComboBox* Sp;
    QPushButton* Transmit;
    QLineEdit* Acc;
    int loads = 0;
};

// A history file that does not exist yet gives 0, because the stream fails to open and the loop
// never starts. Empty lines are not counted.
int historyLines() {
    TDBase::FlushOperationHistory();  // the lines handed in are on the disk
    std::ifstream f(home::file("OperationHistory.txt"));
    int n = 0;
    for (std::string line; std::getline(f, line);) n += !line.empty();
    return n;
}

// The member order matters: the temporary home is made before TDBase and removed after it. The
// destructor clears the two global pointers first, while the objects they point to still exist.
struct FrameRig {
    TempHome home;
    std::unique_ptr<TDBase> base = std::make_unique<TDBase>();
    TMsge msge{home.file("none.zls")};
    MessageRecorder boxes;
    QMdiArea area;
    FrameRig() {
        DBase = base.get();
        Msge = &msge;
        area.resize(900, 700);
        area.show();
    }
    ~FrameRig() {
        Msge = nullptr;
        DBase = nullptr;
    }
    // Both the window and its MDI frame delete themselves on close, so the returned pointer
    // dangles once a close has been processed. Take a fresh one from open() after that.
    TestWindow* open() {
        auto* w = new TestWindow(nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        QApplication::processEvents();
        return w;
    }
    // The MDI frame carries the position and the minimised state, so moves and closes go to it and
    // not to the inner widget.
    static QWidget* frameOf(QWidget* w) { return w->parentWidget(); }
};

}  // namespace

TEST(FeatureFrame, FirstOpenAtOriginWithFirstSpindleAndPositionKeptWhileMinimised) {
    FrameRig rig;
    TestWindow* w = rig.open();
    EXPECT_EQ(FrameRig::frameOf(w)->pos(), QPoint(0, 0));
    EXPECT_EQ(w->Sp->currentText(), "01");
    EXPECT_FALSE(w->Transmit->isVisible());  // "Monitor only" level hides Transmit

    FrameRig::frameOf(w)->move(40, 30);
    // The list starts at "01", so index 4 is spindle "05", which the second opening must show.
    w->Sp->setCurrentIndex(4);
    FrameRig::frameOf(w)->close();
    QApplication::processEvents();
    IniFile ini(home::file("Forms.zin"));
    EXPECT_EQ(ini.readInteger("CTest", "FormLeft", -1), 40);
    EXPECT_EQ(ini.readInteger("CTest", "SpindleIndex", -1), 4);

    DBase->UserLevel = 1;
    w = rig.open();
    EXPECT_EQ(FrameRig::frameOf(w)->pos(), QPoint(40, 30));
    EXPECT_EQ(w->Sp->currentText(), "05");
    EXPECT_TRUE(w->Transmit->isVisible());
    // This move is made in the normal state but is not stored: the position is written at the
    // close, and that close comes while minimised. The file therefore keeps 40 and 30.
    FrameRig::frameOf(w)->move(70, 90);
    FrameRig::frameOf(w)->showMinimized();
    QApplication::processEvents();
    FrameRig::frameOf(w)->close();
    QApplication::processEvents();
    ini.reload();  // the minimised close wrote no position: the last normal one stays
    EXPECT_EQ(ini.readInteger("CTest", "FormLeft", -1), 40);
    EXPECT_EQ(ini.readInteger("CTest", "FormTop", -1), 30);
}

TEST(FeatureFrame, SpindleIndexPastTheListSelectsNothing) {
    FrameRig rig;
    // Written before the window opens, since the stored index is applied during the opening.
    IniFile(home::file("Forms.zin")).writeInteger("CTest", "SpindleIndex", 40);
    TestWindow* w = rig.open();
    EXPECT_EQ(w->Sp->currentIndex(), -1);
    EXPECT_EQ(TFeatureFrame::SpindleNumber(w->Sp), 0);
}

TEST(FeatureFrame, TransmitAskedNoSendsNothingAndAFailureStillLogs) {
    FrameRig rig;
    TestWindow* w = rig.open();
    int calls = 0;
    rig.boxes.setAnswer(TMsge::IDNO);
    // The comma expression counts the call and then gives the send result, so calls shows whether
    // the routine was run at all.
    EXPECT_FALSE(w->frame.Transmit(3, [&] { return ++calls, true; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(historyLines(), 0);
    ASSERT_EQ(rig.boxes.boxes.size(), 1);
    EXPECT_EQ(rig.boxes.boxes[0].number, 2);

    rig.boxes.boxes.clear();
    rig.boxes.setAnswer(TMsge::IDYES);
    // True here means that the question was answered with Yes and the routine ran, not that it
    // succeeded: the routine itself returns false.
    EXPECT_TRUE(w->frame.Transmit(3, [&] { return ++calls, false; }));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(rig.boxes.boxes.size(), 2);
    EXPECT_EQ(rig.boxes.boxes[1].number, 6);
    EXPECT_EQ(historyLines(), 1);
    std::vector<std::string> lines;
    ASSERT_TRUE(TDBase::ReadOperationHistory(lines));
    EXPECT_NE(lines.back().find("\"Test window\",\"03\""), std::string::npos) << lines.back();
}

TEST(FeatureFrame, EnterOpensTheNumberPadAndCancelKeepsTheText) {
    FrameRig rig;
    TestWindow* w = rig.open();
    w->Acc->setText("300");
    typeOnPad({'2', '5', '0', 13});
    // sendEvent takes no ownership, so one event on the stack serves both Enter presses. It also
    // returns only after the edit has handled the key, so the text can be checked at once.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->Acc, &enter);
    EXPECT_EQ(w->Acc->text(), "250");
    typeOnPad({'7', 27, 27});  // the first Esc restores the text, the second cancels
    QApplication::sendEvent(w->Acc, &enter);
    EXPECT_EQ(w->Acc->text(), "250");
}

TEST(FeatureFrame, SecondShowKeepsSettingsAndBusyPutsOffTheClose) {
    FrameRig rig;
    TestWindow* w = rig.open();
    EXPECT_EQ(w->loads, 1);
    w->Sp->setCurrentIndex(7);
    FrameRig::frameOf(w)->showNormal();
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->loads, 1);
    EXPECT_EQ(w->Sp->currentIndex(), 7);

    // The QPointer turns null when the window is deleted, which lets the test look for the
    // deletion without touching a dead object.
    QPointer<TestWindow> alive(w);
    w->frame.BeginBusy();
    FrameRig::frameOf(w)->close();
    QApplication::processEvents();
    ASSERT_TRUE(alive);
    EXPECT_TRUE(w->frame.ClosePending());
    w->frame.EndBusy();
    QApplication::processEvents();
    EXPECT_FALSE(alive);
}
