// The line printer behind every printout (one TPrint per print job): the print dialog picks a
// printer or a PDF file, then centred titles, plain lines and rows of equal-width columns with
// rules are printed with page breaks (TPrintLayout). Margins and font come from section Printer
// of Ostelin.zin; the destructor writes the section back (all eight keys), also after a
// cancelled dialog.
//
// Positions are device pixels of the printer. Sizes the callers fix in pixels (pen widths, gaps
// between charts) are pixels of a 600-dpi printer: Px scales them to this one.
#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "shell/FPRNT.h"
#include "shell/TPrintLayout.h"

class QPainter;
class QPrinter;
class TPrintPainterCanvas;

class TPrint {
public:
    // Tests set Hook so that no dialog blocks: it gets the document title and returns the path
    // of the PDF file to print into, or an empty text for Cancel.
    using DialogHook = std::function<QString(const QString& title)>;
    static DialogHook Hook;

    TPrint();
    ~TPrint();
    TPrint(const TPrint&) = delete;
    TPrint& operator=(const TPrint&) = delete;

    // Runs the print dialog; false when it is cancelled. orientation 0 portrait, 1 landscape.
    bool BeginDocument(const QString& title, int orientation);
    void PrintTitle(const QString& text, int size, uint8_t style, bool centred);
    void SkipLines(int n);
    bool PrintLine(const QString& text);
    void SetFontSize(int size);
    void SetColumns(int n);
    // Columns of measured widths (see TPrintLayout::SetColumnWidths) and a text's width in the
    // current font, in printer pixels.
    void SetColumnWidths(const std::vector<int>& widths);
    int TextWidth(const QString& text);
    bool PrintColumn(int column, const QString& text, int alignment);
    void DrawRule(int first, int last, bool advance);
    int NextLineTop() const;
    QRect ColumnRect(int column) const;
    // width in pixels of a 600-dpi printer.
    void DrawLine(uint32_t colour, int width, int x1, int y1, int x2, int y2);
    int LineNumber() const;
    void SetLineNumber(int n);
    void NewPage();
    int Px(int pixels600) const;
    void EndDocument();

    // Pages of the document that hold something (a page break after the last line starts no
    // page of its own).
    int Pages() const;
    // The printer's canvas while a document is open (nullptr otherwise) and its clip rectangle
    // (the whole page in device pixels). Drawing there goes onto the layout's current page.
    QPainter* Canvas() const;
    QRect ClipRect() const;
    QPrinter& Printer() const { return *printer_; }
    TPrintLayout& Layout() const { return *layout_; }

    FPRNT Saved;    // as read from the settings file
    FPRNT Current;  // used for printing

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<TPrintPainterCanvas> canvas_;
    std::unique_ptr<TPrintLayout> layout_;
};
