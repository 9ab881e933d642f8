// The line printer's page layout: margins, columns, line positions and page breaks.
#include "shell/TPrintLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "support/TempHome.h"

namespace {

// Records what the layout draws; every character is 10 pixels wide.
struct RecordingCanvas : TPrintCanvas {
    struct Text {
        int page, x, y;
        std::string text;
        int fontHeight;
    };
    struct Rule {
        int page, x1, y1, x2, y2, width;
    };
    std::vector<Text> texts;
    std::vector<Rule> lines;
    int page = 1;
    int fontHeight = 0;

    void SelectFont(const std::string&, int h, uint8_t) override { fontHeight = h; }
    int TextWidth(const std::string& t) override { return 10 * int(t.size()); }
    void TextOut(int x, int y, const std::string& t) override {
        texts.push_back({page, x, y, t, fontHeight});
    }
    void Line(int x1, int y1, int x2, int y2, int w, uint32_t) override {
        lines.push_back({page, x1, y1, x2, y2, w});
    }
    void NewPage() override { ++page; }
};

struct Rig {
    RecordingCanvas canvas;
    TPrintLayout layout;
    // A page of 4800 x 3000 pixels at 600 dpi: margins 354 and 118, 10-point lines 83 high.
    Rig(int width = 4800, int height = 3000, int dpi = 600) : layout(canvas, FPRNT{}) {
        layout.Begin(width, height, dpi, dpi);
    }
    // Lines that fit a page: the largest n with top + n x h <= height - h.
    int linesPerPage() const {
        return (layout.PageHeight() - layout.TopMargin()) / layout.LineHeight() - 1;
    }
};

}  // namespace

TEST(TPrintLayout, MarginsFontHeightsAndScale) {
    struct Case {
        int dpi, mm, pixels;
    } cases[] = {{600, 15, 354}, {600, 5, 118}, {300, 15, 177}, {1200, 15, 708}, {72, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TPrintLayout::MarginPixels(c.dpi, c.mm), c.pixels) << c.dpi << " " << c.mm;
    EXPECT_EQ(TPrintLayout::FontHeight(10, 600), 83);
    EXPECT_EQ(TPrintLayout::FontHeight(14, 1200), 233);

    Rig r600;
    EXPECT_EQ(r600.layout.Px(3), 3);
    Rig r1200(9600, 6000, 1200);
    EXPECT_EQ(r1200.layout.Px(3), 6);
    EXPECT_EQ(r1200.layout.Px(50), 100);
    EXPECT_EQ(r1200.layout.LeftMargin(), 708);
}

TEST(TPrintLayout, ColumnsDivideTheWidthRightOfTheMargin) {
    Rig r;
    struct Case {
        int n, width, count;
    } cases[] = {{20, 222, 20}, {8, 555, 8}, {1, 4446, 1}, {0, 4446, 1}, {-3, 4446, 1}};
    for (const Case& c : cases) {
        r.layout.SetColumns(c.n);
        EXPECT_EQ(r.layout.ColumnWidth(), c.width) << c.n;
        EXPECT_EQ(r.layout.ColumnCount(), c.count) << c.n;
    }
    // Alignment within column 2 of 20: left, centred, right of a 5-character text.
    r.layout.SetColumns(20);
    r.layout.PrintColumn(2, "abcde", 0);
    r.layout.PrintColumn(2, "abcde", 1);
    r.layout.PrintColumn(2, "abcde", 2);
    ASSERT_EQ(r.canvas.texts.size(), 3u);
    EXPECT_EQ(r.canvas.texts[0].x, 354 + 444);
    EXPECT_EQ(r.canvas.texts[1].x, 354 + 444 + (222 - 50) / 2);
    EXPECT_EQ(r.canvas.texts[2].x, 354 + 444 + 222 - 50);
    // A rule across columns 1 to 3 through the middle of the line, pen 3.
    r.layout.DrawRule(1, 3, true);
    ASSERT_EQ(r.canvas.lines.size(), 1u);
    EXPECT_EQ(r.canvas.lines[0].x1, 354 + 222);
    EXPECT_EQ(r.canvas.lines[0].x2, 354 + 4 * 222);
    EXPECT_EQ(r.canvas.lines[0].y1, 118 + 83 / 2);
    EXPECT_EQ(r.canvas.lines[0].width, 3);
    EXPECT_EQ(r.layout.LineNumber(), 1);
}

// Measured columns: each as wide as its widest text (the recorder measures 10 px a
// character), narrowed in proportion when the row is wider than the page between its margins,
// and no printed text ever reaches into the next column.
TEST(TPrintLayout, MeasuredColumnsKeepEveryTextInsideItsColumn) {
    Rig r;  // 4800 wide, margins 354: 4092 between them
    r.layout.SetColumnWidths({300, 1000, 500});
    EXPECT_EQ(r.layout.ColumnCount(), 3);
    EXPECT_EQ(r.layout.ColumnLeft(0), 354);
    EXPECT_EQ(r.layout.ColumnLeft(1), 654);
    EXPECT_EQ(r.layout.ColumnLeft(2), 1654);
    EXPECT_EQ(r.layout.ColumnWidthOf(2), 500);
    const TPrintRect cell = r.layout.ColumnRect(1);
    EXPECT_EQ(cell.Left, 654);
    EXPECT_EQ(cell.Right, 1654);

    struct Case {
        int column, alignment;
        std::string text;
        bool whole;
    } cases[] = {{0, 0, std::string(20, 'a'), true},   // 200 px in 300
                 {1, 1, std::string(100, 'b'), true},  // exactly 1000
                 {2, 2, std::string(80, 'c'), false},  // 800 px in 500: cut
                 {0, 1, std::string(31, 'd'), false}};
    for (const Case& c : cases) {
        r.canvas.texts.clear();
        r.layout.PrintColumn(c.column, c.text, c.alignment);
        ASSERT_EQ(r.canvas.texts.size(), 1u) << c.text;
        const auto& t = r.canvas.texts.front();
        const int left = r.layout.ColumnLeft(c.column);
        const int right = left + r.layout.ColumnWidthOf(c.column);
        EXPECT_GE(t.x, left) << c.text;
        EXPECT_LE(t.x + 10 * int(t.text.size()), right) << c.text;
        EXPECT_EQ(t.text == c.text, c.whole) << c.text;
    }
    // A row wider than the page: every column narrowed alike, the last ending at the margin.
    r.layout.SetColumnWidths({3000, 3000, 2000});
    EXPECT_EQ(r.layout.ColumnLeft(1) - r.layout.ColumnLeft(0), 1534);
    EXPECT_EQ(r.layout.ColumnLeft(2) + r.layout.ColumnWidthOf(2), 4800 - 354);
    r.layout.DrawRule(0, 2, false);
    EXPECT_EQ(r.canvas.lines.back().x1, 354);
    EXPECT_EQ(r.canvas.lines.back().x2, 4800 - 354);
    // A cut text of several-byte characters keeps whole characters.
    r.layout.SetColumnWidths({45});
    r.canvas.texts.clear();
    r.layout.PrintColumn(0, "\xC3\xA4\xC3\xB6\xC3\xBC", 0);  // 60 px by bytes in 45
    ASSERT_EQ(r.canvas.texts.size(), 1u);
    EXPECT_EQ(r.canvas.texts.front().text, "\xC3\xA4\xC3\xB6");
    // Equal columns again let a label run on.
    r.layout.SetColumns(4);
    r.canvas.texts.clear();
    r.layout.PrintColumn(0, std::string(300, 'e'), 0);
    EXPECT_EQ(r.canvas.texts.front().text.size(), 300u);
}

TEST(TPrintLayout, CentredTitleAndLinePositions) {
    Rig r;
    r.layout.PrintTitle("Title", 14, FPRNT::Bold, true);
    r.layout.SkipLines(1);
    r.layout.PrintLine("next");
    ASSERT_EQ(r.canvas.texts.size(), 2u);
    EXPECT_EQ(r.canvas.texts[0].x, (4800 - 2 * 354 - 50) / 2);
    EXPECT_EQ(r.canvas.texts[0].y, 118);
    EXPECT_EQ(r.canvas.texts[0].fontHeight, TPrintLayout::FontHeight(14, 600));
    EXPECT_EQ(r.canvas.texts[1].y, 118 + 2 * 83);
    EXPECT_EQ(r.canvas.texts[1].fontHeight, 83);  // the title's font was restored
    EXPECT_EQ(r.layout.NextLineTop(), 118 + 4 * 83);
    const TPrintRect cell = r.layout.ColumnRect(0);
    EXPECT_EQ(cell, (TPrintRect{354, 118 + 3 * 83, 354 + 4446, 118 + 4 * 83}));
}

TEST(TPrintLayout, PageBreaks) {
    // The last line that fits returns true; the next one prints at the top margin.
    {
        Rig r;
        const int n = r.linesPerPage();
        for (int i = 0; i < n; ++i) ASSERT_FALSE(r.layout.PrintLine("x")) << i;
        EXPECT_TRUE(r.layout.PrintLine("last"));
        EXPECT_EQ(r.canvas.texts.back().page, 1);
        EXPECT_EQ(r.canvas.texts.back().y, 118 + n * 83);
        EXPECT_LE(118 + (n + 1) * 83, 3000);  // it did fit
        r.layout.PrintLine("top");
        EXPECT_EQ(r.canvas.texts.back().page, 2);
        EXPECT_EQ(r.canvas.texts.back().y, 118);
        EXPECT_EQ(r.layout.Pages(), 2);
    }
    // Skipping past the end starts no page; the next title does and prints at the top.
    {
        Rig r;
        r.layout.SkipLines(100);
        EXPECT_EQ(r.layout.Pages(), 1);
        r.layout.PrintTitle("T", 14, 0, false);
        EXPECT_EQ(r.layout.Pages(), 2);
        EXPECT_EQ(r.canvas.texts.back().page, 2);
        EXPECT_EQ(r.canvas.texts.back().y, 118);
    }
    // ...whereas a line prints first (off the page) and then starts it.
    {
        Rig r;
        r.layout.SkipLines(100);
        EXPECT_TRUE(r.layout.PrintLine("L"));
        EXPECT_EQ(r.canvas.texts.back().page, 1);
        EXPECT_EQ(r.layout.Pages(), 2);
        EXPECT_EQ(r.layout.LineNumber(), 0);
    }
    // A line feed of the column rows breaks by the height of the current (smaller) font.
    {
        Rig r;
        r.layout.SetFontSize(7);
        const int h = TPrintLayout::FontHeight(7, 600);
        const int rows = (3000 - 118) / h - 1;
        int feeds = 0;
        while (!r.layout.PrintColumn(0, "", 3)) ++feeds;
        EXPECT_EQ(feeds, rows);
        EXPECT_EQ(r.layout.Pages(), 2);
    }
    // SetLineNumber and NewPage.
    {
        Rig r;
        r.layout.SetLineNumber(7);
        EXPECT_EQ(r.layout.LineNumber(), 7);
        r.layout.NewPage();
        EXPECT_EQ(r.layout.LineNumber(), 0);
        EXPECT_EQ(r.canvas.page, 2);
    }
}

TEST(FPRNT, DefaultsAndRoundTripThroughSectionPrinter) {
    TempHome home;
    IniFile ini(home.file("Ostelin.zin"));
    FPRNT s = FPRNT::Load(ini);
    EXPECT_EQ(s, FPRNT{});
    FPRNT::Save(ini, s);
    EXPECT_EQ(ini.keys("Printer").size(), 8u);
    EXPECT_EQ(ini.readString("Printer", "FontName", ""), "Arial");
    EXPECT_EQ(ini.readInteger("Printer", "LeftMargin", 0), 15);
    EXPECT_EQ(ini.readInteger("Printer", "TopMargin", 0), 5);
    EXPECT_EQ(ini.readString("Printer", "FontStyle_Italic", "?"), "0");
    ini.writeBool("Printer", "FontStyle_Italic", true);
    ini.writeBool("Printer", "FontStyle_StrikeOut", true);
    ini.writeInteger("Printer", "FontSize", 12);
    s = FPRNT::Load(ini);
    EXPECT_EQ(s.FontStyle, FPRNT::Italic | FPRNT::StrikeOut);
    EXPECT_EQ(s.FontSize, 12);
}

// A font size of 0 or less (a setting that lost its value) prints in the default size: lines
// advance down the page instead of falling on top of the first.
TEST(TPrintLayout, FontSizeZeroOrLessFallsBackToTheDefault) {
    for (int size : {0, -4}) {
        RecordingCanvas canvas;
        FPRNT settings;
        settings.FontSize = size;
        TPrintLayout layout(canvas, settings);
        layout.Begin(4800, 3000, 600, 600);
        EXPECT_EQ(layout.LineHeight(), TPrintLayout::FontHeight(FPRNT{}.FontSize, 600)) << size;
        layout.PrintLine("one");
        layout.PrintLine("two");
        ASSERT_EQ(canvas.texts.size(), 2u);
        EXPECT_GT(canvas.texts[1].y, canvas.texts[0].y) << size;
        EXPECT_GT(canvas.texts[0].fontHeight, 0) << size;
    }
}
