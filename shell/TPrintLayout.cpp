#include "shell/TPrintLayout.h"

#include <cmath>

int TPrintLayout::MarginPixels(int dpi, int millimetres) {
    return int(std::trunc(double(dpi) * double(millimetres) * 0.039370078740157));
}

int TPrintLayout::FontHeight(int points, int dpi) {
    return int(std::lround(double(points) * double(dpi) / 72.0));
}

TPrintLayout::TPrintLayout(TPrintCanvas& canvas, const FPRNT& settings)
    : canvas_(canvas), current_(settings) {}

void TPrintLayout::Begin(int pageWidth, int pageHeight, int dpiX, int dpiY) {
    pageWidth_ = pageWidth;
    pageHeight_ = pageHeight;
    dpiX_ = dpiX > 0 ? dpiX : 600;
    dpiY_ = dpiY > 0 ? dpiY : 600;
    leftMargin_ = MarginPixels(dpiX_, current_.LeftMargin);
    topMargin_ = MarginPixels(dpiY_, current_.TopMargin);
    lineCounter_ = 0;
    pages_ = 1;
    selectCurrentFont();
    lineHeight_ = std::abs(currentFontHeight());
    SetColumns(1);
}

int TPrintLayout::Px(int pixels600) const {
    return int(std::lround(double(pixels600) * double(dpiX_) / 600.0));
}

bool TPrintLayout::PageFull(int h) const {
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
}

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
    int x = column * columnWidth_ + leftMargin_;
    if (alignment == 1)
        x += (columnWidth_ - canvas_.TextWidth(text)) / 2;
    else if (alignment == 2)
        x += columnWidth_ - canvas_.TextWidth(text);
    canvas_.TextOut(x, topMargin_ + lineCounter_ * h, text);
    return false;
}

void TPrintLayout::DrawRule(int first, int last, bool advance) {
    const int h = std::abs(currentFontHeight());
    const int y = topMargin_ + lineCounter_ * h + h / 2;
    canvas_.Line(first * columnWidth_ + leftMargin_, y, (last + 1) * columnWidth_ + leftMargin_, y,
                 Px(3), 0);
    if (advance) ++lineCounter_;
}

TPrintRect TPrintLayout::ColumnRect(int column) const {
    const int h = std::abs(currentFontHeight());
    TPrintRect r;
    r.Left = column * columnWidth_ + leftMargin_;
    r.Right = r.Left + columnWidth_;
    r.Top = lineCounter_ * h + topMargin_;
    r.Bottom = r.Top + h;
    return r;
}

void TPrintLayout::DrawLine(uint32_t colour, int width, int x1, int y1, int x2, int y2) {
    canvas_.Line(x1, y1, x2, y2, Px(width), colour);
}
