/*
 * Lays out titles, lines, table cells and rules by turning a line counter into a y position and
 * drawing on a TPrintCanvas. Begin must run first: it sets the page size, margins and line height
 * the other methods calculate with, and goes back to one column. An empty edges_ marks equal
 * columns, a filled one measured columns. PrintTitle and PrintLine move down by themselves, while
 * PrintColumn stays on its line until it is called with alignment 3.
 */
#include "shell/TPrintLayout.h"

#include <algorithm>
#include <cmath>

int TPrintLayout::MarginPixels(int dpi, int millimetres) {
    // The factor is inches per millimetre: 10 mm at 600 dpi is 236.2, cut to 236.
    return int(std::trunc(double(dpi) * double(millimetres) * 0.039370078740157));
}

int TPrintLayout::FontHeight(int points, int dpi) {
    // A point is 1/72 inch: 10 points at 600 dpi are 83.3, rounded to 83.
    return int(std::lround(double(points) * double(dpi) / 72.0));
}

// The settings are copied, so SetFontSize leaves the caller's untouched. The canvas is only
// referenced and must outlive the layout.
TPrintLayout::TPrintLayout(TPrintCanvas& canvas, const FPRNT& settings)
    : canvas_(canvas), current_(settings) {}

void TPrintLayout::Begin(int pageWidth, int pageHeight, int dpiX, int dpiY) {
    pageWidth_ = pageWidth;
    pageHeight_ = pageHeight;
    // A resolution of 0 would make margins and font heights 0 and put all lines at the same y.
    dpiX_ = dpiX > 0 ? dpiX : 600;
    dpiY_ = dpiY > 0 ? dpiY : 600;
    leftMargin_ = MarginPixels(dpiX_, current_.LeftMargin);
    topMargin_ = MarginPixels(dpiY_, current_.TopMargin);
    lineCounter_ = 0;
    pages_ = 1;
    selectCurrentFont();
    // Fixed for the document: PrintTitle and PrintLine keep this height after SetFontSize, while
    // PrintColumn, DrawRule and ColumnRect use that of the current size.
    lineHeight_ = std::abs(currentFontHeight());
    SetColumns(1);
}

int TPrintLayout::Px(int pixels600) const {
    // Only the horizontal resolution counts: 3 at 300 dpi is 1.5, rounded to 2.
    return int(std::lround(double(pixels600) * double(dpiX_) / 600.0));
}

bool TPrintLayout::PageFull(int h) const {
    // With a page of 1000, a margin of 100 and h of 100, counter 8 needs exactly 1000 and still
    // fits, while counter 9 needs 1100 and is full.
    return pageHeight_ < h + lineCounter_ * h + topMargin_;
}

void TPrintLayout::selectCurrentFont() {
    canvas_.SelectFont(current_.FontName, currentFontHeight(), current_.FontStyle);
}

void TPrintLayout::NewPage() {
    canvas_.NewPage();
    ++pages_;
    lineCounter_ = 0;
}

void TPrintLayout::PrintTitle(const std::string& text, int size, uint8_t style, bool centred) {
    // Selected before the width is measured, since centring needs the width in the title's own
    // font.
    canvas_.SelectFont(current_.FontName, FontHeight(size, dpiY_), style);
    if (PageFull(lineHeight_)) NewPage();
    const int x =
        centred ? (pageWidth_ - 2 * leftMargin_ - canvas_.TextWidth(text)) / 2 : leftMargin_;
    canvas_.TextOut(x, topMargin_ + lineCounter_ * lineHeight_, text);
    ++lineCounter_;
    selectCurrentFont();
}

bool TPrintLayout::PrintLine(const std::string& text) {
    selectCurrentFont();
    canvas_.TextOut(leftMargin_, topMargin_ + lineCounter_ * lineHeight_, text);
    ++lineCounter_;
    if (PageFull(lineHeight_)) {
        NewPage();
        return true;
    }
    return false;
}

void TPrintLayout::SetColumns(int n) {
    columnCount_ = n < 1 ? 1 : n;
    columnWidth_ = (pageWidth_ - leftMargin_) / columnCount_;
    edges_.clear();
}

void TPrintLayout::SetColumnWidths(const std::vector<int>& widths) {
    if (widths.empty()) {
        SetColumns(1);
        return;
    }
    long long total = 0;
    for (int w : widths) total += std::max(0, w);
    // At least 1, so that margins wider than the page cannot turn the scaled edges negative.
    const int room = std::max(1, pageWidth_ - 2 * leftMargin_);
    edges_.assign(1, leftMargin_);
    long long sum = 0;
    for (int w : widths) {
        sum += std::max(0, w);
        // Scaling the running sum instead of each width keeps rounding errors from adding up.
        // Widths 300, 600, 300 in a room of 600 end at 150, 450 and 600.
        const long long right = total > room ? sum * room / total : sum;
        edges_.push_back(leftMargin_ + int(right));
    }
    columnCount_ = int(widths.size());
    columnWidth_ = (edges_.back() - edges_.front()) / columnCount_;
}

int TPrintLayout::ColumnLeft(int column) const {
    if (edges_.empty()) return column * columnWidth_ + leftMargin_;
    if (column < 0) return edges_.front();
    // In measured mode a column past the last sits at the right edge, where ColumnWidthOf gives it
    // width 0.
    if (column >= int(edges_.size()) - 1) return edges_.back();
    return edges_[size_t(column)];
}

int TPrintLayout::ColumnWidthOf(int column) const {
    if (edges_.empty()) return columnWidth_;
    if (column < 0 || column >= int(edges_.size()) - 1) return 0;
    return edges_[size_t(column) + 1] - edges_[size_t(column)];
}

int TPrintLayout::TextWidth(const std::string& text) {
    selectCurrentFont();
    return canvas_.TextWidth(text);
}

namespace {
// The text without its last character (a whole UTF-8 sequence).
void dropLastCharacter(std::string& text) {
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Continuation bytes (10xxxxxx) are removed until the lead byte has gone too, so no half
        // character remains.
        if ((c & 0xC0) != 0x80) break;
    }
}
}  // namespace

bool TPrintLayout::PrintColumn(int column, const std::string& text, int alignment) {
    const int h = std::abs(currentFontHeight());
    selectCurrentFont();
    if (alignment == 3) {
        ++lineCounter_;
        if (PageFull(h)) {
            NewPage();
            return true;
        }
        return false;
    }
    const int width = ColumnWidthOf(column);
    std::string shown = text;
    int textWidth = canvas_.TextWidth(shown);
    bool smaller = false;
    if (!edges_.empty() && textWidth > width && width > 0) {
        // A smaller font first, then as much of the text as the column holds.
        const int least = std::max(1, h * 6 / 10);
        // With h 100 and a text twice as wide as its column, the fit would be 50, but the floor of
        // 60 wins and the text is then cut.
        const int fitted = std::max(least, int(std::floor(double(h) * width / textWidth)));
        canvas_.SelectFont(current_.FontName, fitted, current_.FontStyle);
        smaller = true;
        // Measured again because text widths need not shrink exactly in step with the font height.
        textWidth = canvas_.TextWidth(shown);
        while (!shown.empty() && textWidth > width) {
            dropLastCharacter(shown);
            textWidth = canvas_.TextWidth(shown);
        }
    } else if (!edges_.empty() && width <= 0) {
        shown.clear();
        textWidth = 0;
    }
    int x = ColumnLeft(column);
    if (alignment == 1)
        x += (width - textWidth) / 2;
    else if (alignment == 2)
        x += width - textWidth;
    if (!shown.empty()) canvas_.TextOut(x, topMargin_ + lineCounter_ * h, shown);
    // The next cell of the row must be measured and printed in the normal size again.
    if (smaller) selectCurrentFont();
    return false;
}

void TPrintLayout::DrawRule(int first, int last, bool advance) {
    const int h = std::abs(currentFontHeight());
    const int y = topMargin_ + lineCounter_ * h + h / 2;
    canvas_.Line(ColumnLeft(first), y, ColumnLeft(last) + ColumnWidthOf(last), y, Px(3), 0);
    if (advance) ++lineCounter_;
}

TPrintRect TPrintLayout::ColumnRect(int column) const {
    const int h = std::abs(currentFontHeight());
    TPrintRect r;
    r.Left = ColumnLeft(column);
    r.Right = r.Left + ColumnWidthOf(column);
    r.Top = lineCounter_ * h + topMargin_;
    r.Bottom = r.Top + h;
    return r;
}

void TPrintLayout::DrawLine(uint32_t colour, int width, int x1, int y1, int x2, int y2) {
    canvas_.Line(x1, y1, x2, y2, Px(width), colour);
}
