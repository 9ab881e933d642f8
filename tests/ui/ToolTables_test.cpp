// The tool table dialog, the shipped check lists in the home folder and the demo's tool table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <fstream>

#include "shell/TDBase.h"
#include "shell/app/TDemo.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TShippedFiles.h"
#include "shell/ui/TToolTableDialog.h"
#include "sim/SimTool.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// Answers the next modal file dialog: chooses file (an empty path cancels).
void answerDialog(const fs::path& file, QString* shownFolder) {
    // Has to be called before the dialog is opened: the dialog blocks its caller, and this timer
    // then fires inside the dialog's own event loop.
    QTimer::singleShot(0, [file, shownFolder] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        if (shownFolder) *shownFolder = d->directory().absolutePath() + "|" + d->windowTitle();
        if (file.empty()) {
            d->reject();
            return;
        }
        d->selectFile(QString::fromStdString(file.string()));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
}

}  // namespace

TEST(ToolTableDialog, ChoosesAnExistingFileOrNothing) {
    TempHome home;
    const fs::path folder = TDBase::ToolTableFolder();
    fs::create_directories(folder);
    std::ofstream(folder / "T.tlst") << "; table\n";

    fs::path chosen;
    QString shown;
    answerDialog(folder / "T.tlst", &shown);
    ASSERT_TRUE(TToolTableDialog::Choose(folder, chosen));
    // Both sides are made canonical because a temporary folder may be reached through a symbolic
    // link, which would make equal files differ as text.
    EXPECT_EQ(fs::canonical(chosen), fs::canonical(folder / "T.tlst"));
    // No language table is set yet, so the caption is the built-in "Open".
    EXPECT_EQ(shown.toStdString(), fs::canonical(folder).string() + "|Open");

    // The caption comes from the language table.
    TShippedFiles::InstallMissing();
    TLanguage language;
    Language = &language;
    answerDialog(folder / "T.tlst", &shown);
    EXPECT_TRUE(TToolTableDialog::Choose(folder, chosen));
    Language = nullptr;
    EXPECT_EQ(shown.toStdString(), fs::canonical(folder).string() + "|Open tool table");

    // Emptied first, so that the check after cancelling shows that nothing was put in.
    chosen.clear();
    answerDialog({}, nullptr);
    EXPECT_FALSE(TToolTableDialog::Choose(folder, chosen));
    EXPECT_TRUE(chosen.empty());
}

TEST(ToolTableDialog, InstalledOnlyWhenNoChoiceIsSet) {
    TDBase::ToolTableChooser = nullptr;
    TToolTableDialog::Install();
    ASSERT_TRUE(TDBase::ToolTableChooser);
    // target() gives null unless the stored callable has exactly this function pointer type, so
    // the check on the next line comes before reading it.
    auto* installed = TDBase::ToolTableChooser.target<bool (*)(const fs::path&, fs::path&)>();
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(*installed, &TToolTableDialog::Choose);

    bool asked = false;
    // The comma expression notes the call and then returns false, as if the user had cancelled.
    // SelectToolTableEntry answers that with 1.
    TDBase::ToolTableChooser = [&](const fs::path&, fs::path&) { return asked = true, false; };
    TToolTableDialog::Install();  // a test's own choice stays
    ToolRecord rec;
    EXPECT_EQ(TDBase::SelectToolTableEntry(&rec), 1);
    EXPECT_TRUE(asked);
    TDBase::ToolTableChooser = nullptr;
}

TEST(ShippedCheckLists, InstalledIntoTheHomeFolder) {
    TempHome home;
    const QStringList copied = TShippedFiles::InstallMissing();
    EXPECT_TRUE(copied.contains("ProgramCheck.zls"));
    EXPECT_TRUE(copied.contains("ToolCheck.zls"));
    ProgramImage a, b;
    // Steps count from 0, so steps[2] is reported as Step3. The line gives the value of a first,
    // then that of b.
    b.steps[2].torque = 12.5f;
    std::vector<std::string> lines;
    EXPECT_FALSE(TDBase::CollateByCheckList(home.file("ProgramCheck.zls"), a, lines, b));
    EXPECT_EQ(lines, std::vector<std::string>{"\"Step3Torque\",0.00,12.50"});
    ToolRecord ta, tb;
    EXPECT_TRUE(TDBase::CollateByCheckList(home.file("ToolCheck.zls"), ta, lines, tb));
    // The list still held the line of the first comparison, so an empty one shows that each
    // comparison starts it afresh.
    EXPECT_TRUE(lines.empty());
}

TEST(DemoHome, HasATableForEveryToolTheDemoUnitsHold) {
    TempHome home;
    TDemo::WriteExampleToolTable();
    for (int kind = 0; kind < TDemo::ToolKinds; ++kind) {
        // The table of a kind carries the type, scale and ranges the demo unit holds, so that a
        // program made from the table is taken by that unit.
        const ToolRecord unit = SimDemoToolRecord(kind, 7);
        ToolRecord rec;
        ASSERT_TRUE(TDBase::FindToolTableEntry(TDemo::ToolTypeOfKind(kind), rec)) << kind;
        EXPECT_STREQ(rec.Tool_type_name, unit.Tool_type_name);
        EXPECT_FLOAT_EQ(rec.Full_scale, unit.Full_scale);
        EXPECT_FLOAT_EQ(rec.TrqInpMax, unit.TrqInpMax);
        EXPECT_EQ(rec.SpdInpMax, unit.SpdInpMax);
        EXPECT_EQ(rec.TDKind, unit.TDKind);
        // The pulse count is compared with a fixed number, unlike the fields above, which are
        // taken from the unit's record.
        EXPECT_EQ(rec.Encoder_Pulse, 8192);
    }

    // A table the user changed is kept.
    const std::string type = TDemo::ToolTypeOfKind(0);
    const fs::path table = TDBase::ToolTableFolder() / (type + ".tlst");
    // The line is added behind the existing ones, so the table now has two for this item and the
    // later one, 900, counts. Writing the example again must leave it there.
    std::ofstream(table, std::ios::app) << "SpdInpMax           ,900\r\n";
    TDemo::WriteExampleToolTable();
    ToolRecord rec;
    ASSERT_TRUE(TDBase::FindToolTableEntry(type, rec));
    EXPECT_EQ(rec.SpdInpMax, 900);
}
