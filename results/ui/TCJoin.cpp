/*
 * Collects result files in a list and joins their rows into one target file. AddFiles inspects
 * each file once and keeps its row count and full path in the list row. JoinFiles reads both back
 * from the list, runs TJoinFiles::Join under a wait dialog and compares the rows stored with the
 * rows listed. The list widget is the only store of the chosen files, so removing a row takes the
 * file out of the next join. ListViewSelectItem must follow each change of the list, since it sets
 * which buttons are usable.
 */
#include "results/ui/TCJoin.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <algorithm>

#include "results/TDBModule.h"
#include "results/TFileManage.h"
#include "results/TJoinFiles.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TFileDialogs.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TUtilsWindow.h"
#include "shell/ui/TWaitScope.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCJoin.h"

TCJoin* CJoin = nullptr;

namespace {
// Column 0 shows just the base name, so the join needs this column to find the file again.
constexpr int kPathColumn = 5;  // hidden: the full path
}

TCJoin::TCJoin(QWidget* owner) : QWidget(owner), ui(new Ui::TCJoin) {
    ui->setupUi(this);
    ui->ListView->setColumnCount(kPathColumn + 1);
    ui->ListView->setColumnHidden(kPathColumn, true);
    const int widths[5] = {150, 75, 60, 90, 120};
    for (int c = 0; c < 5; ++c) ui->ListView->setColumnWidth(c, widths[c]);
    ui->ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QPushButton* b : {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4, ui->BitBtn5})
        connect(b, &QPushButton::clicked, this,
                [this, b] { BitBtnClick(b->property("Tag").toInt()); });
    connect(ui->ListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { ListViewSelectItem(); });
    // Sets the buttons for the empty list before the first selection signal can arrive.
    ListViewSelectItem();
    if (Language) Language->Translate(this);
}

TCJoin::~TCJoin() {
    if (CJoin == this) CJoin = nullptr;
}

QTreeWidget* TCJoin::List() const {
    return ui->ListView;
}

void TCJoin::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The size is set on the first show alone, so a size the user gave the window later is kept.
    if (shownOnce_) return;
    shownOnce_ = true;
    // 560 x 320 is meant for the window's content. The difference between frame and content is
    // added: a frame 8 wider and 30 higher than its content is resized to 568 x 350.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(QSize(560, 320) + (frame->size() - size()));
}

void TCJoin::ListViewSelectItem() {
    ui->BitBtn3->setEnabled(!ui->ListView->selectedItems().isEmpty());
    // Join needs files to join: with an empty list it offers no save dialog.
    if (QPushButton* join = TWindowKit::ButtonByTag(this, 1))
        join->setEnabled(ui->ListView->topLevelItemCount() > 0);
}

void TCJoin::BitBtnClick(int tag) {
    // Open and save share this request, so both start in the data folder with the same filter and
    // extension.
    TFileDialogs::Request r;
    r.folder = QString::fromStdString(DBase ? DBase->DataFolder() : std::string());
    r.filter = "ZEV Data file(*.mdb)|*.mdb";
    r.extension = "mdb";
    switch (tag) {
        case 0: {
            const QStringList files = TFileDialogs::OpenFiles(this, r);
            if (!files.isEmpty()) AddFiles(files);
            break;
        }
        case 1: {
            // The button is disabled for an empty list, but BitBtnClick can also be called
            // directly.
            if (ui->ListView->topLevelItemCount() == 0) break;
            const QString target = TFileDialogs::SaveFile(this, r);
            if (!target.isEmpty()) JoinFiles(target);
            break;
        }
        case 2:
            // Deleting an item takes it out of the tree. selectedItems returns a list of its own,
            // so the loop is not disturbed by the deletions.
            for (QTreeWidgetItem* item : ui->ListView->selectedItems()) delete item;
            // The selection handler is called directly because Join depends on the number of rows,
            // not just on the selection.
            ListViewSelectItem();
            break;
        case 3:
            ui->ListView->clear();
            ListViewSelectItem();
            break;
        case 4:
            TUtilsWindow::CloseChild(this);
            break;
        default:
            break;
    }
}

void TCJoin::AddFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        TSearchRec info;
        TDBase::GetFileInfo(path.toStdString(), info);
        // These counts are a snapshot from the time of adding; JoinFiles later uses the Rows value
        // for its check. The same path added twice gives two rows.
        const auto counts = TJoinFiles::Inspect(*DBModule, path.toStdString());
        auto* item = new QTreeWidgetItem(ui->ListView);
        item->setText(0, QFileInfo(path).completeBaseName());
        item->setText(1, QString::number(counts.Rows));
        item->setText(2, QString::number(counts.Waves));
        item->setText(3, QString::number(qulonglong(info.Size)));
        item->setText(
            4, DBase ? QString::fromStdString(DBase->FormatDateTime("ddddd hh:nn", info.Time))
                     : QString());
        item->setText(kPathColumn, path);
    }
    ListViewSelectItem();
}

void TCJoin::JoinFiles(const QString& target) {
    if (TWaitScope::Busy()) return;  // one long operation at a time
    std::vector<std::string> sources;
    std::vector<int> counts;
    // Sources and counts are filled in step, in list order, so index i means the same file in
    // both.
    for (int i = 0; i < ui->ListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui->ListView->topLevelItem(i);
        sources.push_back(item->text(kPathColumn).toStdString());
        counts.push_back(numberinput::Int(item->text(1), 0));
    }
    // SameFile is used rather than a comparison of the text, and the result is told after the
    // join. A listed target does not stop the join.
    bool targetListed = false;
    for (const std::string& s : sources)
        if (TFileManage::SameFile(s, target.toStdString())) targetListed = true;
    TJoinFiles::Result result;
    {
        // The wait dialog lives for this join only; its Cancel starts clear.
        TWaitScope wait(this, 1 | 2 | 4 | 8, int(sources.size()));
        TAWait* dialog = wait.Dialog();
        TJoinFiles::Progress p;
        // Each callback that uses the dialog tests it first, so the join also runs without one.
        p.SourceStart = [dialog](int rows) {
            if (dialog) dialog->StartSubProgress(rows);
        };
        p.RowDone = [dialog] {
            if (dialog) dialog->StepSubProgress();
        };
        p.Yield = [&wait] { wait.Pump(); };
        p.SourceDone = [dialog] {
            if (dialog) dialog->StepProgress();
        };
        p.Cancelled = [&wait] { return wait.Cancelled(); };
        result = TJoinFiles::Join(*DBModule, sources, counts, target.toStdString(), p);
    }
    if (!result.Opened && Msge) Msge->ShowWarning(183);
    if (targetListed && Msge) Msge->ShowInformation(184);
    // Every row of the walked sources was to be stored: fewer stored (a row that did not
    // decode, a store or commit that failed, a source that could not be read) is told.
    int expected = 0;
    for (size_t i = 0; i < sources.size(); ++i)
        if (!TFileManage::SameFile(sources[i], target.toStdString())) expected += counts[i];
    // A source that is the target itself adds nothing to the sum. With listed counts 120 and 80
    // the sum is 200; if Join reports no more rows than that and stored 197, the warning shows
    // "197 / 200".
    expected = std::max(expected, result.Rows);
    // A cancelled join is short by the user's choice and an unopened target was already told
    // above, so neither gets this warning.
    if (result.Opened && !result.Cancelled && result.Stored < expected && Msge)
        Msge->ShowWarningDetail(293, QString("%1 / %2").arg(result.Stored).arg(expected));
}
