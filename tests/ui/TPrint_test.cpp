// The line printer on a real printer back end: a PDF file through the dialog hook.
#include "shell/ui/TPrint.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPrinter>
#include <filesystem>

#include "PdfSupport.h"
#include "platform/IniFile.h"
#include "support/TempHome.h"

// An empty file name from the dialog hook counts as cancel: BeginDocument returns false and no
// canvas exists.
TEST(TPrint, CancelledDialogPrintsNothingAndStillWritesTheEightKeys) {
    TempHome home;
    QString asked;
    // The lambda holds asked by reference, so the static hook has to be cleared before the test
    // returns, or a later dialog would write to a dead variable.
    TPrint::Hook = [&](const QString& title) {
        asked = title;
        return QString();
    };
    {
        // The inner block destroys the printer before the ini file is read, so whatever its
        // destructor stores is counted too.
        TPrint p;
        EXPECT_FALSE(p.BeginDocument("Tool", 0));
        EXPECT_EQ(p.Canvas(), nullptr);
    }
    TPrint::Hook = nullptr;
    EXPECT_EQ(asked, "Tool");
    IniFile ini(home.file("Ostelin.zin"));
    const auto keys = ini.keys("Printer");
    EXPECT_EQ(keys.size(), 8u);
    EXPECT_EQ(ini.readString("Printer", "FontName", ""), "Arial");
    EXPECT_EQ(ini.readInteger("Printer", "LeftMargin", 0), 15);
    EXPECT_EQ(ini.readInteger("Printer", "TopMargin", 0), 5);
    EXPECT_EQ(ini.readInteger("Printer", "FontSize", 0), 10);
    for (const char* k :
         {"FontStyle_Bold", "FontStyle_Italic", "FontStyle_Underline", "FontStyle_StrikeOut"})
        EXPECT_EQ(ini.readString("Printer", k, "?"), "0") << k;
}

TEST(TPrint, PrintsTitleLinesAndColumnsOntoPagesOfAPdf) {
    TempHome home;
    const QString pdf = QString::fromStdString(home.file("out.pdf").string());
    TPrint::Hook = [&](const QString&) { return pdf; };
    // Declared outside the block because the count is compared with the PDF after the printer is
    // gone.
    int pages = 0;
    {
        TPrint p;
        ASSERT_TRUE(p.BeginDocument("Sheet", 1));
        EXPECT_NE(p.Canvas(), nullptr);
        EXPECT_EQ(p.Layout().LeftMargin(),
                  TPrintLayout::MarginPixels(p.Printer().logicalDpiX(), 15));
        // Px takes units of 1/600 inch: at 1200 dpi, Px(600) would be 1200.
        EXPECT_EQ(p.Px(600), p.Printer().logicalDpiX());
        EXPECT_GT(p.ClipRect().width(), p.ClipRect().height());  // landscape
        p.PrintTitle("Sheet title", 14, FPRNT::Bold, true);
        p.SkipLines(1);
        p.PrintLine("plain line");
        // Lines of a smaller font are counted in their own height: leave room first.
        p.SkipLines(2);
        p.SetFontSize(7);
        p.SetColumns(4);
        // 120 rows at 7 points need about 840 points, more than the 595 of an A4 sheet's short
        // side, so the rows must run over a page break.
        for (int row = 0; row < 120; ++row) {
            p.PrintColumn(0, QString("row%1").arg(row), 0);
            p.PrintColumn(3, QString("end%1").arg(row), 2);
            p.PrintColumn(0, "", 3);
        }
        p.DrawRule(0, 3, true);
        p.DrawLine(0x0000FF, 5, 0, 0, 100, 100);
        pages = p.Pages();
        EXPECT_EQ(pages, p.Layout().Pages());  // the last page holds the rule
        // The PDF is complete once the document has ended, so its text is read after this call.
        p.EndDocument();
    }
    TPrint::Hook = nullptr;
    ASSERT_TRUE(std::filesystem::exists(pdf.toStdString()));
    const QStringList text = pdfsupport::Pages(pdf);
    ASSERT_GE(pages, 2);
    EXPECT_EQ(text.size(), pages);
    EXPECT_TRUE(text[0].contains("Sheet title"));
    EXPECT_TRUE(text[0].contains("plain line"));
    const QString all = text.join("\n");
    for (int row = 0; row < 120; ++row) {
        // The blank after the number keeps "row1 " from being found in "row10".
        EXPECT_TRUE(all.contains(QString("row%1 ").arg(row))) << row;
        EXPECT_TRUE(all.contains(QString("end%1").arg(row))) << row;
    }
}

TEST(TPrint, APageBreakAfterTheLastLineLeavesNoBlankPage) {
    TempHome home;
    const QString pdf = QString::fromStdString(home.file("full.pdf").string());
    TPrint::Hook = [&](const QString&) { return pdf; };
    {
        TPrint p;
        ASSERT_TRUE(p.BeginDocument("Full", 0));
        // PrintLine returns true when the line it printed fills the page, which ends the loop.
        int lines = 0;
        while (!p.PrintLine(QString("line %1").arg(lines))) ++lines;
        // The layout has already moved on to page 2, while Pages() still counts the one page begun
        // in the PDF. A new page thus waits for something to print on it.
        EXPECT_EQ(p.Layout().Pages(), 2);
        EXPECT_EQ(p.Pages(), 1);
        p.EndDocument();
    }
    TPrint::Hook = nullptr;
    EXPECT_EQ(pdfsupport::Pages(pdf).size(), 1);
}
