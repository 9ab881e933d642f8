#include "results/ui/TCRevi.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include "link/LinkUi.h"
#include "link/TWinComms.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TUtilsWindow.h"
#include "ui_TCRevi.h"

TCRevi* CRevi = nullptr;

namespace {
constexpr int kNothingMissingMessage = 301;  // the check found no result to revive
constexpr int kNoCountMessage = 302;         // no number of results to check
// The list's columns: SP-Pr, final torque, final time, final angle, cycle time, judgement,
// index, date.
constexpr uint32_t kColumnMasks[8] = {0x1,       0x4,      0x10,      0x20,
                                      0x8000000, 0x400000, 0x1000000, 0x20000000};
}  // namespace

TCRevi::TCRevi(QWidget* owner) : QWidget(owner), ui(new Ui::TCRevi) {
    ui->setupUi(this);
    for (QPushButton* b : {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3})
        connect(b, &QPushButton::clicked, this,
                [this, b] { BitBtnClick(b->property("Tag").toInt()); });
    connect(ui->ListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { ListViewSelectItem(); });
    ui->CCnt->installEventFilter(this);
    for (int c = 0; c < 8; ++c) ui->ListView->setColumnWidth(c, c == 7 ? 120 : 70);
    if (Language) Language->Translate(this);
    FormSettings(0);
}

TCRevi::~TCRevi() {
    if (CRevi == this) CRevi = nullptr;
}

QTreeWidget* TCRevi::List() const {
    return ui->ListView;
}
QLineEdit* TCRevi::Count() const {
    return ui->CCnt;
}

int TCRevi::ringSize() const {
    return WinComms ? WinComms->ZEVWaveCount[0] : 25;
}

void TCRevi::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shownOnce_) return;
    shownOnce_ = true;
    FormSettings(0);  // the frame exists now: place and size it
}

void TCRevi::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}

// A click on the read-only count, or Enter in it, opens the number pad.
bool TCRevi::eventFilter(QObject* o, QEvent* e) {
    if (o == ui->CCnt && TUtilsWindow::OpensNumberPad(e)) {
        EditClick();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TCRevi::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = objectName().toStdString();
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (mode == 0) {
        const QSize design = QSize(640, 340) + (frame->size() - size());
        if (frame != this) frame->resize(design);
        frame->move(ini.readInteger(s, "FormLeft", 0), ini.readInteger(s, "FormTop", 0));
        // A stored count outside the ring is taken to the nearest count the ring can give.
        bool ok = false;
        const int n = QString::fromStdString(ini.readString(s, "Corrections", "5")).toInt(&ok);
        ui->CCnt->setText(QString::number(TRevival::ClampCorrections(ok ? n : 5, ringSize())));
        return;
    }
    if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        ini.writeInteger(s, "FormTop", frame->pos().y());
        ini.writeInteger(s, "FormLeft", frame->pos().x());
    }
    ini.writeString(s, "Corrections", ui->CCnt->text().toStdString());
}

void TCRevi::EditClick() {
    const QString answer = TAKeyN::Ask(
        this, TAKeyN::Range(1, ringSize(), 0, ui->Label1->text().toStdString().c_str(), ""),
        ui->CCnt->text());
    if (!answer.isEmpty()) ui->CCnt->setText(answer);
}

void TCRevi::ListViewSelectItem() {
    ui->BitBtn2->setEnabled(!ui->ListView->selectedItems().isEmpty());
}

int TCRevi::SaveRule(const ZEVNUME& result) {
    return DBase ? TRevival::SaveRule(DBase->ReceiveSetting(result.SpNo), result) : 0;
}

void TCRevi::BitBtnClick(int tag) {
    switch (tag) {
        case 0: {
            CheckUnits(numberinput::Int(ui->CCnt->text(), 0));
            break;
        }
        case 1:
            if (ui->ListView->topLevelItemCount() > 0) StoreFound();
            break;
        case 2:
            TUtilsWindow::CloseChild(this);
            break;
        default:
            break;
    }
}

void TCRevi::CheckUnits(int n) {
    if (AWait) return;  // one long operation at a time
    ui->ListView->clear();
    held_.clear();
    if (n < 1) {
        if (Msge) Msge->ShowWarning(kNoCountMessage);
        return;
    }
    n = TRevival::ClampCorrections(n, ringSize());
    // The link's wait dialog: the unit reads step its second bar and see its Cancel.
    TLinkUi& link = LinkUi();
    link.WaitOpen(this, true, 32);
    TRevival::Progress p;
    p.Cancelled = [&link] {
        link.ProcessMessages();
        return link.WaitCancelled();
    };
    p.UnitDone = [&link] { link.WaitStep(1); };
    TRevival::CheckUnits(n, held_, p);
    const bool cancelled = link.WaitCancelled();
    link.WaitClose();
    // An empty list alone would look like a check that did nothing.
    if (held_.empty() && !cancelled && Msge) Msge->ShowInformation(kNothingMissingMessage);
    for (const auto& r : held_) {
        auto* item = new QTreeWidgetItem(ui->ListView);
        for (int c = 0; c < 8; ++c)
            item->setText(
                c, QString::fromStdString(DBase->FormatResultColumns(kColumnMasks[c], 0, r->Nume)));
    }
}

void TCRevi::StoreFound() {
    int toStore = 0;
    const int stored = TRevival::StoreFound(held_, &toStore);
    if (!Msge) return;
    // Completed only when every result was stored; otherwise how many of how many.
    if (stored < toStore)
        Msge->ShowWarningDetail(293, QString("%1 / %2").arg(stored).arg(toStore));
    else
        Msge->ShowInformation(8);
}
