/*
 * Lists the stored files of one kind and renames, hides, deletes and annotates them. The kind
 * chosen in Syu gives the folder, the extension and the memo table; FillList rebuilds the list
 * from the disk, and the buttons find their files through the full path in a hidden column. Memos
 * are keyed by path, so renaming has to go through RenameFile and deleting through DeleteFile to
 * keep the tables in step. The tables live in memory from the first show until closing saves them.
 */
#include "results/ui/TCFMana.h"

#include <QCollator>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "results/TFileManage.h"
#include "results/ui/TCFManaI.h"
#include "results/ui/TCFManaM.h"
#include "results/ui/TCFManaO.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TUtilsWindow.h"
#include "ui_TCFMana.h"

TCFMana* CFMana = nullptr;

namespace fs = std::filesystem;

namespace {
constexpr int kPathColumn = 4;  // hidden: the full path
constexpr int kDesignWidths[4] = {200, 90, 140, 180};

fs::path memoFile(const std::string& extension) {
    // Each kind has one table file named after its extension: "zpg" gives zpg.zls in the
    // FileManage folder.
    return home::file("FileManage") / (extension + ".zls");
}
}  // namespace

// The position in this array is also the index in the Syu box and in memos_, so a change of order
// must keep all three together. The number beside each text is the bit that FileKindText is asked
// with.
const std::array<std::pair<const char*, int>, 6>& TCFMana::KindItems() {
    static const std::array<std::pair<const char*, int>, 6> items = {{
        {"Numerical/Wave data", 1},
        {"Program", 2},
        {"Backup", 4},
        {"Tool", 8},
        {"Tool Proofreading(SG Amp.)", 16},
        {"Tool Proofreading(JEX)", 32},
    }};
    return items;
}

TCFMana::TCFMana(QWidget* owner) : QWidget(owner), ui(new Ui::TCFMana) {
    ui->setupUi(this);
    ui->ListView->setColumnCount(kPathColumn + 1);
    ui->ListView->setColumnHidden(kPathColumn, true);
    for (int c = 0; c < 4; ++c) ui->ListView->setColumnWidth(c, kDesignWidths[c]);
    ui->ListView->header()->setSectionsClickable(true);
    for (const auto& [text, bit] : KindItems()) ui->Syu->addItem(text, bit);
    ui->Syu->setCurrentIndex(-1);
    for (int i = 1; i <= 8; ++i) {
        // The form must contain BitBtn1 to BitBtn8, as the result is used without a test. What a
        // button does depends on its Tag property, not on the number in its name.
        auto* b = findChild<QPushButton*>(QString("BitBtn%1").arg(i));
        connect(b, &QPushButton::clicked, this,
                [this, b] { BitBtnClick(b->property("Tag").toInt()); });
    }
    connect(ui->Syu, &QComboBox::activated, this, [this] { ComboBoxChange(ui->Syu); });
    connect(ui->Sub, &QComboBox::activated, this, [this] { ComboBoxChange(ui->Sub); });
    connect(ui->ListView->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { ListViewColumnClick(c); });
    ui->Sub->setEnabled(false);
    if (Language) Language->Translate(this);
}

TCFMana::~TCFMana() {
    if (CFMana == this) CFMana = nullptr;
}

QComboBox* TCFMana::Kinds() const {
    return ui->Syu;
}
QComboBox* TCFMana::SubFolders() const {
    return ui->Sub;
}
QTreeWidget* TCFMana::List() const {
    return ui->ListView;
}
QStatusBar* TCFMana::Status() const {
    return ui->StatusBar;
}

int TCFMana::kindIndex() const {
    return ui->Syu->currentIndex();
}
int TCFMana::Kind() const {
    // Without a selection the kind is 0, not the data of some item.
    return kindIndex() >= 0 ? ui->Syu->currentData().toInt() : 0;
}
QString TCFMana::KindFolder() const {
    return QString::fromStdString(DBase ? DBase->FileKindText(1, Kind()) : std::string());
}
QString TCFMana::KindExtension() const {
    return QString::fromStdString(DBase ? DBase->FileKindText(2, Kind()) : std::string());
}

void TCFMana::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first show loads. Changed memos exist only in memory until the window closes, so
    // reading the tables again on a later show would work against them.
    if (shownOnce_) return;
    shownOnce_ = true;
    FormSettings(0);
    MemoTable(0, QString());
    ui->ListView->clear();
    std::error_code ec;
    // The folder must exist before closing can save the tables into it. A failure only sets ec and
    // does not stop the window from opening.
    fs::create_directories(home::file("FileManage"), ec);
    FillSubFolders();
}

void TCFMana::closeEvent(QCloseEvent* e) {
    MemoTable(1, QString());
    FormSettings(1);
    QWidget::closeEvent(e);
}

void TCFMana::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    const std::string s = objectName().toStdString();
    // Inside an MDI area the subwindow around this widget carries position and size, so it is the
    // one moved and measured.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (mode == 0) {
        // Wide enough for every button's text.
        const QSize design =
            QSize(640, 400).expandedTo(minimumSizeHint()) + (frame->size() - size());
        TFormPosition::Resize(this, ini.readInteger(s, "FormWidth", design.width()),
                              ini.readInteger(s, "FormHeight", design.height()));
        frame->move(ini.readInteger(s, "FormLeft", 0), ini.readInteger(s, "FormTop", 0));
        for (int c = 0; c < 4; ++c)
            ui->ListView->setColumnWidth(
                c, ini.readInteger(s, "ListViewColumns" + std::to_string(c), kDesignWidths[c]));
        return;
    }
    // A minimized or maximized window does not have its normal geometry, so the values saved
    // before are kept. The column widths are not written then either.
    if (frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) return;
    ini.writeInteger(s, "FormTop", frame->pos().y());
    ini.writeInteger(s, "FormLeft", frame->pos().x());
    ini.writeInteger(s, "FormWidth", frame->width());
    ini.writeInteger(s, "FormHeight", frame->height());
    for (int c = 0; c < 4; ++c)
        ini.writeInteger(s, "ListViewColumns" + std::to_string(c), ui->ListView->columnWidth(c));
}

QString TCFMana::MemoTable(int mode, const QString& path, const QString& text) {
    // Modes 0 (load) and 1 (save and clear) run over the tables of all kinds and ignore path.
    // Modes 2 to 5 (get, set, rename, remove) touch only the table of the kind selected at that
    // moment.
    if (mode == 0 || mode == 1) {
        for (size_t i = 0; i < memos_.size(); ++i) {
            const std::string ext = DBase ? DBase->FileKindText(2, KindItems()[i].second) : "";
            // A kind without an extension has no file name for its table and is passed over;
            // without a data store that is the case for every kind.
            if (ext.empty()) continue;
            if (mode == 0) {
                memos_[i].Load(memoFile(ext));
            } else {
                // A table that cannot be saved stays on disk as it was.
                memos_[i].Save(memoFile(ext));
                memos_[i].Clear();
            }
        }
        return QString();
    }
    const int k = kindIndex();
    if (k < 0 || k >= int(memos_.size())) return QString();
    TFileMemoTable& t = memos_[size_t(k)];
    switch (mode) {
        case 2:
            return QString::fromStdString(t.Get(path.toStdString()));
        case 3:
            t.Set(path.toStdString(), text.toStdString());
            break;
        case 4:
            t.Rename(path.toStdString(), text.toStdString());
            break;
        case 5:
            t.Remove(path.toStdString());
            break;
        default:
            break;
    }
    return QString();
}

bool TCFMana::IsHidden(const QString& name) {
    return TFileManage::IsHidden(name.toStdString());
}

void TCFMana::FillSubFolders() {
    ui->Sub->clear();
    // The blank first entry stands for the program folder itself: FillList adds a subfolder only
    // when the text is not empty.
    ui->Sub->addItem(QString());
    for (const std::string& name : TFileManage::SubFolders(home::file("Program")))
        ui->Sub->addItem(QString::fromStdString(name));
    ui->Sub->setCurrentIndex(-1);
}

void TCFMana::ComboBoxChange(QObject* sender) {
    if (sender == ui->Syu) {
        // Only the kind with the extension "zpg" has subfolders to choose from. Setting the index
        // from code does not emit activated, so the list is filled once, at the end.
        const bool program = KindExtension() == "zpg";
        ui->Sub->setCurrentIndex(program ? 0 : -1);
        ui->Sub->setEnabled(program);
    }
    FillList();
}

void TCFMana::FillList() {
    QTreeWidget* list = ui->ListView;
    list->setUpdatesEnabled(false);
    list->clear();
    const QString ext = KindExtension();
    if (!ext.isEmpty()) {
        fs::path folder = KindFolder().toStdString();
        if (ui->Sub->isEnabled() && !ui->Sub->currentText().isEmpty())
            folder /= ui->Sub->currentText().toStdString();
        QList<QTreeWidgetItem*> items;
        for (const TSearchRec& r : TFileManage::List(folder, ext.toStdString())) {
            const QString name = QString::fromStdString(r.Name);
            const QString path = QString::fromStdString((folder / r.Name).string());
            auto* item = new QTreeWidgetItem;
            item->setText(0, name);
            item->setText(1, QString::number(qulonglong(r.Size)));
            item->setText(2,
                          QString::fromStdString(DBase->FormatDateTime("ddddd hh:nn:ss", r.Time)));
            // The memo is looked up with the same path text that goes into the hidden column, so
            // the buttons later address the same entry.
            item->setText(3, MemoTable(2, path));
            item->setText(kPathColumn, path);
            // Hidden files are drawn in red.
            if (IsHidden(name))
                for (int c = 0; c < 4; ++c) item->setForeground(c, QColor(Qt::red));
            items << item;
        }
        list->addTopLevelItems(items);
    }
    list->setUpdatesEnabled(true);
    ui->StatusBar->showMessage(QString::number(list->topLevelItemCount()));
}

void TCFMana::ListViewColumnClick(int column) {
    if (column < 0 || column > 3) return;
    // The column and its direction in one number: for column 1 a state of 0 gives 1, and the state
    // turns to 100, so the next click gives 101. The remainder by 100 is the column again. Each
    // column remembers its own direction.
    const int datum = column + sortState_[column];
    sortState_[column] = sortState_[column] == 100 ? 0 : 100;
    QTreeWidget* list = ui->ListView;
    QList<QTreeWidgetItem*> items;
    while (list->topLevelItemCount() > 0) items << list->takeTopLevelItem(0);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    const int c = datum % 100;
    const bool high = datum >= 100;
    // The items are out of the tree while they are sorted and go back in afterwards. A stable sort
    // keeps the former order among equal cells, so sorting by name and then by size leaves files
    // of equal size in name order.
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        if (c == 1) {
            // Sizes as numbers (a cell that is none counts 0); the largest first at 100.
            int64_t x = 0, y = 0;
            if (!numberinput::ReadInteger(a->text(1), x)) x = 0;
            if (!numberinput::ReadInteger(b->text(1), y)) y = 0;
            return high ? x > y : x < y;
        }
        // Texts run the opposite way to the sizes: descending at 0 and ascending at 100.
        const int r = collator.compare(a->text(c), b->text(c));
        return high ? r < 0 : r > 0;
    });
    list->addTopLevelItems(items);
}

bool TCFMana::InUse(const QString& path) const {
    return TFileManage::InUse(path.toStdString(), Main && Main->Collecting());
}

bool TCFMana::RenameFile(const QString& oldPath, const QString& newPath) {
    // Paths that differ only in case count as the same file, so nothing is moved and the result is
    // false.
    if (oldPath.compare(newPath, Qt::CaseInsensitive) == 0) return false;
    // The memo moves to the new path before the file does, and goes back if the file cannot be
    // moved.
    MemoTable(4, oldPath, newPath);
    if (TFileManage::MoveNoReplace(oldPath.toStdString(), newPath.toStdString())) return true;
    // The file stayed where it was: so does its memo.
    MemoTable(4, newPath, oldPath);
    return false;
}

QString TCFMana::ToggleHidden(const QString& path, int mode) {
    const QString next = QString::fromStdString(TFileManage::ToggledPath(path.toStdString(), mode));
    // An unchanged path means there is nothing to toggle for this mode; it is returned without a
    // warning.
    if (next == path) return path;
    // A file in use is never handed to RenameFile. Either refusal warns and returns an empty text,
    // while success returns the new path.
    if (InUse(path) || !RenameFile(path, next)) {
        Msge->ShowWarning(99);
        return QString();
    }
    return next;
}

bool TCFMana::DeleteFile(const QString& path) {
    const bool ok = TFileManage::Delete(path.toStdString());
    MemoTable(5, path);
    return ok;
}

QStringList TCFMana::selectedPaths() const {
    QStringList out;
    for (int i = 0; i < ui->ListView->topLevelItemCount(); ++i)
        if (ui->ListView->topLevelItem(i)->isSelected())
            out << ui->ListView->topLevelItem(i)->text(kPathColumn);
    return out;
}

void TCFMana::BitBtnClick(int tag) {
    // Tags 0 to 4 work on selected files. Because of this test the fallback below always finds a
    // row for them, so Rename and Memo can use current without a test.
    if (tag <= 4 && selectedPaths().isEmpty()) return;
    QTreeWidgetItem* current = ui->ListView->currentItem();
    // Rename and Memo work on the focused row when it is selected, else on a selected one.
    if (!current || !current->isSelected()) {
        const QList<QTreeWidgetItem*> selected = ui->ListView->selectedItems();
        current = selected.isEmpty() ? nullptr : selected.first();
    }
    switch (tag) {
        case 0: {
            const QString path = current->text(kPathColumn);
            const fs::path p = path.toStdString();
            // Only the stem is offered for editing and the extension is put back afterwards: for
            // "Job1.zpg" the input "Job2" gives "Job2.zpg" in the same folder.
            QString text = QString::fromStdString(p.stem().string());
            if (!TCFManaI::Execute(this, text) || text.isEmpty()) return;
            if (!TFileManage::ValidName(text.toStdString())) {
                Msge->ShowWarning(181);
                return;
            }
            const QString next = QString::fromStdString(
                (p.parent_path() / (text.toStdString() + p.extension().string())).string());
            // Confirming the old name, even in different case, is no error, so it is filtered out
            // before RenameFile would return false and cause the warning.
            if (next.compare(path, Qt::CaseInsensitive) != 0 &&
                (InUse(path) || !RenameFile(path, next)))
                Msge->ShowWarning(99);
            break;
        }
        case 1:
        case 2:
            // The paths are collected before the first rename, and the rows stay untouched until
            // FillList, so the renames cannot disturb the loop.
            for (const QString& path : selectedPaths()) ToggleHidden(path, tag);
            break;
        case 3: {
            if (Msge->AskYesNo(5) != TMsge::IDYES) return;
            // Files in use are skipped while the others are still deleted; a single warning
            // follows after the loop, however many were refused.
            bool refused = false;
            for (const QString& path : selectedPaths()) {
                if (InUse(path)) {
                    refused = true;
                    continue;
                }
                DeleteFile(path);
            }
            if (refused) Msge->ShowWarning(180);
            break;
        }
        case 4: {
            const QString path = current->text(kPathColumn);
            QString text = MemoTable(2, path);
            // Unlike for a new name, an empty text is accepted here and stored as the memo.
            if (!TCFManaI::Execute(this, text)) return;
            MemoTable(3, path, text);
            break;
        }
        case 5: {
            CFManaM = new TCFManaM(this);
            // exec returns only when the dialog has been closed, so it can be deleted right after.
            CFManaM->exec();
            delete CFManaM;
            return;
        }
        case 6: {
            CFManaO = new TCFManaO(this, ui->Syu);
            CFManaO->exec();
            delete CFManaO;
            return;
        }
        case 7:
            TUtilsWindow::CloseChild(this);
            return;
        default:
            return;
    }
    // Reached only after an action on files: names, memos and the count in the status bar are read
    // anew. The other tags and a cancelled input return earlier and keep the list with its
    // selection.
    FillList();
}
