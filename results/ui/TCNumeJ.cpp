/*
 * Shows the judgement of each measured item of one result in two side by side tables: block names
 * on the left, items with their judgement on the right. For each right-hand row, blockOf finds the
 * block and item, ItemCode takes the code from the result's bit fields, and CodeText words it.
 * Everything is filled in the constructor, so the result is not needed afterwards.
 */
#include "results/ui/TCNumeJ.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

#include "shell/ui/TLanguage.h"
#include "ui_TCNumeJ.h"

TCNumeJ* CNumeJ = nullptr;

namespace {
const char* const kNames[16] = {
    "Torque", "Time",  "Angle",  "TR(Standard)", "TR(Final)", "TR(Final)%", "I.Torque", "Torque",
    "Time",   "Angle", "Torque", "Time",         "Angle",     "Torque",     "Time",     "Angle"};
// Block and item of the right grid's data rows 1 to 16.
void blockOf(int row, int& block, int& k) {
    // Block 0 has seven items, the other three blocks three each. Row 12 gives block 1 + 4 / 3 = 2
    // and item 4 % 3 = 1; row 16 gives block 3, item 2.
    if (row <= 7) {
        block = 0;
        k = row - 1;
    } else {
        block = 1 + (row - 8) / 3;
        k = (row - 8) % 3;
    }
}
QTableWidgetItem* cell(const QString& text, Qt::Alignment align) {
    auto* it = new QTableWidgetItem(text);
    it->setTextAlignment(align | Qt::AlignVCenter);
    // Enabled alone, without the selectable and editable flags, makes the cell display only.
    it->setFlags(Qt::ItemIsEnabled);
    return it;
}
}  // namespace

int TCNumeJ::ItemCode(const ZEVNUME& r, int block, int k) {
    // NoJudgeMask holds the blocks in reverse order: bits 0 to 2 for block 3, 3 to 5 for block 2,
    // 6 to 8 for block 1 and 9 to 15 for block 0. A set bit outranks the judge bits and gives 4,
    // which is shown as an empty text.
    static const int noJudgeBase[4] = {9, 6, 3, 0};
    if (r.NoJudgeMask & (1u << (k + noJudgeBase[block]))) return 4;
    const uint16_t w = r.JudgeBits[block];
    // The low byte carries the "-NG" bits and the high byte the "+NG" bits. With 0x0104, item 0
    // gives 1 ("+NG"), item 2 gives 2 ("-NG") and item 1 gives 0 ("OK").
    return (((w & 0xFF) >> k) & 1) * 2 + (((w >> 8) >> k) & 1);
}

QString TCNumeJ::CodeText(int code) {
    switch (code) {
        case 0:
            return "OK";
        case 1:
            return "+NG";
        case 2:
            return "-NG";
        case 3:
            return "+-NG";
        default:
            return "";
    }
}

TCNumeJ::TCNumeJ(QWidget* owner, const ZEVNUME& result) : QDialog(owner), ui(new Ui::TCNumeJ) {
    ui->setupUi(this);
    QTableWidget* left = ui->StringGrid2;
    left->setColumnCount(1);
    left->setRowCount(5);
    left->horizontalHeader()->setVisible(false);
    left->verticalHeader()->setVisible(false);
    left->setColumnWidth(0, 86);
    QTableWidget* right = ui->StringGrid;
    right->setColumnCount(2);
    right->setRowCount(18);
    right->setHorizontalHeaderLabels({"Name", "Judge"});
    right->horizontalHeader()->setFixedHeight(16);
    right->verticalHeader()->setVisible(false);
    right->setColumnWidth(0, 113);
    right->setColumnWidth(1, 64);
    // Rows of 16 pixels, whatever the font would ask for; the left grid's blocks span exactly
    // the rows of their items (the grid lines lie inside the rows here).
    left->verticalHeader()->setMinimumSectionSize(1);
    right->verticalHeader()->setMinimumSectionSize(1);
    right->verticalHeader()->setDefaultSectionSize(16);
    // The heights add up to 272, the same as the right grid's 16 pixel header plus 16 rows of 16.
    // A change to the items of a block must be made here, in kNames and in blockOf.
    const int heights[5] = {16, 7 * 16, 3 * 16, 3 * 16, 3 * 16};
    const char* labels[5] = {"Judge", "Final", "Judge 1", "Judge 2", "Judge 3"};
    for (int r = 0; r < 5; ++r) {
        left->setRowHeight(r, heights[r]);
        left->setItem(r, 0, cell(labels[r], Qt::AlignHCenter));
    }
    for (int row = 1; row <= 16; ++row) {
        int block = 0, k = 0;
        blockOf(row, block, k);
        right->setRowHeight(row - 1, 16);
        right->setItem(row - 1, 0, cell(kNames[row - 1], Qt::AlignLeft));
        right->setItem(row - 1, 1, cell(CodeText(ItemCode(result, block, k)), Qt::AlignHCenter));
    }
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    if (Language) Language->Translate(this);
}

void TCNumeJ::Run(QWidget* owner, const ZEVNUME& result) {
    // The global is valid only while the modal dialog runs; the destructor resets it.
    CNumeJ = new TCNumeJ(owner, result);
    CNumeJ->exec();
    delete CNumeJ;
}

TCNumeJ::~TCNumeJ() {
    if (CNumeJ == this) CNumeJ = nullptr;
}

QString TCNumeJ::Cell(int row, int col) const {
    // Row 0 stands for the header, so data row 1 is table row 0. A cell without an item reads as
    // empty.
    if (row == 0) return col == 0 ? "Name" : "Judge";
    QTableWidgetItem* it = ui->StringGrid->item(row - 1, col);
    return it ? it->text() : QString();
}

void TCNumeJ::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(e);
}
