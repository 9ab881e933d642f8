// Roads a new user walks in the demo, on the main window over simulated units that hold the
// demo's tools and a home with the demo's tool tables, with the windows registered as the
// program registers them. Pictures of each step are left in the build folder.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <filesystem>

#include "SimMainRig.h"
#include "programs/ui/TCAuto.h"
#include "programs/ui/TCAutoP.h"
#include "programs/ui/TCProg.h"
#include "programs/ui/TCProgR.h"
#include "shell/app/TDemo.h"
#include "shell/app/WindowRegistration.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "sim/SimTool.h"

namespace {

namespace fs = std::filesystem;

struct DemoRig : SimMainRig {
    explicit DemoRig(int units) : SimMainRig(units, std::vector<int>(size_t(units), 0)) {
        for (int u = 1; u <= units; ++u)
            SimStoreToolRecord(*sim->unit(u), SimDemoToolRecord((u - 1) % TDemo::ToolKinds, u));
        TDemo::WriteExampleToolTable();
        RegisterProgramWindows();
        start(0);
        DBase->UserLevel = 1;  // "All operations": Transmit is offered
    }
    ~DemoRig() { TFileDialog::Hook = nullptr; }
    // A picture of the main window with its windows, into build/demo-roads.
    void shot(const char* name) {
        settle();
        const fs::path dir = fs::path(OSTELIN_BUILD_DIR) / "demo-roads";
        fs::create_directories(dir);
        EXPECT_TRUE(main->grab().save(QString::fromStdString((dir / name).string())));
    }
};

QMdiSubWindow* frameOf(QWidget* w) {
    return qobject_cast<QMdiSubWindow*>(w->parentWidget());
}

}  // namespace

TEST(DemoRoads, EasyProgToSheetToTransmitAndCheck) {
    DemoRig rig(3);
    rig.main->resize(1280, 900);
    const std::string tool = TDemo::ToolTypeOfKind(0);  // the tool of unit 1
    rig.main->ActionByTag(3030)->trigger();
    settle();
    ASSERT_NE(CAuto, nullptr);
    TCAuto* wizard = CAuto;
    QMdiSubWindow* frame = frameOf(wizard);
    ASSERT_NE(frame, nullptr);
    // The wizard opens with its first page whole, not as a bare title bar.
    EXPECT_GE(wizard->width(), 300) << wizard->width();
    EXPECT_GE(wizard->height(), 150) << wizard->height();
    EXPECT_GT(frame->height(), wizard->height());
    rig.shot("easyprog-1-course.png");

    // Leave course; screw M8 normal; the tool picked from the demo's tables.
    wizard->BitBtnClick(11);
    auto* size = wizard->findChild<QComboBox*>("Scre_Siz");
    size->setCurrentIndex(size->findText("M8"));
    wizard->findChild<QComboBox*>("Scre_Mat")->setCurrentIndex(0);
    TDBase::ToolTableChooser = [tool](const fs::path& folder, fs::path& chosen) {
        chosen = folder / (tool + ".tlst");
        return true;
    };
    wizard->BitBtnClick(25);
    TDBase::ToolTableChooser = nullptr;
    EXPECT_EQ(wizard->findChild<QLabel*>("Tool_Tty")->text().toStdString(), tool);
    wizard->findChild<QComboBox*>("Scre_Mat")->setCurrentIndex(1);
    settle();
    EXPECT_GE(frame->height(), 300);  // page 2 is taller: the frame follows
    rig.shot("easyprog-2-screw-and-tool.png");
    ASSERT_TRUE(wizard->ButtonByTag(23)->isEnabled());
    wizard->BitBtnClick(23);
    wizard->BitBtnClick(32);
    wizard->findChild<QLineEdit*>("Leav_TarTrq")->setText("20.00");
    wizard->findChild<QLineEdit*>("Leav_UppTrq")->setText("21.00");
    wizard->findChild<QLineEdit*>("Leav_LowTrq")->setText("19.00");
    wizard->BitBtnClick(42);
    ASSERT_EQ(wizard->PageIndex(), 6);
    rig.shot("easyprog-3-confirmation.png");

    // Next: the program sheet, whole, with the tool's limits.
    wizard->BitBtnClick(74);
    settle();
    TCAutoP* sheet = CAutoP;
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(frameOf(sheet), nullptr);
    EXPECT_GE(sheet->height(), 300);
    EXPECT_EQ(sheet->Sheet.Editor.Tty, tool);
    EXPECT_FLOAT_EQ(float(sheet->Sheet.Editor.MaxTorque), 50.0f);
    rig.shot("easyprog-4-sheet.png");

    // Transmit to unit 1, which holds the sheet's tool: taken, no tool-type refusal.
    sheet->Combo("Sp")->setCurrentIndex(1);
    sheet->Combo("Pr")->setCurrentIndex(9);
    rig.messages.boxes.clear();
    sheet->BitBtnClick(2);
    const int program = sheet->Sheet.ProgramNumber();
    ASSERT_EQ(sheet->Sheet.SpindleNumber(), 1);
    ASSERT_GE(program, 1);
    EXPECT_FALSE(rig.messages.shown(105));
    EXPECT_FALSE(rig.messages.shown(38));
    EXPECT_TRUE(rig.messages.shown(8));
    rig.shot("easyprog-5-transmitted.png");

    // Saved as a program file, opened in a program window: the tool's limits come with it, and
    // Check against the unit finds the program the same.
    const QString file = QString::fromStdString((rig.home.path() / "sheet.zpg").string());
    TCAutoP::SaveFileHook = [file](QWidget*, const QString&, const QString&) { return file; };
    sheet->BitBtnClick(1);
    TCAutoP::SaveFileHook = nullptr;
    ASSERT_TRUE(fs::exists(file.toStdString()));
    auto* editor = new TCProg(rig.main.get());
    rig.main->AddChild(editor)->show();
    settle();
    TCProg::OpenFileHook = [file](QWidget*, const QString&) { return file; };
    editor->BitBtnClick(0);
    TCProg::OpenFileHook = nullptr;
    EXPECT_EQ(editor->Editor.Tty, tool);
    EXPECT_FLOAT_EQ(float(editor->Editor.MaxTorque), 50.0f);
    EXPECT_EQ(editor->Editor.MaxSpeed, 1500);
    auto* sp = editor->findChild<QComboBox*>("Sp");
    sp->setCurrentIndex(1);
    editor->ComboBoxChange(sp);
    rig.messages.boxes.clear();
    const QString number = QString::asprintf("%02d", program);
    QTimer* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, number] {
        if (!CProgR || !CProgR->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        for (int i = 0; i < CProgR->List()->topLevelItemCount(); ++i)
            if (CProgR->List()->topLevelItem(i)->text(0) == number) {
                CProgR->List()->setCurrentItem(CProgR->List()->topLevelItem(i));
                CProgR->List()->topLevelItem(i)->setSelected(true);
            }
        CProgR->BitBtnClick(2);  // Check
    });
    poll->start(5);
    editor->BitBtnClick(3);
    EXPECT_TRUE(rig.messages.shown(92));
    EXPECT_TRUE(editor->Differences.empty());
    rig.shot("easyprog-6-checked.png");

    // Close of the wizard, "No" to its save question: the wizard and its frame are gone, no
    // blank window stays.
    rig.messages.setAnswer(TMsge::IDNO);
    const QPointer<QMdiSubWindow> wizardFrame(frame);
    wizard->BitBtnClick(76);
    settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rig.messages.shown(116));
    EXPECT_TRUE(wizardFrame.isNull());
    EXPECT_EQ(CAuto, nullptr);
}
