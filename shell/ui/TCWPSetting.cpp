/*
 * Edits the 32 work position names held by DBase in a grid of two columns. Showing the dialog
 * loads the names, OK writes them back before accepting, and Cancel leaves the table alone.
 * ExchangeNames copies in both directions, and CutName shortens a name without splitting a UTF-8
 * character.
 */
#include "shell/ui/TCWPSetting.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <cstring>

#include "shell/TDBase.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCWPSetting.h"

TCWPSetting* CWPSetting = nullptr;

namespace {
// One header row and 32 names, so table entry k sits in grid row k + 1; ExchangeNames relies on
// this.
constexpr int kRows = 33;
constexpr int kWidths[2] = {64, 126};

QTableWidgetItem* fixedItem(const QString& text) {
    auto* it = new QTableWidgetItem(text);
    // Enabled is the only flag, so these cells can be neither edited nor selected.
    it->setFlags(Qt::ItemIsEnabled);
    it->setTextAlignment(Qt::AlignCenter);
    it->setBackground(QColor(212, 208, 200));
    return it;
}
}  // namespace

TCWPSetting::TCWPSetting(QWidget* owner) : QDialog(owner), ui(new Ui::TCWPSetting) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);  // the caller reads the result, then deletes
    QTableWidget* g = ui->StringGrid;
    g->setRowCount(kRows);
    g->setColumnCount(2);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(18);
    for (int c = 0; c < 2; ++c) g->setColumnWidth(c, kWidths[c]);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setItem(0, 0, fixedItem("No"));
    g->setItem(0, 1, fixedItem("Name"));
    for (int r = 1; r < kRows; ++r) {
        g->setItem(r, 0, fixedItem(QString::asprintf("%2.2d", r)));
        auto* name = new QTableWidgetItem;
        name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        g->setItem(r, 1, name);
    }
    connect(g, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { StringGridSelectCell(row, col); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] {
        if (DBase) ExchangeNames(DBase->WorkPositionNames, 1);
        accept();
    });
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (Language) Language->Translate(this);
    // Wide enough for its title: the grid takes the extra width, the buttons stay centred.
    const int extra = TWindowKit::TitleWidth(this) - width();
    if (extra > 0) {
        resize(width() + extra, height());
        g->resize(g->width() + extra, g->height());
        g->horizontalHeader()->setStretchLastSection(true);
        // With 40 extra pixels each button moves 20 to the right.
        for (QPushButton* b : {ui->BitBtn1, ui->BitBtn2}) b->move(b->x() + extra / 2, b->y());
    }
}

TCWPSetting::~TCWPSetting() {
    if (CWPSetting == this) CWPSetting = nullptr;
}

QTableWidget* TCWPSetting::Grid() const {
    return ui->StringGrid;
}

void TCWPSetting::showEvent(QShowEvent* e) {
    // Runs on each show, so text typed earlier but not confirmed is replaced by the stored names.
    if (DBase) ExchangeNames(DBase->WorkPositionNames, 0);
    QDialog::showEvent(e);
}

// Only the names can be edited; the numbers and the header cannot.
void TCWPSetting::StringGridSelectCell(int row, int col) {
    ui->StringGrid->setEditTriggers(row >= 1 && col == 1 ? QAbstractItemView::AllEditTriggers
                                                         : QAbstractItemView::NoEditTriggers);
}

std::string TCWPSetting::CutName(const std::string& utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes) return utf8;
    // Example with a limit of 4: "abcé" has 5 bytes. Byte 4 is the second byte of é, so n drops to
    // 3, where the lead byte stops the loop, and "abc" remains.
    size_t n = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (n > 0 && (uint8_t(utf8[n]) & 0xC0) == 0x80) --n;
    return utf8.substr(0, n);
}

// Direction 0 fills the grid from the table; other values write the grid to the table, which must
// have 32 entries of 16 bytes.
void TCWPSetting::ExchangeNames(char (*table)[16], int direction) {
    QTableWidget* g = ui->StringGrid;
    if (direction == 0) {
        for (int k = 0; k < 32; ++k)
            g->item(k + 1, 1)->setText(QString::fromUtf8(table[k], int(strnlen(table[k], 16))));
        return;
    }
    // Moving the current cell commits an open editor, so that its text counts.
    g->setCurrentCell(0, 0);
    // Old names are cleared first, or a shorter new name would keep the tail of the old one.
    std::memset(table, 0, 32 * 16);
    for (int k = 0; k < 32; ++k) {
        QTableWidgetItem* it = g->item(k + 1, 1);
        // The default limit of CutName must not exceed 16, or the copy below would run into the
        // next entry.
        const std::string name = CutName(it->text().toStdString());
        // Puts the shortened name back so that the grid shows what is stored.
        it->setText(QString::fromStdString(name));
        std::memcpy(table[k], name.data(), name.size());
    }
}
