/*
 * Polls two words from the chosen unit and shows them as 16 result rows beside a fixed column of
 * group labels. A tick fills values_, either by decoding the words or by marking every item as
 * failed, and drawItems then turns values_ into text, colour and weight. The cells have to exist
 * before drawItems runs, because it changes the items in place without testing for null.
 */
#include "maintenance/ui/TCJudgeCodeMoni.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>

#include "link/TWinComms.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TFeatureFrame.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCJudgeCodeMoni.h"

TCJudgeCodeMoni* CJudgeCodeMoni = nullptr;

namespace {
// A display-only grid without headers, scroll bars or selection.
void plainGrid(QTableWidget* g) {
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    // Lets rows be as low as the 16 pixels set later, where the style's own minimum could be
    // larger.
    g->verticalHeader()->setMinimumSectionSize(1);
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setFocusPolicy(Qt::NoFocus);
    g->setShowGrid(true);
}

// Puts a new item in the grid, which takes ownership of it. The caller chooses the horizontal
// alignment only, and vertical centring is added here.
QTableWidgetItem* cell(QTableWidget* g, int row, int col, const QString& text, bool fixed,
                       Qt::Alignment align) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    // Enabled alone means the cell can be neither selected nor edited.
    item->setFlags(Qt::ItemIsEnabled);
    if (fixed) item->setBackground(g->palette().button());
    g->setItem(row, col, item);
    return item;
}
}  // namespace

TCJudgeCodeMoni::TCJudgeCodeMoni(QWidget* owner) : QWidget(owner), ui(new Ui::TCJudgeCodeMoni) {
    ui->setupUi(this);
    frame_ = new TFeatureFrame(this, "CJudgeCodeMoni");
    TFeatureFrame::FillSpindles(ui->Sp);
    // With index -1 the poll returns before reading, so the unit sees no traffic until the user
    // makes a choice.
    ui->Sp->setCurrentIndex(-1);  // nothing chosen, and the choice is not kept

    QTableWidget* groups = ui->StringGrid1;
    plainGrid(groups);
    groups->setColumnCount(1);
    groups->setRowCount(5);
    groups->setColumnWidth(0, 65);
    const int heights[5] = {16, 118, 50, 50, 50};
    const char* labels[5] = {"Judge", "Final", "Judge 1", "Judge 2", "Judge 3"};
    for (int r = 0; r < 5; ++r) {
        groups->setRowHeight(r, heights[r]);
        cell(groups, r, 0, labels[r], true, Qt::AlignHCenter);
    }

    QTableWidget* items = ui->StringGrid2;
    plainGrid(items);
    // The fixed header row holds "Name" and "Judge"; item rows 1 to 16 follow it.
    items->setColumnCount(2);
    items->setRowCount(judgecodes::Items);
    items->setHorizontalHeaderLabels({"Name", "Judge"});
    items->horizontalHeader()->show();
    items->horizontalHeader()->setFixedHeight(16);
    items->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    items->setColumnWidth(0, 113);
    items->setColumnWidth(1, 64);
    // Table row b shows values_[b], while Value() counts from 1: the top row is b = 0 here and
    // Value(1) there.
    for (int b = 0; b < judgecodes::Items; ++b) {
        items->setRowHeight(b, 16);
        cell(items, b, 0, judgecodes::ItemName(b), false, Qt::AlignLeft);
        cell(items, b, 1, "", false, Qt::AlignHCenter);
    }
    drawItems();

    TWindowKit::ConnectButtons(this, [this](int tag) {
        if (tag == 1) frame_->Close();
    });
    if (Language) Language->Translate(this);
    timer_ = new QTimer(this);
    timer_->setInterval(PollMs);
    // The Poll wrapper sits here and not inside TimerTimer, so calling TimerTimer directly makes
    // one read without involving the timer.
    connect(timer_, &QTimer::timeout, this,
            [this] { TFeatureFrame::Poll(timer_, [this] { TimerTimer(); }); });
    timer_->start();
}

TCJudgeCodeMoni::~TCJudgeCodeMoni() {
    if (CJudgeCodeMoni == this) CJudgeCodeMoni = nullptr;
}

QComboBox* TCJudgeCodeMoni::Sp() const {
    return ui->Sp;
}
QTableWidget* TCJudgeCodeMoni::Items() const {
    return ui->StringGrid2;
}
QTableWidget* TCJudgeCodeMoni::Groups() const {
    return ui->StringGrid1;
}

void TCJudgeCodeMoni::TimerTimer() {
    const int unit = ui->Sp->currentIndex() < 0 ? 0 : numberinput::Int(ui->Sp->currentText(), 0);
    // Leaves before the counter and the drawing, so whatever was shown last stays on screen.
    if (unit < 1 || unit > 32) return;
    short words[2] = {0, 0};
    // Counts attempts: a failed read, or one without a link, is included.
    ++reads_;
    if (WinComms && WinComms->ReadWords(unit, 1, words, judgecodes::Address, 2))
        values_ = judgecodes::Decode(uint16_t(words[0]), uint16_t(words[1]));
    else
        values_.fill(judgecodes::Failed);
    drawItems();
}

void TCJudgeCodeMoni::drawItems() {
    QTableWidget* g = ui->StringGrid2;
    for (int b = 0; b < judgecodes::Items; ++b) {
        QTableWidgetItem* item = g->item(b, 1);
        const int v = values_[size_t(b)];
        // The texts can hold the ± sign, which needs decoding from UTF-8.
        item->setText(QString::fromUtf8(judgecodes::ValueText(v)));
        // Colour and weight are set in both directions, so a row that is no longer bad loses its
        // red and bold again.
        item->setForeground(judgecodes::IsRed(v) ? QBrush(Qt::red) : g->palette().text());
        QFont f = g->font();
        f.setBold(judgecodes::IsBold(v));
        item->setFont(f);
    }
}
