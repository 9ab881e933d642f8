/*
 * Edits a wave settings block through controls that are loaded when the dialog is built and
 * written back only by the button tagged 3, so cancelling leaves the block as it was.
 * ExchangeSettings copies in both directions, and the controls hold the working state in between.
 * Each colour lives as a number in a dynamic property of its panel, and the zone table numbers
 * live as text in the odd columns of an 8 by 8 grid. Clicks on the display check boxes keep two
 * groups of them from being on together.
 */
#include "waves/ui/TCWaveOs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>

#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TRaisedCellDelegate.h"
#include "ui_TCWaveOs.h"

TCWaveOs* CWaveOs = nullptr;
bool TCWaveOs::checking_ = false;

namespace {
// Red is the lowest byte and blue the third: 0xFF8000 gives red 0, green 128, blue 255. The top
// byte is ignored.
QColor toColor(uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
}  // namespace

// A panel that was not given a colour has no such property and reads as 0, black.
uint32_t TCWaveOs::PanelColour(const QFrame* panel) {
    return panel->property("Colour").toUInt();
}

// The property is what goes back to the block; the palette only shows it. Without
// autoFillBackground the frame would not paint its Window colour.
void TCWaveOs::SetPanelColour(QFrame* panel, uint32_t colour) {
    panel->setProperty("Colour", colour);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, toColor(colour));
    panel->setPalette(p);
}

// The block is not owned and must outlive the dialog. It may be null: nothing is then loaded, and
// OK writes nothing.
TCWaveOs::TCWaveOs(QWidget* owner, WaveMultiSettings* block)
    : QDialog(owner), ui(new Ui::TCWaveOs), block_(block) {
    ui->setupUi(this);
    setFixedSize(253, 180);
    for (int u = 1; u <= 32; ++u) ui->JSNo->addItem(QString::asprintf("%2.2d", u));
    // The codes are kept as item data because they differ from the list positions: R1_LOAD is at
    // index 4 but has code 8. Apart from 0, no code occurs in both the load and the stroke list.
    const std::pair<const char*, int> loads[] = {{"None", 0},   {"P_LOAD", 1},  {"F_LOAD", 2},
                                                 {"B_LOAD", 3}, {"R1_LOAD", 8}, {"R2_LOAD", 12}};
    for (const auto& [t, code] : loads) ui->JLoa->addItem(t, code);
    const std::pair<const char*, int> strokes[] = {
        {"None", 0}, {"P_STRK", 4}, {"F_STRK", 5}, {"R1_STRK", 9}, {"R2_STRK", 13}};
    for (const auto& [t, code] : strokes) ui->JStr->addItem(t, code);

    QTableWidget* g = ui->StringGrid;
    g->setRowCount(8);
    g->setColumnCount(8);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(18);
    g->horizontalHeader()->setDefaultSectionSize(28);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // ExchangeSettings and StringGridClick use item() without a null check, so all 64
            // cells need an item.
            auto* it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignCenter);
            // Column 2, row 0 names unit 1 * 8 + 0 + 1 = 9, and ZoneColumn(9) = 3 puts that unit's
            // table number right beside it.
            if (c % 2 == 0) {
                // Even columns name the unit and cannot be selected.
                it->setText(QString::asprintf("%2.2d", (c / 2) * 8 + r + 1));
                it->setFlags(Qt::ItemIsEnabled);
                it->setBackground(QColor(212, 208, 200));
            }
            g->setItem(r, c, it);
        }
    // The unit columns are drawn as raised boxes, as fixed cells.
    g->setItemDelegate(new TRaisedCellDelegate(
        g, [](int, int column) { return column % 2 == 0; }, QColor(212, 208, 200)));
    connect(g, &QTableWidget::cellClicked, this, [this](int r, int c) { StringGridClick(r, c); });

    for (QFrame* p :
         {ui->DataLineColor, ui->JudgeRangeColor, ui->ZoneLineColor, ui->BlockingPointColor})
        p->installEventFilter(this);
    // clicked is emitted for the user's clicks but not for setChecked, unlike toggled.
    for (QCheckBox* b : {ui->PJ_JudgeFrameDisp, ui->PJ_ZoneLineDisp, ui->PJ_BlockingPointDisp,
                         ui->JudgeRangeDisp, ui->ZoneLineDisp})
        connect(b, &QCheckBox::clicked, this, [this, b] { CheckBoxClick(b); });
    for (QPushButton* b : {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4}) {
        // A button without the property gives 0, which BitBtnClick ignores.
        const int tag = b->property("Tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    }
    if (Language) Language->Translate(this);
    // Has to follow the creation of the grid items, since it writes into them.
    if (block_) ExchangeSettings(*block_, 0);
    // Only the first page is offered; the hidden controls are carried.
    ui->PageControl->setTabVisible(1, false);
    ui->PageControl->setTabVisible(2, false);
    for (QWidget* hidden :
         {static_cast<QWidget*>(ui->Label1), static_cast<QWidget*>(ui->JudgeRangeColor),
          static_cast<QWidget*>(ui->Label3), static_cast<QWidget*>(ui->ZoneLineColor),
          static_cast<QWidget*>(ui->Label5), static_cast<QWidget*>(ui->BlockingPointColor),
          static_cast<QWidget*>(ui->GroupBox1), static_cast<QWidget*>(ui->ZoneLineDisp),
          static_cast<QWidget*>(ui->GroupBox3)})
        hidden->setVisible(false);
}

TCWaveOs::~TCWaveOs() {
    if (CWaveOs == this) CWaveOs = nullptr;
}

QTableWidget* TCWaveOs::ZoneGrid() const {
    return ui->StringGrid;
}

// The two tables pair each control with the address of its field, so both directions use the same
// list and a new flag or colour needs just one more entry.
void TCWaveOs::ExchangeSettings(WaveMultiSettings& b, int direction) {
    struct Flag {
        QCheckBox* box;
        int32_t* value;
    } flags[] = {{ui->PJ_JudgeFrameDisp, &b.PJ_JudgeFrameDisp},
                 {ui->PJ_ZoneLineDisp, &b.PJ_ZoneLineDisp},
                 {ui->PJ_BlockingPointDisp, &b.PJ_BlockingPointDisp},
                 {ui->JudgeRangeDisp, &b.JudgeRangeDisp},
                 {ui->ZoneLineDisp, &b.ZoneLineDisp},
                 {ui->DisplayRefreshing, &b.DisplayRefreshing}};
    struct Colour {
        QFrame* panel;
        uint32_t* value;
    } colours[] = {{ui->DataLineColor, &b.DataLineColor},
                   {ui->JudgeRangeColor, &b.JudgeRangeColor},
                   {ui->ZoneLineColor, &b.ZoneLineColor},
                   {ui->BlockingPointColor, &b.BlockingPointColor}};
    if (direction == 0) {
        // The old value is put back instead of false, so that a guard set by an outer call is not
        // lifted early.
        const bool was = checking_;
        checking_ = true;  // setting the boxes is no user click
        for (const Flag& f : flags) f.box->setChecked(*f.value != 0);
        checking_ = was;
        for (const Colour& c : colours) SetPanelColour(c.panel, *c.value);
        for (int u = 1; u <= 32; ++u) {
            const int n = b.ZoneTable[u - 1].TableNumber;
            ui->StringGrid->item(ZoneRow(u), ZoneColumn(u))
                ->setText(n == 0 ? QString("--") : QString::number(n));
        }
        return;
    }
    for (const Flag& f : flags) *f.value = f.box->isChecked() ? 1 : 0;
    for (const Colour& c : colours) *c.value = PanelColour(c.panel);
    for (int u = 1; u <= 32; ++u) {
        // The "--" of a unit without a table is no number and goes back as the fallback 0.
        b.ZoneTable[u - 1].TableNumber =
            numberinput::Int(ui->StringGrid->item(ZoneRow(u), ZoneColumn(u))->text(), 0);
    }
}

void TCWaveOs::BitBtnClick(int tag) {
    if (tag == 3) {
        if (block_) ExchangeSettings(*block_, 1);
        accept();
    } else if (tag == 4) {
        reject();
    }
    // 1 Transmit and 2 Receive of the hidden judge page do nothing.
}

void TCWaveOs::CheckBoxClick(QCheckBox* box) {
    if (checking_) return;
    checking_ = true;
    // A click in one group clears the whole other group, even when the click switched a box off.
    // Boxes of the same group may stay on together.
    const bool postJudge = box == ui->PJ_JudgeFrameDisp || box == ui->PJ_ZoneLineDisp ||
                           box == ui->PJ_BlockingPointDisp;
    if (postJudge) {
        ui->JudgeRangeDisp->setChecked(false);
        ui->ZoneLineDisp->setChecked(false);
    } else {
        ui->PJ_JudgeFrameDisp->setChecked(false);
        ui->PJ_ZoneLineDisp->setChecked(false);
        ui->PJ_BlockingPointDisp->setChecked(false);
    }
    checking_ = false;
}

void TCWaveOs::PanelClick(QFrame* panel) {
    const QColor c = QColorDialog::getColor(toColor(PanelColour(panel)), this);
    // Cancelling the colour dialog gives an invalid colour, and the panel keeps its old one.
    if (!c.isValid()) return;
    // The inverse of toColor: red 255, green 128, blue 0 packs to 0x0080FF.
    SetPanelColour(panel,
                   uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16));
}

void TCWaveOs::StringGridClick(int row, int col) {
    if (col % 2 == 0) return;
    QTableWidgetItem* it = ui->StringGrid->item(row, col);
    const QString answer = TAKeyN::Ask(this, TAKeyN::Range(0, 31, 0, "Zone table"), it->text());
    // An empty answer leaves the cell alone; it does not reset it to "--".
    if (answer.isEmpty()) return;
    int n = 0;
    const bool ok = numberinput::ReadInt(answer, n);
    // 0 is shown as "--", just as when loading. The block itself changes only on OK.
    it->setText(ok && n != 0 ? QString::number(n) : QString("--"));
}

bool TCWaveOs::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease)
        if (auto* p = qobject_cast<QFrame*>(o)) PanelClick(p);
    return QDialog::eventFilter(o, e);
}
