/*
 * Lets the user choose the result items to print and type a comment, working on its own copy of
 * the flags. The constructor fills the caller's item list and the grid; a left click in column 1
 * toggles an entry of shown_ and redraws its cell. OK alone writes comment and flags back to the
 * caller, while the other two buttons only close with their own result codes.
 */
#include "waves/ui/TCWaveDc.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include "shell/ui/TLanguage.h"
#include "ui_TCWaveDc.h"
#include "waves/WavePrintItems.h"

TCWaveDc* CWaveDc = nullptr;

namespace {
const QColor kFixedColour(212, 208, 200);
}

TCWaveDc::TCWaveDc(QStringList* comments, QWidget* owner, int32_t* flags, WavePrintItemList* items)
    : QDialog(owner), ui(new Ui::TCWaveDc), comments_(comments), flags_(flags) {
    ui->setupUi(this);
    // Filled here and not on OK, so the caller has names and alignments after Ignore too.
    if (items) {
        items->Names.clear();
        items->Alignments.clear();
        for (int i = 0; i < WavePrintItems::Items; ++i) {
            items->Names << WavePrintItems::Name(i);
            items->Alignments << WavePrintItems::Alignment(i);
        }
    }
    QTableWidget* g = ui->StringGrid;
    g->setColumnCount(2);
    g->setRowCount(WavePrintItems::Items + 1);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(18);
    g->setColumnWidth(0, 130);
    g->setColumnWidth(1, 64);
    const QStringList titles = QString("Name,Print").split(',');
    for (int r = 0; r <= WavePrintItems::Items; ++r)
        for (int c = 0; c < 2; ++c) {
            auto* it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignCenter);
            if (r == 0 || c == 0) {
                // Without the selectable and editable flags the title row and the name column can
                // be neither marked nor typed into.
                it->setFlags(Qt::ItemIsEnabled);
                it->setBackground(kFixedColour);
            }
            if (r == 0) it->setText(titles[c]);
            if (r > 0 && c == 0) it->setText(WavePrintItems::Name(r - 1));
            g->setItem(r, c, it);
        }
    for (int i = 0; i < WavePrintItems::Items; ++i) {
        shown_[i] = flags_ ? flags_[i] : 0;
        showRow(i + 1);
    }
    // Mouse events of an item view arrive at its viewport, not at the table widget, so the filter
    // has to sit there.
    g->viewport()->installEventFilter(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(0); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { done(ResultIgnore); });
    connect(ui->BitBtn3, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    if (Language) Language->Translate(this);
}

TCWaveDc::~TCWaveDc() {
    if (CWaveDc == this) CWaveDc = nullptr;
}

QTableWidget* TCWaveDc::Grid() const {
    return ui->StringGrid;
}
QPlainTextEdit* TCWaveDc::Memo() const {
    return ui->Memo;
}
int TCWaveDc::Shown(int row) const {
    return row >= 1 && row <= WavePrintItems::Items ? shown_[row - 1] : 0;
}

// row counts from 1 below the titles, so row 1 shows shown_[0]: 0 reads "-", 1 reads "Yes" and
// another value appears as its number.
void TCWaveDc::showRow(int row) {
    ui->StringGrid->item(row, 1)->setText(shown_[row - 1] == 0 ? "-"
                                          : shown_[row - 1] == 1
                                              ? "Yes"
                                              : QString::number(shown_[row - 1]));
}

bool TCWaveDc::eventFilter(QObject* o, QEvent* e) {
    if (o == ui->StringGrid->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        // Event positions are already in the viewport coordinates that rowAt and columnAt expect.
        // Outside the cells they give -1, which StringGridMouseUp turns away.
        StringGridMouseUp(me->button(), ui->StringGrid->rowAt(p.y()),
                          ui->StringGrid->columnAt(p.x()));
    }
    return QDialog::eventFilter(o, e);
}

void TCWaveDc::StringGridMouseUp(Qt::MouseButton button, int row, int column) {
    if (button != Qt::LeftButton || column != 1 || row < 1 || row > WavePrintItems::Items) return;
    if (WavePrintItems::Toggle(shown_, row - 1)) showRow(row);
}

void TCWaveDc::BitBtnClick(int tag) {
    if (tag != 0) return;
    if (comments_) {
        comments_->clear();
        const QString text = ui->Memo->toPlainText();
        // Splitting an empty text would give one empty line, so an empty memo leaves the list
        // empty instead.
        if (!text.isEmpty()) *comments_ = text.split('\n');
    }
    if (flags_)
        for (int i = 0; i < WavePrintItems::Items; ++i) flags_[i] = shown_[i];
    done(QDialog::Accepted);
}
