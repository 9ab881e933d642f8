/*
 * Keeps one tool record and moves it between the panel, tool files, tool tables, the units and the
 * printer, with record_ as the master copy. ExchangeValues stands between controls and record, and
 * work that must not change the master runs on a local copy with the edits laid over it. Button
 * clicks arrive at BitBtnClick by tag. A transmit goes to the chosen spindle or, with "Select", to
 * the units marked in flags_, which the dialog opened by ComboBoxChange fills. The motor view and
 * the gain dialog point into record_, so they must not outlive the window.
 */
#include "tools/ui/TCTool.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QPointer>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "link/TWinComms.h"
#include "link/WordFit.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "programs/ui/TCCollationList.h"
#include "shell/TDBase.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TPrint.h"
#include "shell/ui/TWindowKit.h"
#include "tools/ToolFile.h"
#include "tools/ui/TCToolG.h"
#include "tools/ui/TCToolM.h"
#include "tools/ui/ToolFieldRows.h"
#include "tools/ui/ToolTexts.h"
#include "ui_TCTool.h"

TCTool* CTool = nullptr;

namespace {

const FKEYRANGE kRanges[] = {
    TAKeyN::Range(-5000, 5000, 2, "Torque", "Nm"),
    TAKeyN::Range(100, 5000, 0, "Acceleration time", "ms"),
};

void warning(int n) {
    if (Msge) Msge->ShowWarning(n);
}
void information(int n) {
    if (Msge) Msge->ShowInformation(n);
}
QString fileFilter() {
    return QString::asprintf("ZEV GX tool file (*.%s)|*.%s", "ztl", "ztl");
}
QString toolFolder() {
    return QString::fromStdString(home::file("Tool").string());
}

}  // namespace

TCTool::TCTool(QWidget* owner) : QWidget(owner), ui(new Ui::TCTool), frame_(this, "CTool") {
    build();
}

// The tag has to be set before build, which reads it to choose how the spindle list is filled. The
// title is extended after build, because the translation there runs over the window first.
TCTool::TCTool(const ToolRecord* record, QWidget* owner)
    : QWidget(owner), ui(new Ui::TCTool), frame_(this, "CTool") {
    if (record) record_ = *record;
    tag_ = BackupTag;
    setProperty("Tag", BackupTag);
    build();
    setWindowTitle(windowTitle() + " (Backup view)");
}

void TCTool::build() {
    ui->setupUi(this);
    // The number items carry their numbers (in the backup view the texts give the same ones).
    TFeatureFrame::FillSpindles(ui->Sp, TFeatureFrame::FirstItem::Select, tag_ != BackupTag);
    frame_.SetSpindleCombo(ui->Sp, 0);
    // "Select" is never stored: closing with it keeps the last stored spindle.
    frame_.SaveSpindleIndexWhen = [](int index) { return index > 0; };
    // Mode 0 reads the two visibility settings, applies them to BitBtn7 and BitBtn10 and shows the
    // record; any other mode writes the settings back.
    frame_.OwnSettings = [this](IniFile& ini, int mode) {
        if (mode == 0) {
            parameterButtonVisible_ = ini.readBool("CTool", "ParameterButtonVisible", true);
            gainButtonVisible_ = ini.readBool("CTool", "GainButtonVisible", false);
            ui->BitBtn7->setVisible(parameterButtonVisible_);
            ui->BitBtn10->setVisible(gainButtonVisible_);
            ExchangeValues(record_, 0);
        } else {
            ini.writeBool("CTool", "ParameterButtonVisible", parameterButtonVisible_);
            ini.writeBool("CTool", "GainButtonVisible", gainButtonVisible_);
        }
    };
    frame_.SetRestrictedButtons({ui->BitBtn3});
    frame_.SetRanges(kRanges, 2);
    frame_.AddNumberEdit(ui->Acc);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    // The activated signal comes from a user's choice, even of the item already selected. Setting
    // the index in code therefore does not open the unit dialog, while choosing "Select" again
    // does.
    connect(ui->Sp, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxChange(); });
    if (Language) Language->Translate(this);
}

TCTool::~TCTool() {
    // The motor view and the gain dialog show this window's record: they close with it.
    if (CToolM && CToolM->parentWidget()) TFormPosition::Frame(CToolM)->close();
    if (CToolG && CToolG->parentWidget()) TFormPosition::Frame(CToolG)->close();
    delete CToolM;
    delete CToolG;
    // The list is a child of this window and is deleted with it by the base destructor, so here it
    // is enough to clear the global.
    if (CCollationList && CCollationList->parent() == this) CCollationList = nullptr;
    if (CTool == this) CTool = nullptr;
}

int TCTool::SpindleNumber() const {
    return TFeatureFrame::SpindleNumber(ui->Sp);
}

// Direction 1 starts from the whole of record_, so fields without a control travel along, then
// lays the acceleration time, sensor and direction over it. Passing record_ itself commits the
// edits; passing a local record leaves the window's record untouched.
void TCTool::ExchangeValues(ToolRecord& target, int dir) {
    if (dir == 0) {
        ui->Tty->setText(tooltext::Name(target.Tool_type_name));
        ui->Mty->setText(tooltext::Name(target.Motor_type_name));
        ui->Tty->setEnabled(tag_ != BackupTag);
        ui->Trq->setText(tooltext::Torque(target.TrqInpMax));
        ui->MaxSpeed->setText(tooltext::Speed(target.SpdInpMax));
        // The fine ratio is preferred, and 0 in it means falling back to Gear_rate: with fine 0
        // and Gear_rate 4.5 the text is 4.500.
        const float gear = target.Gear_rate_fine != 0 ? target.Gear_rate_fine : target.Gear_rate;
        ui->Ger->setText(QString::asprintf("%1.3f", double(gear)));
        ui->Acc->setText(QString::number(target.acc_time));
        // Bit 1 of Offset_gear is the torque sensor's index and bit 0 the rotating direction: 2
        // shows sensor 1 with direction 0, and 3 shows index 1 in both. Direction 1 packs them the
        // same way.
        ui->TorqueSensor->setCurrentIndex((target.Offset_gear >> 1) & 1);
        ui->RotatingDirection->setCurrentIndex(target.Offset_gear & 1);
        return;
    }
    if (&target != &record_) target = record_;
    // The torque limit stays the record's: the panel only shows it in the display format, so
    // reading it back would cut the unit's limit to that format.
    target.acc_time =
        uint16_t(numberinput::Int(ui->Acc->text(), 0, numberinput::HexForms::Prefixed));
    target.Offset_gear = uint16_t((ui->RotatingDirection->currentIndex() & 1) +
                                  ((ui->TorqueSensor->currentIndex() * 2) & 2));
}

// Tests for empty texts and nothing more; whether the values fit their words is checked afterwards
// in transmit.
bool TCTool::CheckTransmit() const {
    return !ui->Tty->text().isEmpty() && !ui->Mty->text().isEmpty() && !ui->Acc->text().isEmpty();
}

void TCTool::ComboBoxChange() {
    const int index = ui->Sp->currentIndex();
    // Index 0 is "Select", the choice of several units. BitBtn4 is off for it, and the dialog
    // marks the units in flags_, which transmitSeveral reads.
    ui->BitBtn4->setEnabled(index != 0);
    if (index == 0) {
        // Freed when it closes (one dialog per Select).
        QPointer<TASele> sele = new TASele(flags_.data(), this, true, 32, 1);
        sele->exec();
        delete sele.data();
    }
}

void TCTool::BitBtnClick(int tag) {
    // Tag 7 gets through so that the window can still be closed; the hook set in transmitSeveral
    // then cancels the run.
    if (frame_.Busy() && tag != 7) return;  // a transmit to several units is running
    const int n = SpindleNumber();
    switch (tag) {
        case 0: {
            const QString path = TFileDialog::Open(this, "Open", toolFolder(), fileFilter(), "ztl");
            if (path.isEmpty()) return;
            if (ReadToolFile(path.toStdString(), record_))
                ExchangeValues(record_, 0);
            else
                warning(9);
            return;
        }
        case 1: {
            const QString path = TFileDialog::Save(this, "Save", toolFolder(), fileFilter(), "ztl");
            if (path.isEmpty()) return;
            // The edits enter the record after a path is chosen, so Cancel leaves record_ as it
            // was.
            ExchangeValues(record_, 1);
            if (!WriteToolFile(path.toStdString(), record_)) warning(9);
            return;
        }
        case 2:
            transmit();
            return;
        case 3: {
            if (n < 1 || n > 32) {
                warning(25);
                return;
            }
            // The transfer works on a copy, so a failed receive cannot leave record_ half filled.
            // Having no link object counts as result 2 and gives warning 6.
            ToolRecord got = record_;
            const int r = WinComms ? WinComms->TransferTool(n, 1, got, 0) : 2;
            if (r == 0) {
                record_ = got;
                ExchangeValues(record_, 0);
                information(8);
            } else if (r == 1) {
                warning(7);
            } else if (r == 2) {
                warning(6);
            }
            return;
        }
        case 4: {
            // A copy with the edits laid over it is printed, so printing does not commit them to
            // record_.
            ToolRecord copy;
            ExchangeValues(copy, 1);
            PrintTool(copy);
            return;
        }
        case 5:
            check();
            return;
        case 6:
            if (!CToolG) {
                // The dialog receives the address of the values from kp_id_Q16 on, not a copy of
                // them, which is why the destructor has to close it before record_ goes.
                CToolG = new TCToolG(reinterpret_cast<float*>(&record_.kp_id_Q16), this);
                TFeatureFrame::ShowChild(CToolG);
            } else {
                TFeatureFrame::ShowChild(CToolG);
            }
            return;
        case 7:
            frame_.Close();
            return;
        case 8:
            if (!CToolM) CToolM = new TCToolM(&record_, this);
            TFeatureFrame::ShowChild(CToolM);
            return;
        case 9:
            proofread(n);
            return;
        case 10: {
            // The pick reads into a copy: only a read table replaces the window's record.
            ToolRecord picked{};
            const int r = TDBase::SelectToolTableEntry(&picked);
            if (r == 0) {
                record_ = picked;
                ExchangeValues(record_, 0);
            } else if (r == 2) {
                warning(9);
            }
            return;
        }
        default:
            return;
    }
}

// The calibration window is chosen by the TDKind of the loaded record, not by asking the unit, so
// an empty type name stops here with warning 26. A unit the link reports as busy is refused too.
// With no hook installed nothing opens.
void TCTool::proofread(int unit) {
    if (unit < 1 || unit > 32) {
        warning(25);
        return;
    }
    if (ui->Tty->text().isEmpty()) {
        warning(26);
        return;
    }
    if (WinComms && WinComms->CheckUnitBusy(unit) == 1) {
        warning(145);
        return;
    }
    if (OpenCalibration) OpenCalibration(this, record_.TDKind, unit, tag_);
}

std::function<void(TCTool*, int, int, int)> TCTool::OpenCalibration;

// The order matters: completeness, fit and confirmation come first, then the edits enter record_
// and the record is sent. A refusal or a No before that point leaves record_ unchanged.
void TCTool::transmit() {
    if (!CheckTransmit()) {
        warning(12);
        return;
    }
    const int n = SpindleNumber();
    const bool one = n >= 1 && n <= 32;
    // A value its words cannot hold would reach the unit as 0: refused before anything is sent.
    ToolRecord probe;
    ExchangeValues(probe, 1);
    const std::vector<wordfit::Unfit> unfit = wordfit::ToolRecordValues(probe);
    if (!unfit.empty()) {
        if (Msge) Msge->ShowWarningDetail(242, QString::fromStdString(wordfit::Describe(unfit)));
        return;
    }
    // Without a message window nobody can confirm, so the answer counts as No. With spindle 5
    // chosen, message 91 is asked with the number 5; with no single spindle it is message 2.
    const int answer = !Msge ? TMsge::IDNO
                       : one ? Msge->AskYesNoNumber(91, n)
                             : Msge->AskYesNo(2, false);
    if (answer != TMsge::IDYES) return;
    ExchangeValues(record_, 1);
    if (!one) {
        transmitSeveral();
        return;
    }
    const int r = WinComms ? WinComms->TransferTool(n, 1, record_, 1) : 2;
    switch (r) {
        case 0:
            information(8);
            break;
        case 2:
            warning(6);
            break;
        case 3:
            warning(24);
            break;
        case 4:
            information(8);
            if (Msge) Msge->ShowWarningNumber(138, n);
            break;
        // Results 4 and 5 both count as written. After 5 the torque-adjust call without a table
        // follows before the messages, as it does in transmitSeveral.
        case 5:
            if (WinComms) WinComms->TransferTorqueAdjustTable(n, nullptr, 2);
            information(8);
            warning(161);
            break;
        default:
            break;
    }
    // Logged whatever the transfer returned, so failed attempts are in the history as well.
    frame_.History(n);
}

// Writes record_ to the units marked in flags_, from 1 up to 32. The buttons are disabled and the
// frame is busy for the whole run, because processEvents inside the loop lets clicks and closes in
// between two units.
void TCTool::transmitSeveral() {
    auto* wait = new TAWait(this, 1 | 2 | 8);
    AWait = wait;
    // A close meanwhile stops the loop as Cancel does, after the unit being written.
    QPointer<TAWait> guard(wait);
    frame_.StopBusy = [guard] {
        if (guard) guard->CancelFlag = true;
    };
    frame_.BeginBusy();
    for (QPushButton* b : findChildren<QPushButton*>()) b->setEnabled(false);
    wait->SetRunning(true);
    wait->ShowProgress(32);
    // chosen counts the units tried and failures those not written: 8 tried with 2 failures is
    // reported as "6 / 8".
    int failures = 0, chosen = 0;
    bool cleared = false;
    bool cancelled = false;
    // One line per unit, all written in one go when the loop ends.
    std::optional<TDBase::OperationHistoryBatch> history;
    history.emplace();
    for (int i = 1; i <= 32; ++i) {
        // Tested before each unit, so a cancel takes effect between two transfers; units already
        // written keep the new record.
        if (wait->CancelFlag) {
            cancelled = true;
            break;
        }
        // Entry 0 belongs to unit 1, so unit 5 is flags_[4]. Unmarked units are skipped but still
        // advance the bar, which is set up for 32 steps.
        if (flags_[size_t(i - 1)] != 0) {
            const int r = WinComms ? WinComms->TransferTool(i, 1, record_, 1) : 2;
            ++chosen;
            // Results 1 to 3 are failures; 4 and 5 need a message or a follow-up but count as
            // written.
            if (r >= 1 && r <= 3) ++failures;
            if (r == 4 && Msge) Msge->ShowWarningNumber(138, i);
            if (r == 5) {
                // A changed tool must not keep the old tool's correction, here as on one unit.
                if (WinComms) WinComms->TransferTorqueAdjustTable(i, nullptr, 2);
                cleared = true;
            }
            frame_.History(i);
            // The loop blocks the event loop, so without this a click on Cancel or a close would
            // not be seen until the run is over.
            QApplication::processEvents();
        }
        wait->StepProgress();
    }
    history.reset();
    if (cancelled) warning(14);
    wait->Finish();
    // This enables the buttons without regard to their earlier state, so the rule of
    // ComboBoxChange for BitBtn4 has to be applied again right after it.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setEnabled(true);
    ui->BitBtn4->setEnabled(ui->Sp->currentIndex() != 0);
    // Units not reached after a cancel are told by message 14; here, how many of those tried.
    if (failures > 0 && Msge)
        Msge->ShowWarningDetail(295, QString("%1 / %2").arg(chosen - failures).arg(chosen));
    if (cleared) warning(161);
    frame_.EndBusy();
}

void TCTool::check() {
    const int n = SpindleNumber();
    if (n < 1 || n > 32) {
        warning(25);
        return;
    }
    // The unit's record is read into a local one and compared with a copy of the window's values,
    // edits included, so a check changes neither record_ nor the panel.
    ToolRecord unitRecord{};
    const int r = WinComms ? WinComms->TransferTool(n, 1, unitRecord, 0) : 2;
    if (r == 1) return warning(7);
    if (r == 2) return warning(6);
    if (r != 0) return;
    ToolRecord shown;
    ExchangeValues(shown, 1);
    if (CCollationList) {
        // The open list was built on differences_, so it is closed before the vector is cleared
        // and refilled.
        TFormPosition::Frame(CCollationList)->close();
        QApplication::processEvents();
    }
    differences_.clear();
    const bool same =
        TDBase::CollateByCheckList(home::file("ToolCheck.zls"), shown, differences_, unitRecord);
    if (same) return information(92);
    // False with no lines: the check list is missing or broken, nothing was compared.
    if (differences_.empty()) return warning(9);
    auto* list = new TCCollationList(differences_, this);
    CCollationList = list;
    TFeatureFrame::ShowChild(list);
}

void TCTool::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
}

bool TCTool::ReadToolFile(const std::string& path, ToolRecord& record) {
    return ToolFile::Read(path, record);
}

bool TCTool::WriteToolFile(const std::string& path, const ToolRecord& record) {
    return ToolFile::Write(path, record);
}

namespace {

// The language file is asked under the row's printKey; the row's own label is the default and also
// serves when no language object exists.
QString printLabel(const ToolFieldRow& r) {
    const QString def = QString::fromLatin1(r.printLabel);
    return Language ? Language->ReadString("CTool", r.printKey, def) : def;
}

}  // namespace

// The heading comes from the window's controls and the rows below it from the record passed in, so
// the two agree when the record matches the panel, as it does for tag 4. Nothing is printed when
// the document cannot be started.
void TCTool::PrintTool(const ToolRecord& record) {
    TPrint p;
    if (!p.BeginDocument("Tool", 0)) return;
    p.PrintTitle("Tool", 14, FPRNT::Bold, true);
    p.SkipLines(1);
    if (DBase)
        p.PrintLine(QString::fromStdString(
            DBase->FormatDateTime("'The printing date : '" + DBase->DateFormat, datetime::now())));
    p.SkipLines(2);
    p.SetColumns(8);
    p.PrintColumn(0, ui->Panel1->text(), 0);
    p.PrintColumn(1, ui->Sp->currentText(), 0);
    p.PrintColumn(0, "", 3);
    p.DrawRule(0, 7, true);
    p.PrintColumn(0, ui->Panel3->text(), 0);
    p.PrintColumn(1, ui->Tty->text(), 0);
    p.PrintColumn(0, "", 3);
    p.PrintColumn(0, ui->Panel4->text(), 0);
    p.PrintColumn(1, ui->Mty->text(), 0);
    p.PrintColumn(0, "", 3);
    p.DrawRule(0, 7, true);
    // Remembered so that the motor rows can start at the height of the first tool row. Tool rows
    // use columns 0 and 3 and motor rows 4 and 7, which keeps the blocks side by side.
    const int first = p.LineNumber();
    const auto& rows = ToolFieldRows();
    for (const ToolFieldRow& r : rows) {
        if (r.block != 1) continue;
        p.PrintColumn(0, printLabel(r), 0);
        // A row's printValue goes before its value function, so a field can look different on
        // paper than elsewhere.
        p.PrintColumn(3, (r.printValue ? r.printValue : r.value)(record), 0);
        p.PrintColumn(0, "", 3);
        if (r.gapAfter) p.SkipLines(1);
    }
    // The motor block stands beside the first tool rows, on the current page.
    p.SetLineNumber(first);
    for (const ToolFieldRow& r : rows) {
        if (r.block != 2) continue;
        p.PrintColumn(4, printLabel(r), 0);
        p.PrintColumn(7, (r.printValue ? r.printValue : r.value)(record), 0);
        p.PrintColumn(0, "", 3);
    }
    p.EndDocument();
}
