/*
 * Turns the texts of nine edit groups into four amplifier records and sends them to the chosen
 * unit, one per motor capacity. BitBtnClick checks every edit first, then asks for confirmation,
 * builds and sends the records, and reports how many were accepted. The edits are reached by
 * object name through Edit(), which the checks, the record building and the stored settings all
 * share. Both ways out, accept and reject, pass through done(), where the texts are saved once.
 */
#include "maintenance/ui/TCMainC2.h"

#include <QComboBox>
#include <QLineEdit>

#include "link/TWinComms.h"
#include "link/WordFit.h"
#include "maintenance/TAmpCalibration.h"
#include "platform/IniFile.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "tools/ui/CalibrationKit.h"
#include "ui_TCMainC2.h"

TCMainC2* CMainC2 = nullptr;

namespace {

// The count given to SetRanges in the constructor must match the entries here. The gain limits are
// repeated as literals in BitBtnClick, so change both together.
const FKEYRANGE kRanges[] = {
    TAKeyN::Range(0, 500, 2, "Range"),
    TAKeyN::Range(0, 4095, 0, "Hard offset"),
    TAKeyN::Range(0, 255, 0, "Gain"),
};

// The edits: (k, j) = (1..4, 1..2) for the capacities, (5, 1) for the DC voltage.
const int kEdits[9][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 2}, {5, 1}};

double Real(const QLineEdit* e) {
    return calkit::PlainNumber(e->text());
}

int Integer(const QLineEdit* e) {
    return numberinput::Int(e->text(), 0, numberinput::HexForms::Prefixed);
}

}  // namespace

TCMainC2::TCMainC2(int spindleIndex, QWidget* owner)
    : QDialog(owner), ui(new Ui::TCMainC2), frame_(this, "CMainC2") {
    ui->setupUi(this);
    TFeatureFrame::FillSpindles(ui->Sp);
    // An index outside the list leaves no unit chosen: with 4 items, 4 or -1 both give -1.
    ui->Sp->setCurrentIndex(spindleIndex >= 0 && spindleIndex < ui->Sp->count() ? spindleIndex
                                                                                : -1);
    frame_.SetRanges(kRanges, 3);
    for (const auto& kj : kEdits)
        for (const char* kind : {"Ran", "Har", "Gai"})
            frame_.AddNumberEdit(Edit(kind, kj[0], kj[1]));
    // Every edit's text under its own name; no position is kept.
    frame_.OwnSettings = [this](IniFile& ini, int mode) {
        // Mode 0 loads the texts and any other mode stores them. The object name is the key, so
        // renaming an edit in the form loses its stored text.
        for (const auto& kj : kEdits)
            for (const char* kind : {"Ran", "Har", "Gai"}) {
                QLineEdit* e = Edit(kind, kj[0], kj[1]);
                const std::string key = e->objectName().toStdString();
                if (mode == 0)
                    e->setText(QString::fromStdString(
                        ini.readString("CMainC2", key, kind[0] == 'H' ? "0" : "0.00")));
                else
                    ini.writeString("CMainC2", key, e->text().toStdString());
            }
    };
    frame_.SetRestrictedButtons({ui->BitBtn1});
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCMainC2::~TCMainC2() {
    if (CMainC2 == this) CMainC2 = nullptr;
}

// Builds the object name from its parts: ("Ran", 2, 1) finds Ran21. Callers use the result
// unchecked, so the form must hold an edit for each kind and each pair in kEdits.
QLineEdit* TCMainC2::Edit(const char* kind, int k, int j) const {
    return findChild<QLineEdit*>(QString("%1%2%3").arg(kind).arg(k).arg(j));
}

int TCMainC2::Unit() const {
    return TFeatureFrame::SpindleNumber(ui->Sp);
}

void TCMainC2::BitBtnClick(int tag) {
    if (tag == 1) {
        reject();
        return;
    }
    if (tag != 0) return;
    // A value its words cannot hold would reach the unit wrong: refused before anything is sent.
    std::string unfit;
    // Goes through all the edits before giving up, so that one warning lists every unfit value
    // with its allowed range.
    for (const auto& kj : kEdits) {
        auto note = [&](const char* kind, bool fits, const std::string& range) {
            if (fits) return;
            if (!unfit.empty()) unfit += '\n';
            unfit += Edit(kind, kj[0], kj[1])->objectName().toStdString() + ": " + range;
        };
        note("Ran", wordfit::Q16Fits(Real(Edit("Ran", kj[0], kj[1]))), wordfit::Q16Range());
        const int hard = Integer(Edit("Har", kj[0], kj[1]));
        note("Har", wordfit::WordFits(hard, false), wordfit::WordRange(false));
        const int gain = Integer(Edit("Gai", kj[0], kj[1]));
        note("Gai", gain >= 0 && gain <= 255, "0 to 255");
    }
    if (!unfit.empty()) {
        if (Msge) Msge->ShowWarningDetail(261, QString::fromStdString(unfit));
        return;
    }
    if (!TFeatureFrame::Confirm(2)) return;
    const int unit = Unit();
    // The third value is fixed at 0 because this dialog has no edit for it.
    auto values = [this](int k, int j) {
        return AmpGroupValues{Real(Edit("Ran", k, j)), Integer(Edit("Har", k, j)), 0,
                              Integer(Edit("Gai", k, j))};
    };
    int written = 0;
    // Groups 1 and 2 share one set of edits, and group 4 is the same in all four records. For k =
    // 2, Ran31 goes to groups 1 and 2, Ran32 to group 3 and Ran51 to group 4. A failed transfer
    // does not stop the remaining ones.
    for (int k = 0; k < 4; ++k) {
        AmpCalibrationRecord r;
        TAmpCalibration::PutGroup(r, 1, values(k + 1, 1));
        TAmpCalibration::PutGroup(r, 2, values(k + 1, 1));
        TAmpCalibration::PutGroup(r, 3, values(k + 1, 2));
        TAmpCalibration::PutGroup(r, 4, values(5, 1));
        if (WinComms && WinComms->TransferAmpProofreading(unit, r, 4, k)) ++written;
    }
    // Logged whatever the number of presets written.
    frame_.History(unit);
    // One message: completed, or how many of the four capacities' presets were written.
    if (Msge) {
        if (written == 4)
            Msge->ShowInformation(8);
        else
            Msge->ShowWarningDetail(262, QString("%1 / 4").arg(written));
    }
    accept();
}

void TCMainC2::done(int result) {
    // The texts are kept however the dialog ends.
    if (!saved_) {
        // Set before saving, so a second call of done() does not store the texts again.
        saved_ = true;
        frame_.Settings(1);
    }
    QDialog::done(result);
}
