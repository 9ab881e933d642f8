#include "tools/ui/TCToolM.h"

#include <QHeaderView>
#include <QTableWidget>
#include <functional>
#include <vector>

#include "platform/IniFile.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "tools/ui/ToolFieldRows.h"
#include "ui_TCToolM.h"

TCToolM* CToolM = nullptr;

TCToolM::TCToolM(const ToolRecord* record, QWidget* owner)
    : QWidget(owner), ui(new Ui::TCToolM), frame_(this, "CToolM"), record_(record) {
    ui->setupUi(this);
    int next[5] = {};
    for (const ToolFieldRow& r : ToolFieldRows()) {
        if (r.grid < 1) continue;
        QTableWidget* g = Grid(r.grid);
        auto* item = new QTableWidgetItem(QString::fromLatin1(r.viewLabel));
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        g->setItem(next[r.grid]++, 0, item);
    }
    for (int n = 1; n <= 4; ++n) {
        QTableWidget* g = Grid(n);
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        g->setColumnWidth(0, 256);
        g->setColumnWidth(1, 79);
        g->verticalHeader()->setDefaultSectionSize(16);
    }
    frame_.OwnSettings = [this](IniFile&, int mode) {
        if (mode == 0) ShowValues();
    };
    TWindowKit::ConnectButtons(this, [this](int) { frame_.Close(); });
    if (Language) Language->Translate(this);
}

TCToolM::~TCToolM() {
    if (CToolM == this) CToolM = nullptr;
}

QTableWidget* TCToolM::Grid(int n) const {
    switch (n) {
        case 1:
            return ui->StringGrid1;
        case 2:
            return ui->StringGrid2;
        case 3:
            return ui->StringGrid3;
        default:
            return ui->StringGrid4;
    }
}

void TCToolM::ShowValues() {
    if (!record_ || filled_) return;
    filled_ = true;
    int next[5] = {};
    for (const ToolFieldRow& r : ToolFieldRows()) {
        if (r.grid < 1) continue;
        QTableWidgetItem* it = TWindowKit::SetValueCell(Grid(r.grid), next[r.grid]++, 1, QVariant(),
                                                        r.value(*record_));
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}
