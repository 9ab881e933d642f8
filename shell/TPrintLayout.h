// The line printer's page layout, free of any window library: margins, line counter, page-full
// test, equal columns and rules. Everything is in device pixels of the printer. What it draws
// goes to a TPrintCanvas (the printer in the program, a recorder in tests).
//
// A line n of the page lies at y = top margin + n x line height. The line height is that of the
// font in force when the document began; a page is full when the page height is less than
// line height + line counter x line height + top margin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/FPRNT.h"

// What the layout asks of a printer.
class TPrintCanvas {
public:
    virtual ~TPrintCanvas() = default;
    // Selects the font for the following texts; pixelHeight is the character height.
    virtual void SelectFont(const std::string& name, int pixelHeight, uint8_t style) = 0;
    // Width of a text in the selected font, in pixels.
    virtual int TextWidth(const std::string& text) = 0;
    // A text whose top left corner is (x, y).
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    // A solid line; colour 0x00BBGGRR.
    virtual void Line(int x1, int y1, int x2, int y2, int width, uint32_t colour) = 0;
    // Ends the current page and starts the next one.
    virtual void NewPage() = 0;
};

struct TPrintRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TPrintRect&) const = default;
};

class TPrintLayout {
public:
    // Pixels of a length in millimetres at a resolution in pixels per inch, cut to whole pixels.
    static int MarginPixels(int dpi, int millimetres);
    // Character height in pixels of a font of the given point size (rounded).
    static int FontHeight(int points, int dpi);

    TPrintLayout(TPrintCanvas& canvas, const FPRNT& settings);

    // Starts the layout of a document on pages of the given size and resolution: margins from
    // the settings, line counter 0, the settings' font, line height of that font.
    void Begin(int pageWidth, int pageHeight, int dpiX, int dpiY);

    // A fixed size given in pixels of a 600-dpi printer, in pixels of this one.
    int Px(int pixels600) const;

    void PrintTitle(const std::string& text, int size, uint8_t style, bool centred);
    void SkipLines(int n) { lineCounter_ += n; }
    // true when a new page was started after the line.
    bool PrintLine(const std::string& text);
    // The following lines use this point size.
    void SetFontSize(int size) { current_.FontSize = size; }
    // n equal columns between the left margin and the page's right edge (n below 1 counts as 1).
    void SetColumns(int n);
    // Columns of these widths from the left margin (the widths the callers measured with
    // TextWidth, gaps included); when together they are wider than the page between equal
    // margins, every column is narrowed in proportion.
    void SetColumnWidths(const std::vector<int>& widths);
    // Width of a text in the current font.
    int TextWidth(const std::string& text);
    // Alignment 0 left, 1 centred, 2 right; 3 prints nothing and advances one line (true when
    // that started a new page). In measured columns (SetColumnWidths) a text wider than its
    // column is printed in a smaller font, down to six tenths of the size, and cut at the
    // column's edge when even that is too wide: it never runs into the next column. (Equal
    // columns let a text run on, as labels across a row rely on.)
    bool PrintColumn(int column, const std::string& text, int alignment);
    // A rule (pen 3 at 600 dpi) through the middle of the current line from the left edge of
    // column first to the right edge of column last; advance moves to the next line.
    void DrawRule(int first, int last, bool advance);
    // Top of the line after the current one.
    int NextLineTop() const { return topMargin_ + (lineCounter_ + 1) * lineHeight_; }
    // The cell of a column on the current line, in the height of the current font.
    TPrintRect ColumnRect(int column) const;
    // A solid line of that colour; width in pixels of a 600-dpi printer.
    void DrawLine(uint32_t colour, int width, int x1, int y1, int x2, int y2);
    int LineNumber() const { return lineCounter_; }
    void SetLineNumber(int n) { lineCounter_ = n; }
    // Starts a new page; the line counter starts again at 0.
    void NewPage();

    // True when a line of height h after lineCounter lines no longer fits.
    bool PageFull(int h) const;

    int LineHeight() const { return lineHeight_; }
    int LeftMargin() const { return leftMargin_; }
    int TopMargin() const { return topMargin_; }
    int ColumnCount() const { return columnCount_; }
    int ColumnWidth() const { return columnWidth_; }
    // Left edge and width of a column (of the equal or of the measured columns).
    int ColumnLeft(int column) const;
    int ColumnWidthOf(int column) const;
    int PageWidth() const { return pageWidth_; }
    int PageHeight() const { return pageHeight_; }
    // Pages of the document so far (1 after Begin).
    int Pages() const { return pages_; }
    const FPRNT& Current() const { return current_; }

private:
    void selectCurrentFont();
    // A size of 0 or less (a setting that lost its value) prints in the default size, so
    // lines never fall on top of each other.
    int currentFontHeight() const {
        return FontHeight(current_.FontSize > 0 ? current_.FontSize : FPRNT{}.FontSize, dpiY_);
    }

    TPrintCanvas& canvas_;
    FPRNT current_;
    int lineHeight_ = 0;
    int lineCounter_ = 0;
    int leftMargin_ = 0;
    int topMargin_ = 0;
    int columnCount_ = 1;
    int columnWidth_ = 0;
    std::vector<int> edges_;  // measured columns' edges from the left margin; empty: equal
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    int dpiX_ = 600;
    int dpiY_ = 600;
    int pages_ = 0;
};
