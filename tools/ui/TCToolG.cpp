/*
 * Shows four gains from the caller's float block as text and, on OK, writes the edits straight
 * back into that block. The pointer given to the constructor is kept and the floats are not
 * copied, so the block must outlive the dialog. The frame fills the edits through OwnSettings with
 * mode 0, and BitBtnClick applies them before it closes the window.
 */
#include "tools/ui/TCToolG.h"

#include <QLabel>
#include <QLineEdit>
#include <cstring>

#include "platform/IniFile.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "tools/ui/CalibrationKit.h"
#include "ui_TCToolG.h"

TCToolG* CToolG = nullptr;

namespace {
// Offsets in floats from the gain block's start.
constexpr int kKpId = 0, kKiId = 1, kKpIq = 2, kKiIq = 3, kKpOmega = 5, kKiOmega = 6;

const FKEYRANGE kRanges[] = {
    TAKeyN::Range(0, 9.9999, 4, "Label1", "Label5"),
    TAKeyN::Range(0, 9.9999, 4, "Label2", "Label6"),
    TAKeyN::Range(0, 9.9999, 4, "Label3", "Label7"),
    TAKeyN::Range(0, 9.9999, 4, "Label4", "Label8"),
};

float number(const QLineEdit* e) {
    return float(calkit::PlainNumber(e->text()));
}
}  // namespace

TCToolG::TCToolG(float* gains, QWidget* owner)
    : QWidget(owner), ui(new Ui::TCToolG), frame_(this, "CToolG"), gains_(gains) {
    ui->setupUi(this);
    frame_.SetRanges(kRanges, 4);
    for (QLineEdit* e : {ui->Sppg, ui->Spig, ui->Dppg, ui->Dpig}) frame_.AddNumberEdit(e);
    // The pad's title and unit are the captions of the labels the entry names, cut to fit.
    frame_.AdjustRange = [this](FKEYRANGE& r, QLineEdit*) {
        auto caption = [this](const char* name) {
            auto* l = findChild<QLabel*>(QString::fromLatin1(name));
            return l ? l->text().toLocal8Bit() : QByteArray(name);
        };
        // Both captions are fetched before the buffers are cleared, because Title and Unit
        // themselves hold the label names the lookup needs.
        const QByteArray title = caption(r.Title), unit = caption(r.Unit);
        std::memset(r.Title, 0, sizeof r.Title);
        std::memset(r.Unit, 0, sizeof r.Unit);
        std::memcpy(r.Title, title.constData(), std::min<size_t>(size_t(title.size()), 87));
        std::memcpy(r.Unit, unit.constData(), std::min<size_t>(size_t(unit.size()), 63));
    };
    frame_.OwnSettings = [this](IniFile&, int mode) {
        if (mode == 0) ExchangeValues(gains_, 0);
    };
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
}

TCToolG::~TCToolG() {
    if (CToolG == this) CToolG = nullptr;
}

// A null block makes both directions do nothing. The float at offset 4 is neither shown nor
// written.
void TCToolG::ExchangeValues(float* g, int dir) {
    if (!g) return;
    if (dir == 0) {
        ui->Sppg->setText(QString::asprintf("%1.4f", double(g[kKpOmega])));
        ui->Spig->setText(QString::asprintf("%1.4f", double(g[kKiOmega])));
        ui->Dppg->setText(QString::asprintf("%1.4f", double(g[kKpId])));
        ui->Dpig->setText(QString::asprintf("%1.4f", double(g[kKiId])));
        return;
    }
    g[kKpOmega] = number(ui->Sppg);
    g[kKiOmega] = number(ui->Spig);
    g[kKpId] = number(ui->Dppg);
    g[kKiId] = number(ui->Dpig);
    // Entering 0.1250 in Dppg stores 0.125 at offsets 0 and 2. OK replaces the previous q gains
    // even when no edit was changed.
    g[kKpIq] = g[kKpId];
    g[kKiIq] = g[kKiId];
}

void TCToolG::BitBtnClick(int tag) {
    if (tag == 0) ExchangeValues(gains_, 1);
    if (tag == 0 || tag == 1) frame_.Close();
}
