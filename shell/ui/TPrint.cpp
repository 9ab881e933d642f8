/*
 * Runs a print job in two layers: the layout decides where text and rules go and draws them
 * through a canvas, which wraps a painter on the printer. BeginDocument picks the target, starts
 * the painter and gives the layout its page size; the drawing calls come after it, and EndDocument
 * closes the painter. A page break is only noted at first and is carried out by the next drawing,
 * whether that comes through the layout or through Canvas.
 */
#include "shell/ui/TPrint.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/Home.h"
#include "platform/IniFile.h"

TPrint::DialogHook TPrint::Hook;

// The layout's canvas on the printer's painter.
class TPrintPainterCanvas : public TPrintCanvas {
public:
    explicit TPrintPainterCanvas(QPrinter& printer) : printer_(printer) {}

    // Starting the painter also opens the first page, so the count starts at 1. A break still
    // pending from an earlier document is dropped.
    bool Begin() {
        pending_ = false;
        pages_ = 1;
        return painter.begin(&printer_);
    }
    void End() {
        if (painter.isActive()) painter.end();
    }

    void SelectFont(const std::string& name, int pixelHeight, uint8_t style) override {
        QFont f(QString::fromStdString(name));
        f.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
        f.setBold(style & FPRNT::Bold);
        f.setItalic(style & FPRNT::Italic);
        f.setUnderline(style & FPRNT::Underline);
        f.setStrikeOut(style & FPRNT::StrikeOut);
        painter.setFont(f);
    }
    int TextWidth(const std::string& text) override {
        return QFontMetrics(painter.font(), &printer_)
            .horizontalAdvance(QString::fromStdString(text));
    }
    void TextOut(int x, int y, const std::string& text) override {
        Realize();
        const QFontMetrics m(painter.font(), &printer_);
        painter.setPen(Qt::black);
        // y is the top of the line, but drawText wants the baseline: top 100 with an ascent of 40
        // draws at 140.
        painter.drawText(x, y + m.ascent(), QString::fromStdString(text));
    }
    void Line(int x1, int y1, int x2, int y2, int width, uint32_t colour) override {
        // The lowest byte is red and the third is blue: 0x0000FF gives red, 0xFF0000 blue.
        QPen pen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        pen.setWidth(width > 0 ? width : 1);
        pen.setStyle(Qt::SolidLine);
        Realize();
        const QPen previous = painter.pen();
        painter.setPen(pen);
        painter.drawLine(x1, y1, x2, y2);
        painter.setPen(previous);
    }
    // The printer's page is started when something is drawn on it, so a page break after the
    // last line leaves no blank page at the end of the document.
    void NewPage() override { pending_ = true; }
    // Carries out a noted break. As the note is a single flag, two breaks with nothing drawn
    // between them start one page, not two.
    void Realize() {
        if (!pending_ || !painter.isActive()) return;
        printer_.newPage();
        pending_ = false;
        ++pages_;
    }
    int Pages() const { return pages_; }

    QPainter painter;

private:
    bool pending_ = false;
    int pages_ = 0;
    QPrinter& printer_;
};

// The canvas keeps a reference to the printer, so the printer must exist first. BeginDocument
// replaces the layout made here, so a reference taken from Layout before that call must not be
// used after it.
TPrint::TPrint() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    IniFile ini(home::file("Ostelin.zin"));
    Saved = FPRNT::Load(ini);
    Current = Saved;
    canvas_ = std::make_unique<TPrintPainterCanvas>(*printer_);
    layout_ = std::make_unique<TPrintLayout>(*canvas_, Current);
}

// Closes a document left open while the printer still exists. Saved is written, not Current, so a
// change made to Current alone is not kept.
TPrint::~TPrint() {
    canvas_->End();
    IniFile ini(home::file("Ostelin.zin"));
    FPRNT::Save(ini, Saved);
}

bool TPrint::BeginDocument(const QString& title, int orientation) {
    printer_->setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer_->setDocName(title);
    if (Hook) {
        const QString path = Hook(title);
        if (path.isEmpty()) return false;
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(path);
    } else {
        QPrintDialog dialog(printer_.get());
        dialog.setWindowTitle(title);
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    // The whole sheet is the canvas; the margins are the settings'.
    printer_->setFullPage(true);
    // The dialog can change the orientation, so the caller's choice is set again before the page
    // size is read from it.
    printer_->setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    layout_ = std::make_unique<TPrintLayout>(*canvas_, Current);
    // The painter must be active before the layout begins, because a font cannot be set on an
    // inactive one. If it cannot start, the result is false, just as for a cancelled dialog.
    if (!canvas_->Begin()) return false;
    const QRect page = printer_->pageLayout().fullRectPixels(printer_->resolution());
    layout_->Begin(page.width(), page.height(), printer_->logicalDpiX(), printer_->logicalDpiY());
    return true;
}

void TPrint::PrintTitle(const QString& text, int size, uint8_t style, bool centred) {
    layout_->PrintTitle(text.toStdString(), size, style, centred);
}
void TPrint::SkipLines(int n) {
    layout_->SkipLines(n);
}
bool TPrint::PrintLine(const QString& text) {
    return layout_->PrintLine(text.toStdString());
}
void TPrint::SetFontSize(int size) {
    layout_->SetFontSize(size);
}
void TPrint::SetColumns(int n) {
    layout_->SetColumns(n);
}
void TPrint::SetColumnWidths(const std::vector<int>& widths) {
    layout_->SetColumnWidths(widths);
}
int TPrint::TextWidth(const QString& text) {
    return layout_->TextWidth(text.toStdString());
}
bool TPrint::PrintColumn(int column, const QString& text, int alignment) {
    return layout_->PrintColumn(column, text.toStdString(), alignment);
}
void TPrint::DrawRule(int first, int last, bool advance) {
    layout_->DrawRule(first, last, advance);
}
int TPrint::NextLineTop() const {
    return layout_->NextLineTop();
}
QRect TPrint::ColumnRect(int column) const {
    const TPrintRect r = layout_->ColumnRect(column);
    // Right and Bottom lie just outside the column, while this QRect constructor takes corners
    // inside it: Left 100 and Right 300 give pixels 100 to 299, width 200.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}
void TPrint::DrawLine(uint32_t colour, int width, int x1, int y1, int x2, int y2) {
    layout_->DrawLine(colour, width, x1, y1, x2, y2);
}
int TPrint::LineNumber() const {
    return layout_->LineNumber();
}
void TPrint::SetLineNumber(int n) {
    layout_->SetLineNumber(n);
}
void TPrint::NewPage() {
    layout_->NewPage();
}
int TPrint::Px(int pixels600) const {
    return layout_->Px(pixels600);
}
void TPrint::EndDocument() {
    canvas_->End();
}

// Carries out a pending break first, so that direct drawing lands on the new page. Merely asking
// for the canvas after NewPage therefore starts that page and counts it.
QPainter* TPrint::Canvas() const {
    canvas_->Realize();
    return canvas_->painter.isActive() ? &canvas_->painter : nullptr;
}
int TPrint::Pages() const {
    return canvas_->Pages();
}
QRect TPrint::ClipRect() const {
    return QRect(0, 0, layout_->PageWidth(), layout_->PageHeight());
}
