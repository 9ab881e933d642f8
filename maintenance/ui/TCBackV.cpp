/*
 * Decodes a backup image into display widgets and prints them. The first show runs FormShow, which
 * loads the item names, fills the settings pages through BackupOthers::From and then has
 * TabControlChange fill the item grid for the current tab. Print takes the settings from the
 * widgets, so it needs a window that has been shown, but reads the item codes from the image
 * again, because the grid holds just one tab at a time. Nothing here writes to the image.
 */
#include "maintenance/ui/TCBackV.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <functional>

#include "maintenance/BackupOthers.h"
#include "platform/DateTime.h"
#include "shell/FPRNT.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TPrint.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCBackV.h"

TCBackV* CBackV = nullptr;

namespace {

// The grid has 8 * 14 = 112 rows, and a row number splits back by division: row 30 is bank 30 / 14
// = 2, data 30 % 14 = 2.
const int kRowsPerBank = 14;
const int kBanks = 8;
const char kTitle[] = "Backup others";

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
// The empty marker becomes a blank cell; other codes get at least four hex digits, so 26 shows as
// "001A".
QString codeText(int code) {
    return code == TAnybusStaticItems::EmptyCode ? QString() : QString::asprintf("%04X", code);
}
// Shows without taking input.
void showOnly(QWidget* w) {
    // The widget stays enabled and so is not greyed out. Mouse events pass it and its children by,
    // and without a focus policy it can't be reached by the keyboard either.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

TCBackV::TCBackV(const BackupImage& image, QWidget* owner)
    : QWidget(owner),
      ui(new Ui::TCBackV),
      frame_(this, "CBackV"),
      image_(std::make_unique<BackupImage>(image)),
      items_(std::make_unique<TAnybusStaticItems>()) {
    ui->setupUi(this);
    ui->TabControl_AnybusStatic->addTab("Input");
    ui->TabControl_AnybusStatic->addTab("Output");
    ui->ComboBox_Anybus_Extension->addItems(
        {"Normal", "Quadruple", "Static normal", "Static quadruple"});
    QTableWidget* g = ui->StringGrid_AnybusStatic;
    g->setColumnCount(4);
    g->setRowCount(kBanks * kRowsPerBank);
    g->setHorizontalHeaderLabels({"Bank", "Data", "Code", "Item"});
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(18);
    const int widths[] = {64, 64, 64, 220};
    for (int c = 0; c < 4; ++c) g->setColumnWidth(c, widths[c]);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Column 0 shows each bank as one cell across its rows.
    for (int b = 0; b < kBanks; ++b) g->setSpan(b * kRowsPerBank, 0, kRowsPerBank, 1);
    // FormShow still sets this group from the image, but it is neither visible nor printed.
    ui->AB_Sig->hide();
    // Disabling the box disables its children too; setText from code still works on them.
    ui->GroupBox_EtherNetIP->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(ui->PS_Pot1), static_cast<QWidget*>(ui->PS_Pot2),
                       static_cast<QWidget*>(ui->AB_Use), static_cast<QWidget*>(ui->AB_Sig),
                       static_cast<QWidget*>(ui->ComboBox_Anybus_Extension),
                       static_cast<QWidget*>(ui->CheckBox_Use_SN)})
        showOnly(w);
    // The focus policy set on a group does not reach its children, so each radio button needs its
    // own call or the arrow keys could still change the choice.
    for (QRadioButton* r : findChildren<QRadioButton*>()) showOnly(r);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    // Connected after the tabs are added: adding the first tab to an empty bar emits
    // currentChanged, which would fill the grid before FormShow has loaded the item names.
    connect(ui->TabControl_AnybusStatic, &QTabBar::currentChanged, this,
            [this] { TabControlChange(); });
    if (Language) Language->Translate(this);
}

TCBackV::~TCBackV() {
    // Cleared only while it still points here, so that destroying one window can't drop the
    // pointer to another.
    if (CBackV == this) CBackV = nullptr;
}

QTableWidget* TCBackV::Grid() const {
    return ui->StringGrid_AnybusStatic;
}
QTabBar* TCBackV::GridTabs() const {
    return ui->TabControl_AnybusStatic;
}

void TCBackV::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Qt also sends a show event when a minimized window comes back; the flag keeps that from
    // resetting the page and tab the user had chosen.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TCBackV::setRadio(QWidget* group, int index) {
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
    for (QRadioButton* r : buttons) {
        // Qt won't let the checked button of an exclusive group be unchecked, so exclusivity is
        // off while the state is set. Buttons are matched by object name: index 2 in PS_Pot1
        // checks "PS_Pot1_item2" and unchecks the rest.
        r->setAutoExclusive(false);
        r->setChecked(r->objectName() == group->objectName() + "_item" + QString::number(index));
        r->setAutoExclusive(true);
    }
}

// Gives an empty string when no button is checked, as after setRadio with an index that has no
// button.
QString TCBackV::radioText(QWidget* group) const {
    for (QRadioButton* r : group->findChildren<QRadioButton*>())
        if (r->isChecked()) return r->text();
    return {};
}

// Looks for the name among labels, then group boxes, then check boxes, and gives an empty string
// if none has it. Print uses it so that the paper carries the same wording as the screen.
QString TCBackV::caption(const char* name) const {
    if (auto* l = findChild<QLabel*>(name)) return l->text();
    if (auto* b = findChild<QGroupBox*>(name)) return b->title();
    if (auto* c = findChild<QCheckBox*>(name)) return c->text();
    return {};
}

void TCBackV::FormShow() {
    // Must come before TabControlChange below, which looks the names up.
    items_->LoadItemLists();
    ui->PageControl->setCurrentIndex(0);
    const BackupOthers o = BackupOthers::From(*image_);
    QLabel* bauds[] = {ui->PS_Bau1, ui->PS_Bau2, ui->PS_Bau3};
    QLabel* devices[] = {ui->PS_Dev1, ui->PS_Dev2, ui->PS_Dev3};
    for (int p = 0; p < 3; ++p) {
        bauds[p]->setText(QString::number(o.ports[p].baud));
        devices[p]->setText(q(o.ports[p].deviceText));
    }
    setRadio(ui->PS_Pot1, o.trigger1);
    setRadio(ui->PS_Pot2, o.trigger2);
    setRadio(ui->AB_Use, o.typeSelection);
    setRadio(ui->AB_Sig, o.stopSignal);
    // An index outside the list selects nothing: with four entries, 3 picks the last and 4 leaves
    // the box blank.
    ui->ComboBox_Anybus_Extension->setCurrentIndex(
        o.extension >= 0 && o.extension < ui->ComboBox_Anybus_Extension->count() ? o.extension
                                                                                 : -1);
    ui->AB_Mon->setText(q(o.deviceType));
    QLineEdit* edits[3][4] = {{ui->Edit_IP1, ui->Edit_IP2, ui->Edit_IP3, ui->Edit_IP4},
                              {ui->Edit_SM1, ui->Edit_SM2, ui->Edit_SM3, ui->Edit_SM4},
                              {ui->Edit_GW1, ui->Edit_GW2, ui->Edit_GW3, ui->Edit_GW4}};
    const int* values[3] = {o.address, o.mask, o.gateway};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) edits[r][k]->setText(QString::number(values[r][k]));
    ui->AB_ComCheck->setText(q(o.checkCommunication));
    ui->CheckBox_Use_SN->setChecked(o.useStationName);
    // Latin-1 turns each byte into one character, where q() would read the bytes as UTF-8. Passing
    // c_str() ends the name at its first zero byte.
    ui->Edit_StationName->setText(QString::fromLatin1(o.stationName.c_str()));
    ui->OT_Trci->setText(q(o.samplingInterval));
    ui->OT_Trmt->setText(q(o.operationData));
    ui->OT_Lsi->setText(q(o.integrationReset));
    ui->OT_OperateHistory->setText(q(o.operationHistory));
    ui->OT_TorqueFilter->setText(q(o.torqueFilter));
    ui->TabControl_AnybusStatic->setCurrentIndex(0);
    // Called directly because setCurrentIndex(0) emits no signal when tab 0 is already current,
    // and the grid would stay empty.
    TabControlChange();
}

void TCBackV::TabControlChange() {
    // The tab index also selects the input or output codes in the image. currentIndex() is -1 for
    // a bar without tabs, hence the lower bound.
    const int t = std::max(0, ui->TabControl_AnybusStatic->currentIndex());
    QTableWidget* g = ui->StringGrid_AnybusStatic;
    const QBrush fixed = palette().button();
    // Creates a cell on first use and reuses it on later tab changes; the table owns the item once
    // it is set.
    auto cell = [g](int row, int col) {
        QTableWidgetItem* it = g->item(row, col);
        if (!it) g->setItem(row, col, it = new QTableWidgetItem);
        return it;
    };
    for (int row = 0; row < kBanks * kRowsPerBank; ++row) {
        const int b = row / kRowsPerBank, r = row % kRowsPerBank;
        const int code = BackupOthers::StaticCode(*image_, t, b, r);
        std::string name;
        // A code without a known name still shows its number, with the name left blank.
        const bool named = code != TAnybusStaticItems::EmptyCode && items_->ItemName(t, code, name);
        const QString texts[4] = {QString::number(b), QString("Data %1").arg(r), codeText(code),
                                  named ? q(name) : QString()};
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem* it = cell(row, c);
            it->setText(texts[c]);
            it->setTextAlignment(c < 3 ? Qt::Alignment(Qt::AlignCenter)
                                       : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
            // The first three columns take the button colour to set them apart from the item
            // names.
            if (c < 3) it->setBackground(fixed);
        }
    }
}

void TCBackV::BitBtnClick(int tag) {
    if (tag == 0)
        Print();
    else if (tag == 1)
        frame_.Close();
}

void TCBackV::Print() {
    TPrint p;
    // Nothing may be printed before this succeeds; from here on every path reaches EndDocument.
    if (!p.BeginDocument(kTitle, 0)) return;
    enum { Left = 0, Centre = 1, Advance = 3 };
    // Cells of a row are printed without moving down; this empty cell with Advance then ends the
    // row.
    auto newLine = [&p] { p.PrintColumn(0, "", Advance); };
    const QString date = q(DBase ? DBase->FormatDateTime(DBase->DateFormat, datetime::now())
                                 : datetime::format("yyyy/mm/dd", datetime::now()));
    // Repeated at the top of each page, so it is called again after every NewPage.
    auto head = [&] {
        p.PrintTitle(kTitle, 14, FPRNT::Bold, true);
        p.SkipLines(1);
        p.PrintLine("The printing date : " + date);
    };
    head();
    p.SkipLines(2);
    p.SetColumns(8);
    // Prints one settings page: its tab caption between two rules, the rows from body, then a gap.
    // The rules span columns 0 to 7, matching SetColumns(8).
    auto section = [&](int tab, const std::function<void()>& body) {
        p.DrawRule(0, 7, true);
        p.PrintColumn(0, ui->PageControl->tabText(tab), Left);
        newLine();
        p.DrawRule(0, 7, true);
        body();
        p.SkipLines(3);
    };
    auto row = [&](std::initializer_list<std::pair<int, QString>> cells) {
        for (const auto& [col, text] : cells) p.PrintColumn(col, text, Left);
        newLine();
    };
    section(0, [&] {
        // The ports print in the order 1, 3, 2. Each entry keeps title, baud rate and device
        // together, so a change of order can't mix them up.
        const struct {
            QGroupBox* group;
            QLabel* baud;
            QLabel* device;
        } ports[] = {{ui->GroupBox1, ui->PS_Bau1, ui->PS_Dev1},
                     {ui->GroupBox3, ui->PS_Bau3, ui->PS_Dev3},
                     {ui->GroupBox2, ui->PS_Bau2, ui->PS_Dev2}};
        for (const auto& port : ports)
            row({{0, port.group->title()},
                 {2, caption("LabelBau1")},
                 {3, port.baud->text()},
                 {4, caption("LabelDev1")},
                 {5, port.device->text()}});
        row({{0, ui->PS_Pot1->title()}, {2, radioText(ui->PS_Pot1)}});
        row({{0, ui->PS_Pot2->title()}, {2, radioText(ui->PS_Pot2)}});
    });
    section(1, [&] {
        row({{0, ui->AB_Use->title()},
             {2, radioText(ui->AB_Use)},
             {3, ui->ComboBox_Anybus_Extension->currentText()}});
        row({{0, caption("LabelMon")}, {2, ui->AB_Mon->text()}});
        auto octets = [](QLineEdit* a, QLineEdit* b, QLineEdit* c, QLineEdit* d) {
            return QString::asprintf("%d.%d.%d.%d", numberinput::Int(a->text()),
                                     numberinput::Int(b->text()), numberinput::Int(c->text()),
                                     numberinput::Int(d->text()));
        };
        row({{0, caption("LabelIP")},
             {2, octets(ui->Edit_IP1, ui->Edit_IP2, ui->Edit_IP3, ui->Edit_IP4)}});
        row({{0, caption("LabelSM")},
             {2, octets(ui->Edit_SM1, ui->Edit_SM2, ui->Edit_SM3, ui->Edit_SM4)}});
        row({{0, caption("LabelGW")},
             {2, octets(ui->Edit_GW1, ui->Edit_GW2, ui->Edit_GW3, ui->Edit_GW4)}});
        row({{0, caption("LabelCom")}, {2, ui->AB_ComCheck->text()}});
        row({{0, ui->GroupBox_StationName->title()},
             {2, ui->CheckBox_Use_SN->text()},
             {3, ui->CheckBox_Use_SN->isChecked() ? "Yes" : "No"},
             {4, ui->Edit_StationName->text()}});
    });
    section(2, [&] {
        const std::pair<const char*, QLabel*> others[] = {{"LabelTrci", ui->OT_Trci},
                                                          {"LabelTrmt", ui->OT_Trmt},
                                                          {"LabelLsi", ui->OT_Lsi},
                                                          {"LabelOpe", ui->OT_OperateHistory},
                                                          {"LabelTf", ui->OT_TorqueFilter}};
        for (const auto& [label, panel] : others) row({{0, caption(label)}, {2, panel->text()}});
    });

    // The static item pages: input, then output; bank b beside bank b + 4.
    QStringList header;
    for (int c = 0; c < 4; ++c)
        header << (ui->StringGrid_AnybusStatic->horizontalHeaderItem(c)
                       ? ui->StringGrid_AnybusStatic->horizontalHeaderItem(c)->text()
                       : QString());
    // One page for each tab, in a smaller font and with 16 columns, so that two banks fit side by
    // side.
    for (int t = 0; t < 2; ++t) {
        p.NewPage();
        p.SetFontSize(8);
        p.SetColumns(16);
        head();
        p.SkipLines(3);
        p.DrawRule(0, 15, true);
        p.PrintColumn(0, ui->PageControl->tabText(3), Left);
        newLine();
        p.DrawRule(0, 15, true);
        p.SkipLines(2);
        p.PrintColumn(0, ui->TabControl_AnybusStatic->tabText(t), Left);
        p.SkipLines(2);
        // Column 7 stays free of rules as the gap between the two halves.
        auto rules = [&] {
            p.DrawRule(0, 6, false);
            p.DrawRule(8, 14, true);
        };
        rules();
        for (int half = 0; half < 2; ++half)
            for (int c = 0; c < 4; ++c)
                p.PrintColumn(half * 8 + c, header.value(c), c < 3 ? Centre : Left);
        newLine();
        rules();
        for (int b = 0; b < 4; ++b) {
            for (int r = 0; r < kRowsPerBank; ++r) {
                for (int half = 0; half < 2; ++half) {
                    // With b = 1 the left half prints bank 1 from column 0 and the right half bank
                    // 5 from column 8, so four passes cover all eight banks.
                    const int bank = b + 4 * half;
                    const int code = BackupOthers::StaticCode(*image_, t, bank, r);
                    std::string name;
                    if (code != TAnybusStaticItems::EmptyCode) items_->ItemName(t, code, name);
                    p.PrintColumn(half * 8, QString::number(bank), Centre);
                    p.PrintColumn(half * 8 + 1, QString::number(r), Centre);
                    // An empty code leaves its two cells blank, while bank and data number are
                    // still printed and keep both halves in step.
                    if (code != TAnybusStaticItems::EmptyCode) {
                        p.PrintColumn(half * 8 + 2, QString::asprintf("%4.4X", code), Centre);
                        p.PrintColumn(half * 8 + 3, q(name), Left);
                    }
                }
                newLine();
            }
            rules();
        }
    }
    p.EndDocument();
}
