/*
 * Edits a table of item codes, items_.Codes[direction][bank][word], which the list, file, link and
 * print actions share. The set lists are redrawn from that table by refreshSetList and hold no
 * data of their own, so a change to the table needs a refresh to become visible. RowTarget turns a
 * list row into bank and word from device type, extension and chosen bank, and drawing and editing
 * must pass it the same values. Direction 0 is input and 1 is output throughout.
 */
#include "maintenance/ui/TCAnybusMonitorSetting.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <filesystem>

#include "link/TWinComms.h"
#include "maintenance/AnybusStaticSettings.h"
#include "maintenance/DebugNumber.h"
#include "platform/CommaText.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TPrint.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCAnybusMonitorSetting.h"

TCAnybusMonitorSetting* CAnybusMonitorSetting = nullptr;

namespace {
const char* const kSection = "CAnybusMonitorSetting";
const char* const kFilter = "Anybus item file (*.zai)|*.zai";
constexpr int kEmpty = TAnybusStaticItems::EmptyCode;

// Creates a missing item on first use, so callers can write to any cell inside the current row and
// column counts. Unlike a plain display cell it is selectable, which the row selection of the
// lists needs.
QTableWidgetItem* Cell(QTableWidget* g, int r, int c) {
    QTableWidgetItem* it = g->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        g->setItem(r, c, it);
    }
    return it;
}

// A list of whole rows, one chosen at a time, headed by the comma-separated titles.
// The column titles come from the text table (section of the window, key = the grid's name),
// the built-in titles when it has none.
void SetUpRowList(QTableWidget* list, const char* titles) {
    // The grid's object name is the key in the text table, so renaming a grid in the form loses
    // its translated titles.
    const std::string text =
        Language ? Language->ReadString(kSection, list->objectName(), titles).toStdString()
                 : std::string(titles);
    QStringList heads;
    for (const std::string& h : commatext::split(text)) heads << QString::fromStdString(h);
    // The number of titles sets the number of columns. A translated text must keep four titles for
    // a set list and two for an item list, because the rows are filled by fixed column numbers.
    list->setColumnCount(int(heads.size()));
    list->setHorizontalHeaderLabels(heads);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Shows the low 16 bits as four hex digits, so 10 becomes 000A. The empty code gives blank text
// instead of 00FE.
QString CodeText(int code) {
    return code == kEmpty ? QString() : QString::asprintf("%04X", unsigned(code) & 0xFFFF);
}

QString AnybusFolder() {
    const std::filesystem::path folder = home::file("AnybusItems");
    std::error_code ec;
    // The error code overload does not throw, and its result is ignored: if the folder cannot be
    // made, the dialog is still opened with that path.
    std::filesystem::create_directories(folder, ec);
    return QString::fromStdString(folder.string());
}
}  // namespace

TCAnybusMonitorSetting::TCAnybusMonitorSetting(QWidget* owner)
    : QWidget(owner), ui(new Ui::TCAnybusMonitorSetting), frame_(this, kSection) {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp);
    for (int b = 0; b < 8; ++b) ui->ComboBox_Bank->addItem(QString::number(b));
    const char* setTitles[2] = {"Bank,Data,Code,Item", "Bank,Data,Code,Contents"};
    const char* itemTitles[2] = {"Code,Item", "Code,Contents"};
    // One pass per direction. The lambdas capture d by value, since the loop variable is gone when
    // they run.
    for (int d = 0; d < 2; ++d) {
        QTableWidget* s = SetList(d);
        SetUpRowList(s, setTitles[d]);
        s->setStyleSheet(
            "QTableWidget::item:selected { background: rgb(208, 208, 255); color: black; }");
        s->horizontalHeader()->setStretchLastSection(true);
        s->setColumnWidth(0, 50);
        s->setColumnWidth(1, 70);
        s->setColumnWidth(2, 60);
        s->verticalHeader()->setDefaultSectionSize(18);
        QTableWidget* i = ItemList(d);
        SetUpRowList(i, itemTitles[d]);
        i->horizontalHeader()->setStretchLastSection(true);
        i->verticalHeader()->setDefaultSectionSize(18);
        for (int p = 1; p <= 31; ++p) ProgramBox(d)->addItem(QString::number(p));
        for (int s2 = 1; s2 <= 32; ++s2) StepBox(d)->addItem(QString::number(s2));
        connect(GroupBox(d), &QComboBox::activated, this, [this, d] { FillItemList(d); });
        // The program and step boxes refill the list of the page shown, which is the page the user
        // must be on to reach them.
        connect(ProgramBox(d), &QComboBox::activated, this, [this] { FillItemList(Direction()); });
        connect(StepBox(d), &QComboBox::activated, this, [this] { FillItemList(Direction()); });
    }
    ui->BitBtn_Clear->setVisible(false);
    connect(ui->ComboBox_DeviceType, &QComboBox::activated, this, [this] { LayOut(); });
    connect(ui->ComboBox_Extension, &QComboBox::activated, this, [this] { LayOut(); });
    // The chosen bank applies to both directions, so both lists are redrawn, including the one on
    // the hidden page.
    connect(ui->ComboBox_Bank, &QComboBox::activated, this, [this] {
        refreshSetList(0);
        refreshSetList(1);
    });
    // All buttons share one handler and are told apart by their Tag property. A button without one
    // gives 0, which BitBtnClick ignores.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        const int tag = b->property("Tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    }
    frame_.OwnSettings = [this](IniFile& ini, int mode) {
        if (mode == 0) {
            const int s = ini.readInteger(kSection, "SNoItemIndex", 0);
            // An index that no longer fits the list selects no unit. Unit() then gives 0, and the
            // link actions report a failure instead of addressing a wrong unit.
            ui->Sp->setCurrentIndex(s >= 0 && s < ui->Sp->count() ? s : -1);
        } else {
            ini.writeInteger(kSection, "SNoItemIndex", ui->Sp->currentIndex());
        }
    };
    if (Language) Language->Translate(this);
}

TCAnybusMonitorSetting::~TCAnybusMonitorSetting() {
    // Cleared only if it still names this window, so that a newer window's pointer survives.
    if (CAnybusMonitorSetting == this) CAnybusMonitorSetting = nullptr;
}

int TCAnybusMonitorSetting::Unit() const {
    // Parses the shown text, with 0 when it holds no number. Callers treat values below 1 as no
    // unit.
    return numberinput::Int(ui->Sp->currentText(), 0);
}

QTableWidget* TCAnybusMonitorSetting::SetList(int d) const {
    return d == 0 ? ui->StringGrid_SetList_Inp : ui->StringGrid_SetList_Out;
}
QTableWidget* TCAnybusMonitorSetting::ItemList(int d) const {
    return d == 0 ? ui->StringGrid_ItemList_Inp : ui->StringGrid_ItemList_Out;
}
QComboBox* TCAnybusMonitorSetting::GroupBox(int d) const {
    return d == 0 ? ui->ComboBox_ItemList_Inp : ui->ComboBox_ItemList_Out;
}
QComboBox* TCAnybusMonitorSetting::ProgramBox(int d) const {
    return d == 0 ? ui->ComboBox_ProgramNoInp : ui->ComboBox_ProgramNoOut;
}
QComboBox* TCAnybusMonitorSetting::StepBox(int d) const {
    return d == 0 ? ui->ComboBox_StepNoInp : ui->ComboBox_StepNoOut;
}

int TCAnybusMonitorSetting::Direction() const {
    // Any page other than the second counts as input, so the result is a valid array index even
    // when no page is current.
    return ui->PageControl->currentIndex() == 1 ? 1 : 0;
}

void TCAnybusMonitorSetting::ShowPage(int d) {
    ui->PageControl->setCurrentIndex(d);
}

void TCAnybusMonitorSetting::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Loading the lists and resetting the boxes happens once. A later show must not discard the
    // choices and edits made so far.
    if (started_) return;
    started_ = true;
    ui->ComboBox_Bank->setCurrentIndex(0);
    ui->ComboBox_DeviceType->setCurrentIndex(0);
    ui->ComboBox_Extension->setCurrentIndex(0);
    for (int d = 0; d < 2; ++d) {
        ProgramBox(d)->setCurrentIndex(0);
        StepBox(d)->setCurrentIndex(0);
    }
    items_.LoadItemLists(&groups_[0], &groups_[1]);
    for (int d = 0; d < 2; ++d) {
        GroupBox(d)->clear();
        // Entries are added in the order of groups_[d], so a box index is also the index of the
        // group. FillItemList relies on this, and sorting the box would break it.
        for (const auto& g : groups_[d])
            GroupBox(d)->addItem(QString::fromStdString(g.name), g.program);
    }
    LayOut();
    // Output is handled first and input second, so that the window ends up showing the input page.
    for (int d : {1, 0}) {
        ShowPage(d);
        GroupBox(d)->setCurrentIndex(GroupBox(d)->count() > 0 ? 0 : -1);
        FillItemList(d);
    }
}

// Sets the row count from device type and extension and then redraws both lists. The count has to
// come first, because refreshSetList fills as many rows as the grid has.
void TCAnybusMonitorSetting::LayOut() {
    const int dev = ui->ComboBox_DeviceType->currentIndex();
    const int ext = ui->ComboBox_Extension->currentIndex();
    const int rows = anybusstatic::SetListRows(dev, ext);
    for (int d = 0; d < 2; ++d) SetList(d)->setRowCount(rows);
    // Outside StaticNormal the list follows the bank chosen in the box, so the box and its label
    // are shown only then.
    const bool quadruple = ext != anybusstatic::StaticNormal;
    ui->ComboBox_Bank->setVisible(quadruple);
    ui->Label_BankNo->setVisible(quadruple);
    refreshSetList(0);
    refreshSetList(1);
}

void TCAnybusMonitorSetting::refreshSetList(int d) {
    QTableWidget* g = SetList(d);
    const int dev = ui->ComboBox_DeviceType->currentIndex();
    const int ext = ui->ComboBox_Extension->currentIndex();
    const int n = anybusstatic::RowsPerBank(dev, ext);
    // Spans of the previous layout would otherwise stay and hide bank numbers in rows that are now
    // separate.
    g->clearSpans();
    for (int r = 1; r <= g->rowCount(); ++r) {
        int bank = 0, word = 0;
        // RowTarget counts rows from 1 while the grid counts from 0, hence r here and r - 1 for
        // the cells.
        anybusstatic::RowTarget(dev, ext, ui->ComboBox_Bank->currentIndex(), r, bank, word);
        const int code = items_.Codes[d][bank][word];
        QTableWidgetItem* b = Cell(g, r - 1, 0);
        b->setText(QString::number(bank));
        b->setTextAlignment(Qt::AlignCenter);
        b->setBackground(g->palette().button());
        Cell(g, r - 1, 1)->setText(QString::asprintf("Data %d", word));
        Cell(g, r - 1, 1)->setBackground(g->palette().button());
        Cell(g, r - 1, 2)->setText(CodeText(code));
        Cell(g, r - 1, 2)->setBackground(g->palette().button());
        std::string name;
        // The name stays blank for an empty word and also for a code the item lists do not know.
        // Such a code is still visible in its own column.
        Cell(g, r - 1, 3)
            ->setText(code != kEmpty && items_.ItemName(d, code, name)
                          ? QString::fromStdString(name)
                          : QString());
    }
    // The bank column is one merged cell per bank.
    const int span = ext == anybusstatic::StaticNormal ? n : g->rowCount();
    // The last span is cut to the rows left: with 20 rows and a span of 8 the merged cells start
    // at rows 0, 8 and 16 and cover 8, 8 and 4 rows. The test span > 1 skips pointless one-row
    // merges and also keeps a span of 0 from looping forever.
    for (int r = 0; r + 1 < g->rowCount() && span > 1; r += span)
        g->setSpan(r, 0, std::min(span, g->rowCount() - r), 1);
}

// Reads the number stored behind the cell, not its text, because the text is hexadecimal and blank
// for the empty code. A missing row or an unreadable number gives the empty code.
int TCAnybusMonitorSetting::ItemCode(int d, int row) const {
    QTableWidgetItem* it = ItemList(d)->item(row, 0);
    if (!it) return kEmpty;
    int64_t v = 0;
    return debugnumber::Parse(it->data(Qt::UserRole).toString().toStdString(), v) ? int(v) : kEmpty;
}

// Rebuilds the list from the chosen group's section in the item file. The group's program value
// selects how a code is formed: 0 takes the key as the code, 1 combines it with program and step,
// and other values combine it with program and item kind.
void TCAnybusMonitorSetting::FillItemList(int d) {
    QTableWidget* list = ItemList(d);
    list->setRowCount(0);
    const int gi = GroupBox(d)->currentIndex();
    const int program =
        gi >= 0 && size_t(gi) < groups_[d].size() ? groups_[d][size_t(gi)].program : 0;
    // The boxes are shown or hidden before the return below, so that without a group none of them
    // stays visible.
    ProgramBox(d)->setVisible(gi >= 0 && program != 0);
    findChild<QLabel*>(d == 0 ? "Label_ProgramNoInp" : "Label_ProgramNoOut")
        ->setVisible(gi >= 0 && program != 0);
    StepBox(d)->setVisible(gi >= 0 && program == 1);
    findChild<QLabel*>(d == 0 ? "Label_StepNoInp" : "Label_StepNoOut")
        ->setVisible(gi >= 0 && program == 1);
    if (gi < 0) return;
    const std::string section = groups_[d][size_t(gi)].name;
    IniFile ini(d == 0 ? items_.InputFileName : items_.OutputFileName);
    int row = 0;
    for (const std::string& key : ini.keys(section)) {
        // This key describes the group itself and is not an item.
        if (key == "Program") continue;
        const int item = int(debugnumber::Or(key, 0));
        int code = item;
        if (program != 0) {
            // The second part of the code is the chosen step for program 1. For other nonzero
            // values it is read from the item's own entry in the file, so it can differ from row
            // to row.
            const int x = program == 1
                              ? numberinput::Int(StepBox(d)->currentText(), 0)
                              : TAnybusStaticItems::ItemKind(ini.readString(section, key, ""));
            code = anybusstatic::MakeItemCode(numberinput::Int(ProgramBox(d)->currentText(), 0), x,
                                              item);
        }
        // The row must exist before Cell puts an item into it, since setItem has no effect outside
        // the grid.
        list->setRowCount(row + 1);
        QTableWidgetItem* c = Cell(list, row, 0);
        // The code is stored as decimal text for ItemCode to parse. Code 26 is stored as 26 but
        // shown as 001A.
        c->setData(Qt::UserRole, QString::number(code));
        c->setText(CodeText(code));
        c->setTextAlignment(Qt::AlignCenter);
        std::string name;
        Cell(list, row, 1)
            ->setText(items_.ItemName(d, code, name) ? QString::fromStdString(name) : QString());
        ++row;
    }
}

void TCAnybusMonitorSetting::BitBtnClick(int tag) {
    const int d = Direction();
    const int dev = ui->ComboBox_DeviceType->currentIndex();
    const int ext = ui->ComboBox_Extension->currentIndex();
    switch (tag) {
        case 1:
        case 2: {
            QTableWidget* s = SetList(d);
            const int r = s->currentRow();
            // Without a selected target row there is no word to change, so Add and Delete do
            // nothing.
            if (r < 0) return;
            int bank = 0, word = 0;
            anybusstatic::RowTarget(dev, ext, ui->ComboBox_Bank->currentIndex(), r + 1, bank, word);
            if (tag == 1) {
                const int ir = ItemList(d)->currentRow();
                // Add without a chosen item writes the empty code, which has the same effect on
                // the word as Delete.
                items_.Codes[d][bank][word] = ir >= 0 ? ItemCode(d, ir) : kEmpty;
                // Moving to the next row lets repeated clicks on Add fill consecutive words. On
                // the last row the selection stays.
                if (r + 1 < s->rowCount()) s->selectRow(r + 1);
            } else {
                items_.Codes[d][bank][word] = kEmpty;
            }
            refreshSetList(d);
            return;
        }
        case 11: {
            const QString path = TFileDialog::Open(this, "", AnybusFolder(), kFilter, "zai");
            if (path.isEmpty()) return;
            int type = 0, extension = 0;
            anybusstatic::ReadItemFile(path.toStdString(), type, extension, items_.Codes);
            // Setting an index from code does not raise activated, so the boxes cannot trigger
            // LayOut themselves. It is called below, once both hold their new values.
            ui->ComboBox_DeviceType->setCurrentIndex(type >= 0 && type < 6 ? type : -1);
            ui->ComboBox_Extension->setCurrentIndex(extension >= 0 && extension < 2 ? extension
                                                                                    : -1);
            LayOut();
            return;
        }
        case 12: {
            const QString path = TFileDialog::Save(this, "", AnybusFolder(), kFilter, "zai");
            if (path.isEmpty()) return;
            // A successful save gives no message. Without Msge a failed one is silent as well.
            if (!anybusstatic::WriteItemFile(path.toStdString(), dev, ext, items_.Codes) && Msge)
                Msge->ShowWarning(6);
            return;
        }
        case 13: {
            // The table is sent only after the user confirms. Nothing has been read or changed
            // before this point.
            if (!TFeatureFrame::Confirm(2)) return;
            AnybusItemsRecord rec;
            // The record is flat: 8 banks of 16 words for input, then the same for output.
            // Direction 1, bank 2, word 5 goes to (8 + 2) * 16 + 5 = 165, and the last index is
            // 255. The casts keep the 16-bit pattern, so 36864 is stored as -28672.
            for (int dd = 0; dd < 2; ++dd)
                for (int b = 0; b < 8; ++b)
                    for (int k = 0; k < 16; ++k)
                        rec.words[(dd * 8 + b) * 16 + k] =
                            int16_t(uint16_t(items_.Codes[dd][b][k]));
            const int unit = Unit();
            // A missing unit or link counts as result 2 and gives the same warning as a failed
            // transfer. Result 1 is kept apart for the version message.
            const int r =
                unit >= 1 && WinComms ? WinComms->TransferAnybusItems(unit, rec, true) : 2;
            if (Msge) {
                if (r == 0)
                    Msge->ShowInformation(8);
                else
                    Msge->ShowWarning(r == 1 ? kVersionMessage : 6);
            }
            return;
        }
        case 14: {
            AnybusItemsRecord rec;
            const int unit = Unit();
            const int r =
                unit >= 1 && WinComms ? WinComms->TransferAnybusItems(unit, rec, false) : 2;
            // Returns before any box or code is touched, so a failed receive leaves the edited
            // table as it was.
            if (r != 0) {
                if (Msge) Msge->ShowWarning(r == 1 ? kVersionMessage : 6);
                return;
            }
            ui->ComboBox_DeviceType->setCurrentIndex(
                rec.deviceType >= 0 && rec.deviceType < 6 ? rec.deviceType : -1);
            // The record's extension is 2 higher than the box index: 2 selects entry 0, 3 selects
            // entry 1, and any other value leaves the box without a selection.
            const int e = rec.extension - 2;
            ui->ComboBox_Extension->setCurrentIndex(e == 0 || e == 1 ? e : -1);
            // Uses the same index formula as Transmit. The cast to uint16_t undoes the sign, so
            // -28672 becomes 36864 again and not a negative code.
            for (int dd = 0; dd < 2; ++dd)
                for (int b = 0; b < 8; ++b)
                    for (int k = 0; k < 16; ++k)
                        items_.Codes[dd][b][k] = uint16_t(rec.words[(dd * 8 + b) * 16 + k]);
            LayOut();
            return;
        }
        case 15:
            print();
            return;
        case 17:
            frame_.Close();
            return;
        default:
            return;
    }
}

void TCAnybusMonitorSetting::print() {
    TPrint p;
    const QString caption = windowTitle();
    // Nothing has been printed yet when the document cannot be begun, so there is nothing to end.
    if (!p.BeginDocument(caption, 0)) return;
    enum { Left = 0, Centre = 1, Right = 2, Advance = 3 };
    const int dev = ui->ComboBox_DeviceType->currentIndex();
    const int ext = ui->ComboBox_Extension->currentIndex();
    const int n = anybusstatic::RowsPerBank(dev, ext);
    p.SetFontSize(8);
    // The page has two halves of 8 columns. The left table uses columns 0 to 3 and the right one
    // columns 8 to 11.
    p.SetColumns(16);
    for (int d = 0; d < 2; ++d) {
        p.PrintTitle(caption, 14, 1, true);
        p.SkipLines(1);
        const std::string date =
            DBase ? DBase->FormatDateTime(DBase->DateFormat, datetime::now()) : std::string();
        p.PrintLine("The printing date : " + QString::fromStdString(date));
        p.SkipLines(2);
        p.PrintColumn(0, "SP No.", Left);
        p.PrintColumn(2, ui->Sp->currentText(), Left);
        // An empty text with Advance follows each finished row. The calls before it place texts
        // side by side on the same line.
        p.PrintColumn(0, "", Advance);
        p.PrintColumn(0, "Device type:", Left);
        p.PrintColumn(2, ui->ComboBox_DeviceType->currentText(), Left);
        p.PrintColumn(4, ui->ComboBox_Extension->currentText(), Left);
        p.SkipLines(2);
        p.PrintColumn(0, ui->PageControl->tabText(d), Left);
        p.SkipLines(2);
        p.DrawRule(0, 6, false);
        p.DrawRule(8, 14, true);
        QTableWidget* s = SetList(d);
        for (int c = 0; c < 4; ++c) {
            // The titles come from the list on screen, so the printout has the same translated
            // headings.
            const QString t =
                s->horizontalHeaderItem(c) ? s->horizontalHeaderItem(c)->text() : QString();
            p.PrintColumn(c, t, c < 3 ? Centre : Left);
            p.PrintColumn(8 + c, t, c < 3 ? Centre : Left);
        }
        p.PrintColumn(0, "", Advance);
        // Banks are printed in pairs four apart: pair 1 puts bank 1 on the left and bank 5 on the
        // right. Four pairs cover all 8 banks, whichever bank is chosen in the window.
        for (int pair = 0; pair < 4; ++pair) {
            p.DrawRule(0, 6, false);
            p.DrawRule(8, 14, true);
            for (int w = 0; w < n; ++w) {
                for (int half = 0; half < 2; ++half) {
                    const int bank = pair + 4 * half, col = 8 * half;
                    const int code = items_.Codes[d][bank][w];
                    p.PrintColumn(col, QString::number(bank), Centre);
                    p.PrintColumn(col + 1, QString::number(w), Centre);
                    // An empty word still prints its bank and number, so the two halves stay
                    // aligned and free words can be seen.
                    if (code != kEmpty) {
                        p.PrintColumn(col + 2, QString::asprintf("%4.4X", unsigned(code) & 0xFFFF),
                                      Centre);
                        std::string name;
                        if (items_.ItemName(d, code, name))
                            p.PrintColumn(col + 3, QString::fromStdString(name), Left);
                    }
                }
                p.PrintColumn(0, "", Advance);
            }
        }
        p.DrawRule(0, 6, false);
        p.DrawRule(8, 14, true);
        // The break stands between the two directions only. After the second it would add a blank
        // sheet.
        if (d == 0) p.NewPage();
    }
    p.EndDocument();
}
