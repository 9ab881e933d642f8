/*
 * Loads a chart's axis ranges into the edits on show and parses them back on OK; the entry is
 * written nowhere else, so Cancel leaves it as it was. One event filter serves the four edits and
 * turns a pad request into a number pad call, whose answer goes only into the edit. The entry
 * belongs to the caller and must outlive the dialog; with a null entry nothing is loaded or
 * stored.
 */
#include "waves/ui/TCWaveM.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <cstring>

#include "shell/ui/FKeyRange.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCWaveM.h"

TCWaveM* CWaveM = nullptr;

namespace {
// A text as a number; false when it is none or lies beyond the float range.
bool toFloat(const QString& text, float* out) {
    return numberinput::ReadFloat(text, *out);
}
}  // namespace

TCWaveM::TCWaveM(QWidget* owner, ChartScale* entry)
    : QDialog(owner), ui(new Ui::TCWaveM), entry_(entry) {
    ui->setupUi(this);
    for (int t = 0; t < 4; ++t) Edit(t)->installEventFilter(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TCWaveM::BitBtnClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (Language) Language->Translate(this);
}

TCWaveM::~TCWaveM() {
    // Another dialog may have taken the global since, so it is cleared only while it still points
    // here.
    if (CWaveM == this) CWaveM = nullptr;
}

QLineEdit* TCWaveM::Edit(int tag) const {
    switch (tag) {
        case 0:
            return ui->YMax;
        case 1:
            return ui->YMin;
        case 2:
            return ui->XMin;
        default:
            return ui->XMax;
    }
}

void TCWaveM::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!entry_) return;
    // OK parses the shown text, so an entry of 1.234 shows as 1.23 and is stored back as 1.23 even
    // when nobody edited it.
    ui->YMax->setText(QString::asprintf("%1.2f", double(entry_->YMax)));
    ui->YMin->setText(QString::asprintf("%1.2f", double(entry_->YMin)));
    ui->XMax->setText(QString::asprintf("%1.2f", double(entry_->XMax)));
    ui->XMin->setText(QString::asprintf("%1.2f", double(entry_->XMin)));
    // A stored mode outside the list shows the first item.
    const int mode = entry_->XMode;
    ui->XAuto->setCurrentIndex(mode >= 0 && mode < ui->XAuto->count() ? mode : 0);
    ui->All->setChecked(entry_->XAll != 0);
}

bool TCWaveM::eventFilter(QObject* o, QEvent* e) {
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (edit && TWindowKit::IsPadRequest(e)) {
        EditClick(edit);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TCWaveM::EditClick(QLineEdit* edit) {
    FKEYRANGE range{};
    range.Min = -32000.0;
    range.Max = 32000.0;
    range.Decimals = 2;
    const QByteArray title = edit->toolTip().toLocal8Bit();
    // The range starts zeroed and the last byte is never written, so a long tooltip is cut but
    // still ends in a null.
    std::strncpy(range.Title, title.constData(), sizeof range.Title - 1);
    TAKeyN pad(this);
    const QString text = pad.Execute(range, edit->text());
    if (!text.isEmpty()) edit->setText(text);
}

void TCWaveM::BitBtnClick() {
    if (entry_) {
        // A text that does not convert ends the storing there; the dialog still ends with OK.
        [&] {
            // The order decides what a bad text leaves behind: with "abc" in YMin, YMax is already
            // stored while XMax, XMin, XMode and XAll keep their old values.
            if (!toFloat(ui->YMax->text(), &entry_->YMax)) return;
            if (!toFloat(ui->YMin->text(), &entry_->YMin)) return;
            if (!toFloat(ui->XMax->text(), &entry_->XMax)) return;
            if (!toFloat(ui->XMin->text(), &entry_->XMin)) return;
            entry_->XMode = int16_t(ui->XAuto->currentIndex());
            entry_->XAll = ui->All->isChecked() ? 1 : 0;
        }();
    }
    accept();
}
