// The wave window's Print command: the print items dialog, then one document with the title,
// the printing date, the charts of the visible page (black on white) in the band reserved for
// them on page 1, the colour table of the shown waves, the table of the chosen result items
// and the comment lines.
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "platform/DateTime.h"
#include "shell/FPRNT.h"
#include "shell/TDBase.h"
#include "shell/ui/TChartView.h"
#include "shell/ui/TPrint.h"
#include "waves/WavePrintItems.h"
#include "waves/ui/TCWave.h"
#include "waves/ui/TCWaveDc.h"

namespace {
constexpr int kReservedLines = 44;
constexpr int kChartGap = 50;  // pixels of a 600-dpi printer
}  // namespace

void TCWave::PrintCommand() {
    QStringList comments;
    WavePrintItemList items;
    auto* d = new TCWaveDc(&comments, this, PrintItems, &items);
    CWaveDc = d;
    const int r = d->exec();
    delete d;
    if (r == QDialog::Rejected) return;
    // Ignore prints with the flags as they were and without comment.
    if (r != QDialog::Accepted) comments.clear();
    PrintWaves(comments, items, PrintItems);
}

void TCWave::DrawChartForPrint(TChartView* chart, QPainter* canvas, const QRect& rect) {
    // The view swaps in white, black texts and axes for the drawing and restores its colours.
    chart->renderTo(canvas, QRectF(rect), chart->size());
}

void TCWave::PrintWaves(const QStringList& comments, const WavePrintItemList& items,
                        const int32_t* flags) {
    TPrint p;
    if (!p.BeginDocument("Wave", 0)) return;
    p.PrintTitle("Wave", 14, FPRNT::Bold, true);
    p.SkipLines(1);
    if (DBase)
        p.PrintLine(QString::fromStdString(
            DBase->FormatDateTime("'The printing date : '" + DBase->DateFormat, datetime::now())));
    const int chartTop = p.NextLineTop();
    p.SetFontSize(8);
    p.PrintColumn(0, "", 3);
    p.SkipLines(kReservedLines);

    // The charts go into the reserved band of page 1 now, so that tables running onto later
    // pages never print over them; scaled down alike when taller than the band.
    if (QPainter* canvas = p.Canvas()) {
        const QRect clip = p.ClipRect();
        const int bandBottom = std::min(
            p.Layout().TopMargin() + p.LineNumber() * p.Layout().LineHeight(), clip.bottom());
        const QList<int> charts = pageCharts();
        std::vector<WavePrintItems::Size> screens;
        for (int n : charts) screens.push_back({Chart(n)->width(), Chart(n)->height()});
        const auto rects = WavePrintItems::ChartRects(
            {clip.left(), chartTop, clip.width(), bandBottom - chartTop}, screens, p.Px(kChartGap));
        for (size_t i = 0; i < rects.size(); ++i)
            DrawChartForPrint(Chart(charts[int(i)]), canvas,
                              QRect(rects[i].x, rects[i].y, rects[i].w, rects[i].h));
    }

    auto colourLine = [&](int column, int slot) {
        const QRect r = p.ColumnRect(column);
        const int y = r.top() + r.height() / 2;
        p.DrawLine(Settings.Slot[slot].Colour, 5 * Settings.Slot[slot].LineWidth, r.left(), y,
                   r.right(), y);
    };

    // Colour table.
    p.SetColumns(10);
    p.DrawRule(0, 9, true);
    p.PrintColumn(0, "Color", 0);
    p.PrintColumn(1, "SP No", 1);
    p.PrintColumn(2, "Exp1", 0);
    p.PrintColumn(5, "Exp2", 0);
    p.PrintColumn(0, "", 3);
    p.DrawRule(0, 9, true);
    for (int k = 0; k < WaveSlots; ++k) {
        if (!IsSlotShown(k)) continue;
        QString exp1, exp2;
        ChannelNames(Slot(k), exp1, exp2);
        colourLine(0, k);
        p.PrintColumn(1, QString::asprintf("%2.2d", Slot(k).Nume.SpNo), 1);
        p.PrintColumn(2, exp1, 0);
        p.PrintColumn(5, exp2, 0);
        p.PrintColumn(0, "", 3);
    }

    // Result table: the chosen items, at most 13, in at least 8 columns.
    p.SkipLines(1);
    const std::vector<int> chosen = WavePrintItems::Chosen(flags, int(items.Names.size()));
    const int n = int(chosen.size());
    const int columns = WavePrintItems::Columns(n);
    p.SetColumns(columns);
    p.DrawRule(0, columns - 1, true);
    for (int c = 0; c < n; ++c)
        p.PrintColumn(c, items.Names[chosen[size_t(c)]], items.Alignments.value(chosen[size_t(c)]));
    p.PrintColumn(0, "", 3);
    p.DrawRule(0, columns - 1, true);
    for (int k = 0; k < WaveSlots; ++k) {
        if (!IsSlotShown(k)) continue;
        for (int c = 0; c < n; ++c) {
            const int item = chosen[size_t(c)];
            if (item == WavePrintItems::ColourItem)
                colourLine(c, k);
            else if (DBase)
                p.PrintColumn(c,
                              QString::fromStdString(WavePrintItems::Text(*DBase, item, Slot(k))),
                              items.Alignments.value(item));
        }
        p.PrintColumn(0, "", 3);
    }

    p.SkipLines(1);
    for (const QString& line : comments) p.PrintLine(line);
    p.EndDocument();
}
