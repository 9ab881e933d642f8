/*
 * Checks that the course file dialog lists the fitting files of AutoConditionFolder() and copies
 * the chosen one into the caller's buffer. The test writes its files first, since the dialog is
 * expected to show them on opening, then selects a row, presses OK and compares the whole record.
 * A second dialog covers a file that disappears after listing.
 */
#include "programs/ui/TCAutoO.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "programs/AutoConditionFiles.h"
#include "programs/AutoStageRules.h"
#include "support/TempHome.h"

namespace {

using C = AutoCondition;
namespace fs = std::filesystem;

TEST(TCAutoO, ListsTheCourseFilesAndReadsTheChosenOne) {
    TempHome home;
    const fs::path dir = AutoConditionFolder();
    fs::create_directories(dir);
    // This 379-byte file must stay out of the list although its extension matches, and so must the
    // valid .zaf record of course 1 below; the expected row count is therefore 1.
    std::ofstream(dir / "short.zal", std::ios::binary) << std::string(379, '\0');
    C leave;
    leave.SetText(C::ScrewSize, "M6");
    leave.SetText(C::ToolType, "T-20");
    leave.SetF32(C::LeavTarTrq, 9);
    GenerateStageParameters(leave, 0);
    ASSERT_TRUE(WriteAutoConditionFile(dir / "M6_T-20.zal", leave));
    C other;
    other.SetI32(C::Course, 1);
    ASSERT_TRUE(WriteAutoConditionFile(dir / "free.zaf", other));

    C buffer;
    TCAutoO dlg(nullptr, 0, &buffer);
    dlg.show();
    QTreeWidget* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_EQ(row->text(0), "M6_T-20.zal");
    EXPECT_EQ(row->text(1), "M6");
    EXPECT_EQ(row->text(2), "T-20");
    EXPECT_EQ(row->text(3), "Torque");
    EXPECT_EQ(row->text(4), "9.00");
    EXPECT_FALSE(dlg.OkButton()->isEnabled());
    row->setSelected(true);
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(buffer, leave);

    // A listed file that is gone makes OK act as Cancel, the buffer untouched.
    C untouched;
    TCAutoO again(nullptr, 0, &untouched);
    again.show();
    ASSERT_EQ(again.List()->topLevelItemCount(), 1);
    // Removed only after the dialog has listed it, so the row can still be selected and the
    // failure comes at OK.
    fs::remove(dir / "M6_T-20.zal");
    again.List()->topLevelItem(0)->setSelected(true);
    again.OkButton()->click();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(untouched, C());
}

}  // namespace
