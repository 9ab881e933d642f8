/*
 * Fetches a unit's alarm history over the link and lays it out as rows of five columns, which can
 * be exported or cleared. Button tags arrive at BitBtnClick, which passes them to receive, clear,
 * csv or the frame. The list widget is the only store: the export reads its rows back from there,
 * so the file holds what was last received, even if another unit has been chosen since.
 */
#include "maintenance/ui/TCAlar.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include "link/TWinComms.h"
#include "maintenance/TAlarmList.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCAlar.h"

TCAlar* CAlar = nullptr;

namespace {
constexpr int kColumns = 5;
// Pixel widths by column, applied at creation and used again as the fallback for a width missing
// from the settings.
constexpr int kDesignWidths[kColumns] = {112, 44, 166, 68, 234};
constexpr int kDesignWidth = 660, kDesignHeight = 360;
}  // namespace

TCAlar::TCAlar(QWidget* owner) : QWidget(owner), ui(new Ui::TCAlar), frame_(this, "CAlar") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp, TFeatureFrame::FirstItem::None, true);
    frame_.SetSpindleCombo(ui->Sp);
    for (int c = 0; c < kColumns; ++c) ui->ListView->setColumnWidth(c, kDesignWidths[c]);
    ui->ListView->headerItem()->setTextAlignment(1, Qt::AlignHCenter);
    ui->ListView->headerItem()->setTextAlignment(3, Qt::AlignHCenter);
    // Size and column widths beside the frame's position, kept only in the normal state.
    frame_.OwnSettings = [this](IniFile& ini, int mode) {
        QWidget* frame = TFormPosition::Frame(this);
        // The saved size is that of the outer frame, while the design size is that of the window
        // inside it. The difference is added to the default: with a frame 16 pixels wider than the
        // window, the default width is 660 + 16 = 676.
        const QSize extra = frame->size() - size();
        // Mode 0 restores the layout; other modes save it. Both branches must use the same keys,
        // with the column index from 0 to 4 at the end of the width keys.
        if (mode == 0) {
            frame->resize(ini.readInteger("CAlar", "FormWidth", kDesignWidth + extra.width()),
                          ini.readInteger("CAlar", "FormHeight", kDesignHeight + extra.height()));
            for (int c = 0; c < kColumns; ++c)
                ui->ListView->setColumnWidth(
                    c, ini.readInteger("CAlar", "ListViewColumnWidth" + std::to_string(c),
                                       kDesignWidths[c]));
        } else if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
            ini.writeInteger("CAlar", "FormWidth", frame->width());
            ini.writeInteger("CAlar", "FormHeight", frame->height());
            for (int c = 0; c < kColumns; ++c)
                ini.writeInteger("CAlar", "ListViewColumnWidth" + std::to_string(c),
                                 ui->ListView->columnWidth(c));
        }
    };
    frame_.SetRestrictedButtons({ui->BitBtn3});
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCAlar::~TCAlar() {
    if (CAlar == this) CAlar = nullptr;
}

QTreeWidget* TCAlar::List() const {
    return ui->ListView;
}

int TCAlar::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->Sp);
}

void TCAlar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first show empties the list, so hiding and showing the window again keeps the
    // received rows.
    if (started_) return;
    started_ = true;
    ui->ListView->clear();
    ui->BitBtn2->setFocus();
}

void TCAlar::BitBtnClick(int tag) {
    switch (tag) {
        case 0:
            csv();
            break;
        case 1:
            receive();
            break;
        case 2:
            clear();
            break;
        case 3:
            frame_.Close();
            break;
        default:
            break;
    }
}

void TCAlar::receive() {
    AlarmHistoryRecord record;
    // The last argument selects the operation: 0 here reads the history into record, 2 in clear()
    // erases it. A failed read returns before the list is touched, so the earlier rows stay.
    if (!WinComms || !WinComms->TransferAlarmHistory(Unit(), record, 0)) {
        if (Msge) Msge->ShowWarning(6);
        return;
    }
    ui->ListView->clear();
    QList<QTreeWidgetItem*> items;
    for (const AlarmRow& r : TAlarmList::Rows(record)) {
        auto* it = new QTreeWidgetItem;
        for (int c = 0; c < kColumns; ++c) it->setText(c, QString::fromStdString(r[size_t(c)]));
        it->setTextAlignment(1, Qt::AlignHCenter);
        it->setTextAlignment(3, Qt::AlignHCenter);
        items << it;
    }
    // The rows are built first and added in one call; from then on the list owns the items and
    // deletes them when it is cleared.
    ui->ListView->addTopLevelItems(items);
    if (Msge) Msge->ShowInformation(8);
}

void TCAlar::clear() {
    if (!TFeatureFrame::Confirm(1)) return;
    // The unit is read once, after the question is answered, so the transfer and the report name
    // the same unit.
    const int unit = Unit();
    AlarmHistoryRecord record;
    const bool ok = WinComms && WinComms->TransferAlarmHistory(unit, record, 2);
    // The rows go only when the unit has confirmed the erase; after a failure the list still shows
    // them.
    if (ok) ui->ListView->clear();
    frame_.Report(ok, unit, "WOH_CLEAR");
}

bool TCAlar::ExportCsv(const std::string& path) const {
    AlarmRow captions;
    const QTreeWidgetItem* h = ui->ListView->headerItem();
    // Captions come from the header as displayed, so the file carries the same column titles as
    // the window.
    for (int c = 0; c < kColumns; ++c) captions[size_t(c)] = h->text(c).toStdString();
    std::vector<AlarmRow> rows;
    for (int i = 0; i < ui->ListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = ui->ListView->topLevelItem(i);
        AlarmRow r;
        for (int c = 0; c < kColumns; ++c) r[size_t(c)] = it->text(c).toStdString();
        rows.push_back(r);
    }
    // The list separator comes from DBase; a comma serves when there is no DBase.
    return TAlarmList::ExportCsv(path, captions, rows, DBase ? DBase->ListSeparator : ",");
}

void TCAlar::csv() {
    const QString path =
        TFileDialog::Save(this, windowTitle(), QString::fromStdString(home::dir().string()),
                          "CSV file (*.csv)|*.csv", "csv");
    // An empty path means no file was chosen, which ends the export without a message.
    if (path.isEmpty()) return;
    // A file that cannot be written is said, not passed over.
    if (!ExportCsv(path.toStdString()) && Msge) Msge->ShowWarning(9);
}
