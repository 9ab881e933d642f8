// Sends of values the unit's words cannot hold: the tool window's transmit, the older-family
// proofreading transmit, the torque-adjust send and the amplifier presets each refuse before
// anything is written, with a message that names the field and its range, and no success.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "SimMainRig.h"
#include "maintenance/ui/TCMainC2.h"
#include "shell/ui/TFormPosition.h"
#include "sim/SimTool.h"
#include "tools/ui/TCTool.h"
#include "tools/ui/TCToolI.h"
#include "tools/ui/TCToolIEdit.h"

namespace {

struct SendRig : SimMainRig {
    SendRig() : SimMainRig(1) {
        start(0);
        DBase->UserLevel = 1;
        SimStoreToolRecord(*sim->unit(1), SimDemoToolRecord(0));
        sim->unit(1)->write32('R', 200, 5000);
        sim->unit(1)->write32('R', 250, 5200);
    }
    SimUnit& unit() { return *sim->unit(1); }
};

void setEdit(QWidget* w, const char* name, const QString& text) {
    auto* e = w->findChild<QLineEdit*>(name);
    ASSERT_NE(e, nullptr) << name;
    e->setText(text);
}

// The tool window (Setting > Tool) holding the demo record as change leaves it, transmitted to
// unit 1.
QPointer<QWidget> toolWindowSend(SendRig& rig, const std::function<void(ToolRecord&)>& change) {
    auto* tool = new TCTool(rig.main.get());
    CTool = tool;
    rig.main->AddChild(tool)->show();
    settle();
    tool->Record() = SimDemoToolRecord(0);
    change(tool->Record());
    tool->ExchangeValues(tool->Record(), 0);
    tool->findChild<QComboBox*>("Sp")->setCurrentIndex(1);
    rig.unit().resetCounters();
    rig.messages.boxes.clear();
    tool->BitBtnClick(2);
    return TFormPosition::Frame(tool);
}

// The amplifier presets with text typed in one of their fields, sent.
QPointer<QWidget> presetSend(SendRig& rig, const char* kind, int k, int j, const QString& text) {
    auto* w = new TCMainC2(0, rig.main.get());
    w->show();
    settle();
    w->Edit(kind, k, j)->setText(text);
    rig.unit().resetCounters();
    rig.messages.boxes.clear();
    w->BitBtnClick(0);
    return w;
}

struct Case {
    const char* what;
    // Opens the window, puts the value in and presses its send; returns what to close.
    std::function<QPointer<QWidget>(SendRig&)> send;
    int message;
    const char* field;  // named in the message's text
    const char* range;
};

const Case kCases[] = {
    {"tool window, full scale 3e8 N.m",
     [](SendRig& rig) { return toolWindowSend(rig, [](ToolRecord& r) { r.Full_scale = 3e8f; }); },
     242, "Full_scale", "-21474836.48 to 21474836.47"},
    {"tool window, a 16.16 motor value of 40000",
     [](SendRig& rig) {
         return toolWindowSend(rig, [](ToolRecord& r) { r.max_spd_Q16 = 40000.0f; });
     },
     242, "max_spd", "-32768.00 to 32767.99"},
    {"older-family proofreading, full scale 3e8 with writing permitted",
     [](SendRig& rig) -> QPointer<QWidget> {
         auto* w = new TCToolI(1, rig.main.get(), 0);
         w->show();
         waitFor([&] { return rig.messages.shown(8); }, 3000);
         setEdit(w, "Fsc", "300000000,00");  // typed with a comma: still the huge number
         setEdit(w, "Fso", "2.50");
         setEdit(w, "Cvo", "2.10");
         setEdit(w, "Zer", "3");
         setEdit(w, "Cal", "5");
         setEdit(w, "Ove", "100.0");
         w->findChild<QCheckBox*>("Pw")->setChecked(true);
         rig.unit().resetCounters();
         rig.messages.boxes.clear();
         w->BitBtnClick(2);
         return w;
     },
     242, "Fsc", "-21474836.48 to 21474836.47"},
    {"torque-adjust send, a row of 3e38",
     [](SendRig& rig) -> QPointer<QWidget> {
         auto* w = new TCToolIEdit(1, rig.main.get(), 0);
         w->show();
         settle();
         auto* grid = w->findChild<QTableWidget*>("StringGrid");
         const char* zev[4] = {"10.00", "20.00", "30.00", "3e38"};
         for (int r = 0; r < 4; ++r) {
             grid->item(r, 1)->setText("Yes");
             grid->item(r, 2)->setText(zev[r]);
             grid->item(r, 3)->setText(zev[r]);
         }
         rig.unit().resetCounters();
         rig.messages.boxes.clear();
         w->BitBtnClick(4);
         return w;
     },
     242, "No 4 ZEV Torque", "-21474836.48 to 21474836.47"},
    {"amplifier preset, a range of 40000",
     [](SendRig& rig) { return presetSend(rig, "Ran", 3, 2, "40000,00"); }, 261, "Ran32",
     "-32768.00 to 32767.99"},
    {"amplifier preset, a gain of 300",
     [](SendRig& rig) { return presetSend(rig, "Gai", 1, 1, "300"); }, 261, "Gai11", "0 to 255"},
};

}  // namespace

TEST(OutOfRangeSends, RefusedBeforeAnythingIsWrittenNamingTheField) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SendRig rig;
        QPointer<QWidget> w = c.send(rig);
        settle();
        EXPECT_EQ(rig.unit().counters().writes, 0u);
        ASSERT_EQ(rig.messages.boxes.size(), 1);  // the refusal only: no question, no success
        const TMsge::Box& box = rig.messages.boxes.front();
        EXPECT_EQ(box.number, c.message);
        EXPECT_TRUE(box.text.contains(QString(c.field) + ": " + c.range)) << box.text.toStdString();
        if (w) w->close();
        settle();
        delete w.data();
    }
}

// The same windows with values that fit still send (the check refuses only what does not fit).
TEST(OutOfRangeSends, ValuesAtTheEdgeOfTheirWordsAreSent) {
    SendRig rig;
    auto* w = new TCToolI(1, rig.main.get(), 0);
    w->show();
    ASSERT_TRUE(waitFor([&] { return rig.messages.shown(8); }, 3000));
    setEdit(w, "Fsc", "21474836,47");
    setEdit(w, "Fso", "2.50");
    setEdit(w, "Cvo", "2.10");
    // Ove takes typed input (the other fields only the pad).
    auto* ove = w->findChild<QLineEdit*>("Ove");
    ASSERT_NE(ove, nullptr);
    EXPECT_FALSE(ove->isReadOnly());
    EXPECT_TRUE(w->findChild<QLineEdit*>("Fsc")->isReadOnly());
    ove->clear();
    ove->setFocus();
    QTest::keyClicks(ove, "100,5");
    EXPECT_EQ(ove->text(), "100,5");
    w->findChild<QCheckBox*>("Pw")->setChecked(true);
    rig.messages.boxes.clear();
    w->BitBtnClick(2);
    EXPECT_TRUE(rig.messages.shown(138));
    // 21474836.47 held as a float is 21474836: x 100 is the largest the words take from a float.
    EXPECT_EQ(int32_t(rig.unit().read32('R', 200)), 2147483600);
    EXPECT_EQ(rig.unit().read('R', 210), 1005);
    w->close();
    settle();
    delete w;
}

// Presets a silent unit did not take: one warning that counts them, no "completed".
TEST(OutOfRangeSends, PresetsASilentUnitDidNotTakeAreCounted) {
    SendRig rig;
    auto* w = new TCMainC2(0, rig.main.get());
    w->show();
    settle();
    SimFaults f;
    f.drop.percent = 100;
    rig.unit().setFaults(f);
    rig.messages.boxes.clear();
    w->BitBtnClick(0);
    settle();
    EXPECT_FALSE(rig.messages.shown(8));
    EXPECT_FALSE(rig.messages.shown(24));
    ASSERT_TRUE(rig.messages.shown(262));
    EXPECT_TRUE(rig.messages.boxes.back().text.contains("0 / 4"))
        << rig.messages.boxes.back().text.toStdString();
    delete w;
}
