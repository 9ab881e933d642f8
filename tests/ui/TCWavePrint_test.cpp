// The wave window's Print command offscreen into PDF files: the texts, the colour and result
// tables, the charts in their band on page 1 in print colours, the print items dialog's
// Ignore and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

#include "PdfSupport.h"
#include "UiTestSupport.h"
#include "WaveTestData.h"
#include "shell/TDBase.h"
#include "shell/ui/TChartView.h"
#include "shell/ui/TPrint.h"
#include "support/TempHome.h"
#include "waves/WavePrintItems.h"
#include "waves/ui/TCWave.h"
#include "waves/ui/TCWaveDc.h"

namespace {

// page counts from 1. The box is in PDF points with y growing downwards, so a larger y lies lower
// on the page.
struct Word {
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
};
struct Layout {
    double width = 0;
    QList<Word> words;
    // Matches whole words on all pages: "27" does not find "27-01", and a text with a space in it
    // is never found.
    QList<Word> find(const QString& t) const {
        QList<Word> out;
        for (const Word& w : words)
            if (w.text == t) out << w;
        return out;
    }
};

// The words of a PDF with their boxes (pdftotext -bbox).
Layout Words(const QString& pdf) {
    // If the command prints nothing, the result has no words and width 0, which the tests catch by
    // asserting the width first.
    const QString html =
        pdfsupport::RunText("pdftotext -bbox '" + pdf.toStdString() + "' - 2>/dev/null");
    Layout l;
    int page = 0;
    // Group 1 is set for a page tag only, groups 2 to 6 for a word. The raw string needs its own
    // delimiter because the pattern itself contains )".
    static const QRegularExpression re(
        R"re(<page width="([\d.]+)"|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    // Matches come in document order, so a word belongs to the page tag seen last before it. width
    // ends up as that of the last page.
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            ++page;
            l.width = m.captured(1).toDouble();
            continue;
        }
        l.words << Word{page,
                        m.captured(2).toDouble(),
                        m.captured(3).toDouble(),
                        m.captured(4).toDouble(),
                        m.captured(5).toDouble(),
                        m.captured(6)};
    }
    return l;
}

// Sets up one wave window that prints into a known file. The members are destroyed in reverse
// order, so home outlasts the window and the base.
struct PrintRig {
    TempHome home;
    std::unique_ptr<TDBase> base = std::make_unique<TDBase>();
    std::unique_ptr<TCWave> window;
    QString pdf;

    explicit PrintRig(const QString& name) : pdf(ScreenshotPath(name + ".pdf")) {
        DBase = base.get();
        QFile::remove(pdf);
        // The hook captures this, so it must not outlive the rig; the destructor clears it.
        TPrint::Hook = [this](const QString& title) {
            EXPECT_EQ(title, "Wave");
            return pdf;
        };
        window = std::make_unique<TCWave>(nullptr, 1);
        CWave[1] = window.get();
        // Black differs clearly from the white of the printout, so a test can tell screen colours
        // from print colours. The value reaches the charts through ApplyChartColours.
        window->Settings.BackColour = 0;  // black on the screen
        window->ApplyChartColours();
        for (auto& s : window->Settings.Slot) {
            s.Display = 1;
            s.LineWidth = 1;
        }
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }
    ~PrintRig() {
        // Reset by hand because members are destroyed only after this body, when DBase would
        // already be null.
        window.reset();
        TPrint::Hook = nullptr;
        DBase = nullptr;
    }
    // Units repeat in threes: load(3, 27) gives 27, 28, 29, and load(30, 5) gives 5, 6, 7 ten
    // times over.
    void load(int count, int firstUnit) {
        std::vector<ZEVWAVE> w(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
            w[size_t(k)] = *RisingWave(firstUnit + k % 3, k + 1, 90 + k, 10);
        window->LoadWaves(w.data(), count, 0, nullptr);
    }
    // Prints without the items dialog. The numbers in items index flags and must stay below 40;
    // flags[i] belongs to the i-th name and alignment in list.
    void print(std::initializer_list<int> items, const QStringList& comments = {}) {
        int32_t flags[40] = {};
        for (int i : items) flags[i] = 1;
        WavePrintItemList list;
        for (int i = 0; i < WavePrintItems::Items; ++i) {
            list.Names << WavePrintItems::Name(i);
            list.Alignments << WavePrintItems::Alignment(i);
        }
        window->PrintWaves(comments, list, flags);
    }
};

}  // namespace

TEST(TCWavePrint, TablesBelowTheChartsInPrintColours) {
    PrintRig r("wave-print");
    r.load(3, 27);
    auto ref = RisingWave(31, 99, 60, 5);
    r.window->LoadWaves(ref.get(), 1, 2, nullptr);  // Ref1: not listed
    r.print({0, 1, 2, 4, 6}, {"first comment"});
    const QString text = pdfsupport::Text(r.pdf);
    for (const char* s : {"Wave", "The printing date : ", "SP No", "Exp1", "first comment"})
        EXPECT_TRUE(text.contains(s)) << s;
    const Layout l = Words(r.pdf);
    ASSERT_GT(l.width, 0);
    EXPECT_EQ(pdfsupport::Pages(r.pdf).size(), 1);
    // Three colour rows: the shown waves' units, not Ref1's.
    for (const char* u : {"27", "28", "29"}) EXPECT_EQ(l.find(u).size(), 1) << u;
    EXPECT_TRUE(l.find("31").isEmpty());
    // Five items share eight columns.
    ASSERT_EQ(l.find("Model_Type").size(), 1);
    ASSERT_EQ(l.find("Serial_No").size(), 1);
    // Distance between the left edges of two neighbouring columns. An eighth of the page is 0.125,
    // a little less with margins, whereas five columns across the full width would come to nearly
    // 0.2 and break the upper bound.
    const double column = l.find("Serial_No")[0].xMin - l.find("Model_Type")[0].xMin;
    EXPECT_GT(column / l.width, 0.09);
    EXPECT_LT(column / l.width, 0.135);
    // Every table word lies below the charts (their lowest text, the bottom axis title).
    double chartBottom = 0;
    for (const char* t : {"Time(ms)", "Angle(deg)"})
        for (const Word& w : l.find(t)) chartBottom = std::max(chartBottom, w.yMax);
    // Were the axis titles not found, chartBottom would stay 0 and the comparisons below would
    // pass without proving anything.
    ASSERT_GT(chartBottom, 0);
    for (const Word& w : l.find("Color")) EXPECT_GT(w.yMin, chartBottom);
    for (const char* u : {"27", "28", "29"}) EXPECT_GT(l.find(u)[0].yMin, chartBottom);

    // The charts print white with black axes; the screen keeps its own colours.
    EXPECT_EQ(r.window->Chart(1)->backgroundColour(), QColor(Qt::black));
    ASSERT_TRUE(pdfsupport::Pictures(r.pdf, ScreenshotPath("wave-print")));
    QImage page(ScreenshotPath("wave-print-1.png"));
    ASSERT_FALSE(page.isNull());
    // Picks a pixel row through the charts. l.width * 297 / 210 is the height of an A4 page in
    // points: 595 gives 841.5. With chartBottom at 400 the row lies at 260 points, which is pixel
    // row 541 of a picture 1754 high.
    const int y = int(page.height() * (chartBottom / 2 + 60) / (l.width * 297.0 / 210.0));
    int white = 0, dark = 0;
    for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        white += c.lightness() > 240;
        dark += c.lightness() < 80;
    }
    // Over 70 % near-white pixels rules out the black screen background; at least one dark pixel
    // shows that the row crosses something drawn in dark, such as an axis.
    EXPECT_GT(white, page.width() * 7 / 10);
    EXPECT_GT(dark, 0);
}

TEST(TCWavePrint, ThirtyWavesWithThirteenItemsRunOntoASecondPage) {
    PrintRig r("wave-print-30");
    r.load(30, 5);
    // The item dropped is the last one in index order, 31.
    r.print({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 31});  // 14 asked: 13 printed
    EXPECT_EQ(pdfsupport::Pages(r.pdf).size(), 2);
    const Layout l = Words(r.pdf);
    EXPECT_EQ(l.find("Count").size(), 0u);  // the 14th item
    // Exactly one hit over both pages, so these names are not repeated on the second.
    EXPECT_EQ(l.find("F.Torque").size(), 1u);
    EXPECT_EQ(l.find("JudgeCode").size(), 1u);
    double chartBottom = 0;
    // Only page 1 counts, since positions on page 2 start again from the top.
    for (const Word& w : l.words)
        if (w.page == 1 && (w.text == "Time(ms)" || w.text == "Angle(deg)"))
            chartBottom = std::max(chartBottom, w.yMax);
    ASSERT_GT(chartBottom, 0);
    // No table text in the chart band: every "SP-Prg" value of page 1 lies below it.
    static const QRegularExpression spPrg("^\\d\\d-\\d\\d$");
    int values = 0;
    for (const Word& w : l.words)
        if (w.page == 1 && spPrg.match(w.text).hasMatch()) {
            ++values;
            EXPECT_GT(w.yMin, chartBottom) << w.text.toStdString();
        }
    // Guards against a loop that matched no word and so compared nothing.
    EXPECT_GT(values, 0);
}

TEST(TCWavePrint, IgnorePrintsTheOldChoiceWithoutCommentCancelPrintsNothing) {
    PrintRig r("wave-print-ignore");
    r.load(2, 7);
    std::fill(std::begin(r.window->PrintItems), std::end(r.window->PrintItems), 0);
    r.window->PrintItems[6] = 1;  // Index
    // Queued before the click below, which blocks in the dialog. The lambda therefore runs inside
    // the dialog's own event loop, when CWaveDc is set.
    QTimer::singleShot(0, [] {
        ASSERT_NE(CWaveDc, nullptr);
        CWaveDc->StringGridMouseUp(Qt::LeftButton, 2, 1);  // Model_Type
        CWaveDc->Memo()->setPlainText("not printed");
        CWaveDc->findChild<QPushButton*>("BitBtn2")->click();  // Ignore
    });
    r.window->BitBtnClick(6);
    // The grid click changed the choice in the dialog only; Ignore does not carry it over to the
    // window.
    EXPECT_EQ(r.window->PrintItems[1], 0);
    const QString text = pdfsupport::Text(r.pdf);
    EXPECT_TRUE(text.contains("Index"));
    EXPECT_FALSE(text.contains("Model_Type"));
    EXPECT_FALSE(text.contains("not printed"));

    // Without this the file of the first print would still be there and hide whether Cancel
    // printed.
    QFile::remove(r.pdf);
    QTimer::singleShot(0, [] { CWaveDc->findChild<QPushButton*>("BitBtn3")->click(); });
    r.window->BitBtnClick(6);
    EXPECT_FALSE(QFile::exists(r.pdf));
}
