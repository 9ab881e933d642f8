// The statistics window: calculation over a result file, k, refusals, statistics files,
// the printout, the settings dialog, the CSV import and pictures of the charts.
#include "results/ui/TCStatistics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QValueAxis>
#include <cmath>
#include <fstream>
#include <memory>

#include "PdfSupport.h"
#include "UiTestSupport.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/ResultFactory.h"
#include "results/TDBModule.h"
#include "results/ui/TCStatisticsSet.h"
#include "shell/TDBase.h"
#include "shell/ui/TChartView.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TPrint.h"
#include "shell/ui/TShippedFiles.h"
#include "support/TempHome.h"

using testresults::at;

namespace {

// The members are built in the order they are declared, and that order matters. The temporary home
// comes first because the paths below are made from it, and the shipped tables are installed
// before msge is given the path of Message.zls. The window is only declared here and is built in
// the constructor body, once the global pointers are set.
struct StatRig {
    TempHome home;
    std::unique_ptr<TDBase> base = std::make_unique<TDBase>();
    TDBModule db;
    // The shipped message table, for the texts of the messages.
    bool tables = !TShippedFiles::InstallMissing().isEmpty();
    TMsge msge{home.file("Message.zls")};
    MessageRecorder boxes;
    std::unique_ptr<TCStatistics> win;
    // The file dialog hook reads this at the moment of the call, so a test assigns it just before
    // a click that opens a dialog, for opening as well as for saving.
    QString chosen;
    std::string file;

    // DBase, DBModule and Msge point into this rig, so a second rig in the same test takes them
    // over. They are set before the window is built. The events are processed once so that the
    // window has its real size when a test reads chart positions.
    StatRig() {
        DBase = base.get();
        DBModule = &db;
        Msge = &msge;
        file = home.file("Data/2016-05-12-GX.mdb").string();
        TFileDialog::Hook = [this](const TFileDialog::Request&) { return chosen; };
        win = std::make_unique<TCStatistics>(nullptr);
        win->resize(860, 640);
        win->show();
        QApplication::processEvents();
    }
    // The window goes first, while the globals it was built with still point at live objects. The
    // dialog hook captures this rig and has to be gone before the rig is. The print hook is
    // cleared here too, because the printing test sets one that refers to its own local variables.
    ~StatRig() {
        win.reset();
        TFileDialog::Hook = nullptr;
        TPrint::Hook = nullptr;
        Msge = nullptr;
        DBModule = nullptr;
        DBase = nullptr;
    }
    // Final torques of the results, one minute apart.
    void fill(const std::vector<float>& torques) {
        // ASSERT_TRUE in a void helper leaves only the helper, so after a failed fill the test
        // body still runs on. Times are counted in days, which makes i / 1440.0 a step of one
        // minute.
        ASSERT_TRUE(testresults::fillFile(db, file, int(torques.size()), [&](int i) {
            ZEVNUME n = testresults::numerical(1, i, at(2016, 5, 12, 8, 0) + i / 1440.0);
            n.Values[ZEVNUME::FTorque] = torques[size_t(i)];
            return n;
        }));
    }
    // Button 1 asks for a file, gets it from the hook and calculates at once, so the result cells
    // can be read straight after this call. Reference values that should count in that calculation
    // have to be entered before it.
    void openFile() {
        chosen = QString::fromStdString(file);
        win->BitBtnClick(1);
    }
    // For the values 1, 2, 3 with references 0 and 4 the cells hold smallest 1.00, largest 3.00,
    // mean 2.00, sigma 1.000, Cp, Cpk, k times sigma over the mean, and the count 3.
    QStringList cells() const {
        QStringList c;
        for (int i = 0; i < 8; ++i) c << win->ResultCell(i);
        return c;
    }
};

}  // namespace

TEST(TCStatistics, FirstShowDefaults) {
    StatRig rig;
    EXPECT_FALSE(rig.win->CalculationEnabled());
    EXPECT_EQ(rig.win->SigmaK(), 3);
    EXPECT_EQ(rig.win->ItemIndex(), 0);
    EXPECT_EQ(rig.win->Settings, FSTATSETTING{});
    EXPECT_FALSE(rig.win->Series("Series2_Mean")->isVisible());
    EXPECT_TRUE(rig.win->Condition.empty());
    EXPECT_EQ(rig.win->Filter.SpindleNo, 1);
    EXPECT_TRUE(QDir(QString::fromStdString(rig.home.file("Statistics").string())).exists());
    EXPECT_EQ(rig.win->Chart(1)->backgroundColour(), QColor(Qt::black));
}

// Sigma of 1, 2, 3 is 1.000 because the squares are divided by n - 1 (2 / 2). With references 0 to
// 4 and k = 3, Cp is 4 / (3 * 1) = 1.333, Cpk is the nearer distance 2 over half of k sigma, 2 /
// 1.5 = 1.333, and the ratio is 3 * 1 / 2 = 1.500. With k = 6 they become 4 / 6, 2 / 3 and 6 / 2.
TEST(TCStatistics, CalculatesTheWorkedValuesAndSwitchesK) {
    StatRig rig;
    rig.fill({1, 2, 3});
    rig.win->SetEditValue(1, "0.00");
    rig.win->SetEditValue(2, "4.00");
    rig.openFile();
    EXPECT_TRUE(rig.win->CalculationEnabled());
    EXPECT_EQ(rig.win->SourceFile(), QString::fromStdString(rig.file));
    EXPECT_EQ(rig.cells(),
              (QStringList{"1.00", "3.00", "2.00", "1.000", "1.333", "1.333", "1.500", "3"}));
    EXPECT_EQ(rig.win->ResultHeader(6), "3Sigma/Avr");
    // Index 1 stands for k = 6. The cells and the header follow at once, without another press of
    // the calculate button.
    rig.win->SetSigmaIndex(1);
    EXPECT_EQ(rig.cells(),
              (QStringList{"1.00", "3.00", "2.00", "1.000", "0.667", "0.667", "3.000", "3"}));
    EXPECT_EQ(rig.win->ResultHeader(6), "6Sigma/Avr");
    // The histogram's stairs and the reference lines.
    QLineSeries* h = rig.win->Series("Series1_Histogram");
    // References 0 to 4 in steps of 0.5 give nine bins, and stairs need more than one point for a
    // bin.
    EXPECT_GT(h->count(), 9);
    EXPECT_DOUBLE_EQ(rig.win->Series("Series1_Max")->at(0).x(), 4.0);
    // The three values fall into three different bins, so the highest bar is 1 and the axis ends a
    // tenth above it.
    EXPECT_DOUBLE_EQ(rig.win->Chart(1)->axisMax(Qt::Vertical), 1.1);
    EXPECT_TRUE(rig.win->Series("Series2_Mean")->isVisible());

    // A target of 2 takes the first two values in date order; "0" reads as ALL again.
    rig.win->SetEditValue(0, "2");
    // Button 2 calculates again over the file already open. The first two values are 1 and 2, so
    // the mean is 1.50.
    rig.win->BitBtnClick(2);
    EXPECT_EQ(rig.win->ResultCell(7), "2");
    EXPECT_EQ(rig.win->ResultCell(2), "1.50");
    rig.win->SetEditValue(0, "0");
    rig.win->BitBtnClick(2);
    EXPECT_EQ(rig.win->ResultCell(7), "3");
    // The reference values belong to the item; another item shows its own.
    EXPECT_FLOAT_EQ(rig.win->RefTable[0][1], 4.0f);
    // RefTable is indexed by item first and then by Min or Max, so the 4.0 checked above belongs
    // to item 0. The new item reaches Data with the next calculation.
    rig.win->SetItemIndex(2);
    rig.win->BitBtnClick(2);
    EXPECT_EQ(rig.win->Data.Item, 2);
    EXPECT_EQ(rig.win->ResultCell(0), "3.00");  // the factory's final angle
}

// At the window's default size the histogram's bottom labels ("%1.2f" of the bin starts) sit
// on every k-th bin and never run into each other, for few bins and for the most bins.
TEST(TCStatistics, HistogramLabelsEveryKthBinWithoutOverlap) {
    StatRig rig;
    rig.fill({47, 50, 50.5f, 53});
    struct Case {
        const char *min, *max;
        float width;
    };
    // The four ranges give about 17, 161, 1000 and 1000 bins, since there is one bin more than the
    // range divided by the width. The values of the file lie outside the last range, which does
    // not matter here: the labels depend on the axis.
    for (const Case& c : {Case{"46.00", "54.00", 0.5f}, Case{"46.00", "54.00", 0.05f},
                          Case{"-999.00", "999.00", 2.0f}, Case{"0.00", "9.99", 0.01f}}) {
        SCOPED_TRACE(std::string(c.min) + ".." + c.max + " by " + std::to_string(c.width));
        rig.win->SetEditValue(1, c.min);
        rig.win->SetEditValue(2, c.max);
        rig.win->Settings.Histogram_Width = c.width;
        if (rig.win->SourceFile().isEmpty())
            rig.openFile();
        else
            rig.win->BitBtnClick(2);
        // The chart has to be laid out for the new range before label positions are read from it.
        QApplication::processEvents();
        TChartView* h = rig.win->Chart(1);
        const double step = h->labelStep(Qt::Horizontal);
        const double k = step / c.width;
        // The width is a float, and 0.05f is not exactly 0.05, so the ratio is compared with a
        // whole number within a small tolerance.
        EXPECT_NEAR(k, std::round(k), 1e-3) << "labels on whole bins";
        EXPECT_GE(std::round(k), 1);
        const QFontMetricsF fm(h->axisX()->labelsFont());
        const double lo = h->axisMin(Qt::Horizontal), hi = h->axisMax(Qt::Horizontal);
        int labels = 0;
        // Starts far to the left so that the first label has nothing to collide with.
        double lastRight = -1e9;
        // Adding step again and again gathers rounding errors. The small allowance keeps a label
        // that belongs exactly on the right end from being missed.
        for (double v = lo; v <= hi + step * 1e-6; v += step, ++labels) {
            // A label is centred on its tick, so it takes half its width on either side. The text
            // is formatted as on the axis, because its width depends on the digits and the minus
            // sign.
            const double w = fm.horizontalAdvance(QString::asprintf("%1.2f", v));
            const double x = h->positionOf(QPointF(v, 0)).x();
            EXPECT_GT(x - w / 2, lastRight) << "label " << v << " meets the one before";
            lastRight = x + w / 2;
        }
        // With fewer than two labels the overlap check above would have compared nothing.
        EXPECT_GE(labels, 2);
    }
}

// The drawn ranges hold every value: the histogram's last bin whole (a value at the reference
// Max is drawn, not a line on the axis' edge) and X-bar values above the reference Max.
TEST(TCStatistics, DrawnRangesHoldEveryValue) {
    StatRig rig;
    // Groups of the first 3 of every 5: X-bars 2, 6 and 10 against references 0 to 4.
    rig.fill({1, 2, 3, 0, 0, 5, 6, 7, 0, 0, 9, 10, 11, 4, 4});
    rig.win->SetEditValue(1, "0.00");
    rig.win->SetEditValue(2, "4.00");
    rig.openFile();
    const FSTATDATA& d = rig.win->Data;
    // Fifteen values in intervals of five make three groups. The fourth and fifth value of an
    // interval take no part in the X-bar but do count in the histogram.
    ASSERT_EQ(d.Groups, 3);
    ASSERT_EQ(d.Bins, 9);
    // Bin 8 starts at 4.0 and holds the two fours at the end of the file. The values from 5 to 11
    // lie above the references and are not pushed into this last bin, or the count would be 8.
    EXPECT_EQ(d.Histogram[8], 2) << "the two values at Max";
    TChartView* h = rig.win->Chart(1);
    EXPECT_DOUBLE_EQ(h->axisMax(Qt::Horizontal), 4.5) << "the last bin, 4.0 to 4.5, whole";
    QLineSeries* stairs = rig.win->Series("Series1_Histogram");
    ASSERT_GT(stairs->count(), 2);
    // The stairs run on to the right edge of the last bin, and the point before the end still has
    // that bin's height of 2.
    EXPECT_DOUBLE_EQ(stairs->at(stairs->count() - 1).x(), 4.5);
    EXPECT_DOUBLE_EQ(stairs->at(stairs->count() - 2).y(), 2.0);
    EXPECT_DOUBLE_EQ(rig.win->Series("Series1_Max")->at(0).x(), 4.0);
    TChartView* x = rig.win->Chart(2);
    EXPECT_LE(x->axisMin(Qt::Vertical), 0.0);
    EXPECT_GE(x->axisMax(Qt::Vertical), 10.0) << "an X-bar above Max stays on the chart";
    EXPECT_DOUBLE_EQ(rig.win->Series("Series2_Max")->at(0).y(), 4.0);
    // Ranges all alike (every group 2 apart): the R chart still shows them.
    TChartView* r = rig.win->Chart(3);
    // Smallest and largest range are both 2 here, so an axis spanning just those two would have no
    // height. It has to reach beyond them on both sides.
    EXPECT_LT(r->axisMin(Qt::Vertical), 2.0);
    EXPECT_GT(r->axisMax(Qt::Vertical), 2.0);
}

// Reference values shown with a comma (as a comma-decimal desktop writes them) read as the
// same numbers: Cp and Cpk 1.333, never 0 and -1.333.
TEST(TCStatistics, CommaReferenceValuesReadAsTheirNumbers) {
    StatRig rig;
    rig.fill({1, 2, 3});
    rig.win->SetEditValue(1, "0,00");
    rig.win->SetEditValue(2, "4,00");
    // The text is turned into a number on entry, before a file is open. If both references were
    // read as 0, Cp would be 0 / 3 = 0 and Cpk (0 - 2) / 1.5 = -1.333.
    EXPECT_FLOAT_EQ(rig.win->RefTable[0][1], 4.0f);
    rig.openFile();
    EXPECT_EQ(rig.cells(),
              (QStringList{"1.00", "3.00", "2.00", "1.000", "1.333", "1.333", "1.500", "3"}));
}

TEST(TCStatistics, RefusesSettingsTheChartsCannotTake) {
    StatRig rig;
    rig.fill({1, 2, 3});
    rig.openFile();
    // Min above Max is refused with message 172.
    rig.win->SetEditValue(1, "5.00");
    rig.win->SetEditValue(2, "4.00");
    rig.win->BitBtnClick(2);
    EXPECT_TRUE(rig.boxes.shown(172));
    // Min is put right again so that the bin width is the one thing left to refuse. A width of
    // 0.001 over 0 to 4 would need about 4000 bins.
    rig.win->SetEditValue(1, "0.00");
    rig.win->Settings.Histogram_Width = 0.001f;
    rig.win->BitBtnClick(2);
    EXPECT_TRUE(rig.boxes.shown(171));
    // Refused before the walk: the last calculation stays.
    EXPECT_EQ(rig.win->Data.N, 3);
    EXPECT_EQ(rig.win->ResultCell(2), "2.00");
}

TEST(TCStatistics, StatisticsFilesRoundTrip) {
    StatRig rig;
    rig.fill({1, 2, 3, 4, 5, 6, 7});
    rig.win->SetItemIndex(0);
    rig.win->SetEditValue(1, "0.00");
    rig.win->SetEditValue(2, "8.00");
    rig.openFile();
    // A copy taken before Clear, to compare with the record read back from the file.
    const FSTATDATA calculated = rig.win->Data;
    const QStringList cells = rig.cells();
    const QString zss = QString::fromStdString(rig.home.file("Statistics/a.zss").string());
    rig.chosen = zss;
    rig.win->BitBtnClick(5);
    EXPECT_EQ(QFileInfo(zss).size(), 6332);

    rig.win->BitBtnClick(7);  // Clear
    EXPECT_EQ(rig.win->ResultCell(7), "0");
    // The reference value and the item are changed on purpose, so that finding 8.0 and item 0
    // afterwards proves they came out of the file and were not just left standing.
    rig.win->RefTable[0][1] = 99;
    rig.win->SetItemIndex(3);
    rig.win->BitBtnClick(4);  // Open
    EXPECT_EQ(rig.win->Data, calculated);
    EXPECT_EQ(rig.win->ItemIndex(), 0);
    EXPECT_FLOAT_EQ(rig.win->RefTable[0][1], 8.0f);
    EXPECT_EQ(rig.cells(), cells);
    // Opening a result file turns calculation on. After opening a statistics file it is off.
    EXPECT_FALSE(rig.win->CalculationEnabled());

    // A file that is too short or holds a count out of range: warning 9, a zeroed record.
    {
        // The inner block closes the stream, so the bytes are on disk before the window reads
        // them.
        std::ofstream out(rig.home.file("Statistics/short.zss"), std::ios::binary);
        out << "short";
    }
    rig.chosen = QString::fromStdString(rig.home.file("Statistics/short.zss").string());
    rig.win->BitBtnClick(4);
    EXPECT_TRUE(rig.boxes.shown(9));
    // The record opened before does not survive the failed read, so no older figures stay under
    // the new file's name.
    EXPECT_EQ(rig.win->Data, FSTATDATA{});
}

TEST(TCStatistics, PrintsTheSpcPageAndPicturesOfTheCharts) {
    StatRig rig;
    std::vector<float> values = {1, 2, 3};
    rig.fill(values);
    rig.win->SetEditValue(1, "0.00");
    rig.win->SetEditValue(2, "4.00");
    rig.openFile();
    const QString pdf = ScreenshotPath("statistics-print.pdf");
    // A PDF left by an earlier run would otherwise satisfy the checks even if nothing were
    // printed.
    QFile::remove(pdf);
    TPrint::Hook = [&](const QString& title) {
        EXPECT_EQ(title, "SPC");
        return pdf;
    };
    rig.win->BitBtnClick(8);
    const QString text = pdfsupport::Text(pdf);
    EXPECT_EQ(pdfsupport::Pages(pdf).size(), 1);
    for (const char* s : {"SPC", "The printing date : ", "SP No", "Work Position", "--",
                          "2016-05-12-GX.mdb", "2.00", "1.000", "1.333", "1.500", "Min:", "Max:"})
        EXPECT_TRUE(text.contains(s)) << s;
    EXPECT_TRUE(text.contains(QString::fromStdString(rig.home.file("Data").string())));
    EXPECT_TRUE(pdfsupport::Pictures(pdf, ScreenshotPath("statistics-print")));
    // Printing restores the screen colours.
    EXPECT_EQ(rig.win->Chart(1)->backgroundColour(), QColor(Qt::black));

    // Pictures for a person: 300 values around 50 Nm in groups of 3 of 5.
    StatRig big;
    // The two waves add up to at most 2.3, so the torques stay between 47.7 and 52.3, inside the
    // references 46 to 54.
    std::vector<float> torques;
    for (int i = 0; i < 300; ++i)
        torques.push_back(float(50.0 + 1.5 * std::sin(i * 0.7) + 0.8 * std::cos(i * 1.3)));
    big.fill(torques);
    big.win->SetEditValue(1, "46.00");
    big.win->SetEditValue(2, "54.00");
    big.openFile();
    auto* tabs = big.win->findChild<QTabWidget*>("PageControl1");
    for (int t = 0; t < 3; ++t) {
        tabs->setCurrentIndex(t);
        // The page just chosen needs its layout and paint events before it is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(
            big.win->grab().save(ScreenshotPath(QString("statistics-chart%1.png").arg(t + 1))));
    }
}

TEST(TCStatisticsSet, CountNeverExceedsIntervalAndOkWritesTheRecord) {
    TempHome home;
    FSTATSETTING s;
    TCStatisticsSet d(nullptr, &s);
    d.show();
    EXPECT_EQ(d.Value(0, 4), "0.50");
    EXPECT_EQ(d.Value(1, 4), "5");
    EXPECT_EQ(d.Value(1, 5), "3");
    // The value typed last wins and the other one gives way: Count 9 lifts Interval from 5 to 9,
    // and Interval 2 then pulls Count from 9 down to 2.
    d.CellEntered(1, 5, "9");  // Count above Interval raises Interval
    EXPECT_EQ(d.Value(1, 4), "9");
    d.CellEntered(1, 4, "2");  // Interval below Count lowers Count
    EXPECT_EQ(d.Value(1, 5), "2");
    d.CellEntered(0, 1, QString::number(TCStatisticsSet::ValueOf(QColor(255, 0, 0))));
    d.CellEntered(0, 4, "1.25");
    // The dialog works on its own copy. The caller's record still has its defaults after four
    // entries and changes with OK.
    FSTATSETTING before = s;
    EXPECT_EQ(before, FSTATSETTING{});
    d.BitBtnClick();
    EXPECT_EQ(s.Interval, 2);
    EXPECT_EQ(s.Count, 2);
    // Pure red is stored as 255, so the red part sits in the lowest byte of the colour number.
    EXPECT_EQ(s.Histogram_LineColor, 255);
    EXPECT_FLOAT_EQ(s.Histogram_Width, 1.25f);
    EXPECT_EQ(s.QC_FontColor, 65535);
}

TEST(TCStatistics, HiddenCsvImport) {
    StatRig rig;
    const std::string csv = rig.home.file("Statistics/in.csv").string();
    // Builds a row of 39 comma-separated fields, with the index in field 11, "OK" in field 28 and
    // the quoted date in field 38. The fields are counted from 0.
    auto lineOf = [](int index, const char* date) {
        std::string l;
        for (int i = 0; i < 39; ++i) {
            std::string f = i == 7 ? "2" : i == 11 ? std::to_string(index) : i == 38 ? date : "1";
            if (i == 28) f = "OK";
            l += (i ? "," : "") + f;
        }
        return l;
    };
    {
        std::ofstream out(csv, std::ios::binary);
        out << "header\r\n"
            << lineOf(1, "\"2016/05/12 10:00:00\"") << "\r\n"
            << lineOf(2, "\"2016/05/12 10:01:00\"") << "\r\n";
    }
    rig.chosen = QString::fromStdString(csv);
    QString caption, text;
    // The import ends in a modal message box that blocks BitBtnClick. The timer fires inside the
    // box's own event loop, notes its texts and accepts it. Without that the test would hang.
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    rig.win->BitBtnClick(10);
    EXPECT_EQ(caption, QString::fromUtf8("確認"));
    EXPECT_EQ(text, QString::fromUtf8("mdbファイル作成が完了しました"));
    const std::string mdb = rig.home.file("Statistics/in.mdb").string();
    // The database gets the name of the CSV file with another extension. The header line does not
    // count as a row.
    EXPECT_EQ(rig.db.CountRows(mdb, {}), 2);

    {
        std::ofstream out(csv, std::ios::binary | std::ios::app);
        out << lineOf(3, "\"2016/05/12 10:02:00\"") << "\r\n" << lineOf(4, "\"bad\"") << "\r\n";
    }
    rig.win->BitBtnClick(10);
    ASSERT_FALSE(rig.boxes.boxes.isEmpty());
    EXPECT_EQ(rig.boxes.boxes.back().number, 174);
    EXPECT_TRUE(rig.boxes.boxes.back().text.contains("Line 5"));
    // Rows before the bad line are kept. The count is 3 and not 5, so the second import did not
    // add its rows to the two from the first.
    EXPECT_EQ(rig.db.CountRows(mdb, {}), 3);
}
