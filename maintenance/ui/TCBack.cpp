/*
 * Keeps one backup image, image_, fills it from a unit or a file, and saves it, restores it to
 * chosen units, compares it with a unit or opens views on it. BitBtnClick starts the actions, and
 * the transfers run between busy(true) and busy(false), which lock the controls and put back their
 * former state. Changes to button states must therefore follow busy(false), and frame_.EndBusy()
 * comes last, after the messages. flags_ marks the units to restore, and owned_ tracks the views
 * that go with this window.
 */
#include "maintenance/ui/TCBack.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

#include "link/TWinComms.h"
#include "maintenance/BackupCheck.h"
#include "maintenance/BackupFile.h"
#include "maintenance/ui/TCBackL.h"
#include "maintenance/ui/TCBackV.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "programs/ui/TCProg.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWaitScope.h"
#include "shell/ui/TWindowKit.h"
#include "shell/ui/TWindowLife.h"
#include "tools/ui/CalibrationKit.h"
#include "tools/ui/TCTool.h"
#include "ui_TCBack.h"

TCBack* CBack = nullptr;

namespace {

const int kMessageNotOpened = 260;  // the backup file cannot be opened for reading

void warning(int n) {
    if (Msge) Msge->ShowWarning(n);
}
void information(int n) {
    if (Msge) Msge->ShowInformation(n);
}
QString fileFilter() {
    return QString::asprintf("Backup file (*.%s)|*.%s", BackupFile::Extension,
                             BackupFile::Extension);
}
QString defaultFolder() {
    return QString::fromStdString(home::file("Backup").string());
}
}  // namespace

TCBack::TCBack(QWidget* owner)
    : QWidget(owner),
      ui(new Ui::TCBack),
      frame_(this, "CBack"),
      image_(std::make_unique<BackupImage>()) {
    ui->setupUi(this);
    // Only the transmit list has an extra first entry for choosing several units. In that list
    // index 1 is therefore the first unit.
    TFeatureFrame::FillSpindles(ui->RSNo);
    TFeatureFrame::FillSpindles(ui->TSNo, TFeatureFrame::FirstItem::Select);
    ui->TSNo->setCurrentIndex(-1);
    ui->RSNo->setCurrentIndex(0);
    // These buttons need an image, so they stay off until a receive or an opened file provides
    // one.
    for (int tag : {0, 2, 3}) Button(tag)->setEnabled(false);
    // Mode 0 loads the settings and then calls FormShow, which resets the image and the flags.
    // Other modes only store.
    frame_.OwnSettings = [this](IniFile& ini, int mode) {
        if (mode == 0) {
            const int i = ini.readInteger("CBack", "ReceiveSpindleIndex", 0);
            // An index outside the list leaves no unit selected, and receiveUnit then warns
            // instead of using a wrong one.
            ui->RSNo->setCurrentIndex(i >= 0 && i < ui->RSNo->count() ? i : -1);
            FileOpenFolder = QString::fromStdString(
                ini.readString("CBack", "FileOpenFolder", defaultFolder().toStdString()));
            FormShow();
        } else {
            ini.writeInteger("CBack", "ReceiveSpindleIndex", ui->RSNo->currentIndex());
            ini.writeString("CBack", "FileOpenFolder", FileOpenFolder.toStdString());
        }
    };
    frame_.SetRestrictedButtons({ui->BitBtn3});
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    connect(ui->TSNo, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxChange(); });
    if (Language) Language->Translate(this);
}

TCBack::~TCBack() {
    // The views and the list opened here go with the window, without their own closing (they
    // keep no settings then). This window closes only while none of them runs an operation
    // (the window lifetime rule); one that still does is closed through its frame once it has
    // ended.
    for (QPointer<QWidget>& w : owned_)
        if (w && !TWindowLife::Busy(TFormPosition::Frame(w))) delete TFormPosition::Frame(w);
    // Another window may have taken over the global, so it is cleared only if it still points
    // here.
    if (CBack == this) CBack = nullptr;
}

QPushButton* TCBack::Button(int tag) const {
    // Buttons without a Tag are skipped explicitly: a missing property converts to 0 and would
    // otherwise match the button with tag 0. The result is null for an unknown tag, and callers
    // use it unchecked, so tags 0, 2 and 3 must exist in the form.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->property("Tag").isValid() && b->property("Tag").toInt() == tag) return b;
    return nullptr;
}

QComboBox* TCBack::ReceiveCombo() const {
    return ui->RSNo;
}
QComboBox* TCBack::TransmitCombo() const {
    return ui->TSNo;
}
QLabel* TCBack::NamePanel() const {
    return ui->Nam;
}

// Prepares an empty start: makes the backup folder, ignoring an error, and clears the image and
// the unit flags.
void TCBack::FormShow() {
    std::error_code ec;
    std::filesystem::create_directories(home::file("Backup"), ec);
    *image_ = BackupImage{};
    std::fill(std::begin(flags_), std::end(flags_), 0);
}

// Gives the chosen unit from 1 to 32, or 0 after showing the warning itself, so callers just
// return on 0. A missing link is handled here too, and callers may use WinComms afterwards.
int TCBack::receiveUnit() const {
    int n = 0;
    const bool ok = numberinput::ReadInt(ui->RSNo->currentText(), n);
    if (ok && n >= 1 && n <= 32 && WinComms) return n;
    warning(25);
    return 0;
}

void TCBack::ComboBoxChange() {
    // Entry 0 opens the dialog that edits flags_. For a single unit nothing is done yet: transmit
    // sets its flag from the index.
    if (ui->TSNo->currentIndex() != 0) return;
    // Freed when it closes (one dialog per Select).
    QPointer<TASele> dialog = new TASele(flags_, this, true, 32, 1);
    dialog->exec();
    delete dialog.data();
}

// Locks the controls for a transfer and restores them afterwards. Calls must come in pairs and
// must not nest, because a second busy(true) would record the buttons as disabled and the matching
// call would leave them so.
void TCBack::busy(bool on) {
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    if (on) {
        running_ = true;
        frame_.BeginBusy();
        enabledBefore_.clear();
        for (QPushButton* b : buttons) {
            enabledBefore_.push_back(b->isEnabled());
            b->setEnabled(false);
        }
        ui->RSNo->setEnabled(false);
        ui->TSNo->setEnabled(false);
        return;
    }
    // States are matched to buttons by position, which holds as long as no button is added or
    // removed during the operation. The size test guards the end of the shorter list.
    for (int i = 0; i < buttons.size() && i < int(enabledBefore_.size()); ++i)
        buttons[i]->setEnabled(enabledBefore_[size_t(i)]);
    ui->RSNo->setEnabled(true);
    ui->TSNo->setEnabled(true);
    running_ = false;
}

void TCBack::BitBtnClick(int tag) {
    // Transfers and the comparison can process events, so a click may arrive while one runs. It is
    // dropped here.
    if (running_) return;
    switch (tag) {
        case 0:
            check();
            break;
        case 1:
            open();
            break;
        case 2:
            save();
            break;
        case 3:
            transmit();
            break;
        case 4:
            receive();
            break;
        case 5:
            frame_.Close();
            break;
        case 6:
            toolView();
            break;
        case 7:
            programView();
            break;
        case 8:
            othersView();
            break;
        default:
            break;
    }
}

void TCBack::receive() {
    const int unit = receiveUnit();
    if (unit == 0) return;
    busy(true);
    const int result = WinComms->TransferBackup(unit, nullptr, this, 0, *image_);
    // Must come before the buttons are switched below. It writes back the states saved at the
    // start and would otherwise disable Save and Transmit again after a first receive.
    busy(false);
    if (result == 0) {
        for (int tag : {2, 3, 0}) Button(tag)->setEnabled(true);
        // The image no longer comes from a file, so the file name is removed.
        ui->Nam->clear();
    } else {
        // The image is incomplete: it is neither saved nor restored.
        Button(2)->setEnabled(false);
        Button(3)->setEnabled(false);
        // Result 1 has its own message, and any other failure gives the general one.
        warning(result == 1 ? 14 : 6);
    }
    frame_.EndBusy();
}

void TCBack::transmit() {
    const int index = ui->TSNo->currentIndex();
    if (index < 0) {
        warning(25);
        return;
    }
    // A single unit replaces whatever the dialog had marked: index 3 clears all flags and sets
    // flags_[2]. With index 0 the flags from the dialog are used as they are.
    if (index > 0) {
        std::fill(std::begin(flags_), std::end(flags_), 0);
        flags_[index - 1] = 1;
    }
    // The dialog may have been closed without marking a unit, so an empty set is refused before
    // anything is sent.
    if (std::none_of(std::begin(flags_), std::end(flags_), [](int32_t f) { return f != 0; })) {
        warning(25);
        return;
    }
    if (!WinComms) return;
    busy(true);
    int restored = 0;
    const int result = WinComms->TransferBackup(0, flags_, this, 1, *image_, &restored);
    busy(false);
    // Counts the marked units for the failure message: 2 restored of 5 marked reads 2 / 5.
    const int targets =
        int(std::count_if(std::begin(flags_), std::end(flags_), [](int32_t f) { return f != 0; }));
    if (result == 0)
        information(86);
    else if (result == 1)
        warning(14);
    else if (Msge)
        // A restore stops at the first unit that fails: say how many were restored whole.
        Msge->ShowWarningDetail(295, QString("%1 / %2").arg(restored).arg(targets));
    frame_.EndBusy();
}

void TCBack::check() {
    const int unit = receiveUnit();
    if (unit == 0) return;
    busy(true);
    // The unit's content goes into a separate image, because image_ is the other side of the
    // comparison and must not be overwritten.
    auto scratch = std::make_unique<BackupImage>();
    const int result = WinComms->TransferBackup(unit, nullptr, this, 0, *scratch);
    if (result != 0) {
        busy(false);
        warning(result == 1 ? 14 : 6);
        frame_.EndBusy();
        return;
    }
    QApplication::processEvents();
    // Runs while the window is still busy, so image_ and lines_ cannot be changed by another
    // button during the comparison.
    const bool agree = CheckBackup(*scratch, *image_, lines_);
    busy(false);
    if (agree) {
        information(92);
    } else {
        // An open list is given the new lines and brought up again, so repeated checks do not pile
        // up windows.
        if (!CBackL) {
            auto* list = new TCBackL(&lines_, Main ? static_cast<QWidget*>(Main) : this);
            CBackL = list;
            showOwned(list);
        } else {
            CBackL->SetLines(lines_);
            TFeatureFrame::ShowChild(CBackL);
        }
    }
    frame_.EndBusy();
}

// Compares two images, with a progress dialog that can cancel. The differences go into lines, and
// the error lines are written to a file in either case, so the file describes the latest check.
bool TCBack::CheckBackup(const BackupImage& unit, const BackupImage& window,
                         std::vector<std::string>& lines) {
    const auto areas = BackupCheck::LoadAreas(home::file("BackupCheck.zls"));
    // The bar moves in steps of 256 words.
    const int steps = (BackupImage::Words + 255) / 256;
    TWaitScope wait(this, 1 | 2 | 8, steps);
    int shown = 0;
    const BackupCheck::Result r = BackupCheck::Compare(unit, window, areas, [&](int compared) {
        TAWait* dialog = wait.Dialog();
        // Catches up with the number of finished blocks, as one call may report more than one. At
        // 700 compared words 2 steps are due. Without a dialog the loop is skipped.
        for (; dialog && shown < compared / 256; ++shown) dialog->StepProgress();
        wait.Pump();
        return !wait.Cancelled();
    });
    lines = r.disagreement;
    BackupCheck::SaveErrorLines(home::file("BackupErrorAddress.txt"), r.errorLines);
    return r.agree;
}

bool TCBack::ReadBackupFile() {
    const QString path =
        TFileDialog::Open(this, "Open", FileOpenFolder, fileFilter(), BackupFile::Extension);
    if (path.isEmpty()) return false;
    // The file is read into a separate image and copied only when the read is complete. A failed
    // read leaves the current image, the shown name and the folder unchanged.
    auto read = std::make_unique<BackupImage>();
    const int result = BackupFile::Read(path.toStdString(), *read);
    if (result != BackupFile::Done) {
        // Other failure results are message numbers themselves and are passed on as they are. Only
        // NotOpened has to be translated.
        warning(result == BackupFile::NotOpened ? kMessageNotOpened : result);
        return false;
    }
    *image_ = *read;
    const QFileInfo info(path);
    FileOpenFolder = info.absolutePath();
    ui->Nam->setText(info.fileName());
    return true;
}

void TCBack::open() {
    if (!ReadBackupFile()) return;
    // Check and Transmit become possible with an image from a file. The state of Save is not
    // changed here.
    Button(0)->setEnabled(true);
    Button(3)->setEnabled(true);
}

void TCBack::save() {
    // The number of the receive spindle, also when the image came from a file.
    const std::string name =
        BackupFile::DefaultName(numberinput::Int(ui->RSNo->currentText(), 0), datetime::now());
    const QString start = FileOpenFolder + "/" + QString::fromStdString(name);
    const QString path =
        TFileDialog::Save(this, "Save", start, fileFilter(), BackupFile::Extension);
    if (path.isEmpty()) return;
    // A failed save leaves an older file of the name whole.
    if (!BackupFile::Write(path.toStdString(), *image_)) warning(9);
}

void TCBack::showOwned(QWidget* view) {
    // Views closed in the meantime have left null pointers. They are dropped here so the list does
    // not grow with each view opened.
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                [](const QPointer<QWidget>& p) { return p.isNull(); }),
                 owned_.end());
    owned_.emplace_back(view);
    // Ownership is registered before the view is shown, so it is in place by the time the view can
    // react to the user.
    TWindowLife::Own(this, view);
    TFeatureFrame::ShowChild(view);
}

// A view replaces an open window of its kind (closed through its frame, so it keeps its
// settings, and freed so that its global pointer is clear); while that window runs an
// operation it is asked to stop and the view opens once it has ended.
void TCBack::toolView() {
    // The slice is taken now and copied into the lambda, since the replacement may run later, when
    // image_ could hold other data.
    const ToolRecord record = BackupFile::ToolSlice(*image_);
    QPointer<TCBack> self(this);
    TWindowLife::Replace(CTool, [self, record] {
        // By then this window may be gone or another tool view may have been opened. In both cases
        // nothing is created.
        if (!self || CTool) return;
        // The calibration windows opened from the tool view read this window's image.
        calkit::CurrentBackupImage = []() -> const BackupImage* {
            // Goes through the global instead of a captured pointer, so a calibration window that
            // outlives this one gets null and not a dangling address.
            return CBack ? &CBack->Image() : nullptr;
        };
        auto* view = new TCTool(&record, Main ? static_cast<QWidget*>(Main) : self.data());
        CTool = view;
        self->showOwned(view);
    });
}

void TCBack::programView() {
    // The program list of the image; on OK the chosen program's backup view replaces an
    // earlier one.
    TCProg* view = TCProg::OpenBackupProgram(this, image_->words, size_t(BackupImage::Words));
    // Null means no program view was made, and CProg is left as it was.
    if (!view) return;
    CProg = view;
    showOwned(view);
}

void TCBack::othersView() {
    QPointer<TCBack> self(this);
    TWindowLife::Replace(CBackV, [self] {
        // The same two tests as in toolView, needed because the view may open only after the
        // earlier one has finished its operation. Unlike there, the image is read at that moment,
        // so the view shows what the window holds then.
        if (!self || CBackV) return;
        auto* view = new TCBackV(self->Image(), Main ? static_cast<QWidget*>(Main) : self.data());
        CBackV = view;
        self->showOwned(view);
    });
}
