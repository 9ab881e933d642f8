/*
 * Walks through the records with a wave in one result file. The constructor reads the record
 * numbers once into recNos_; after that BitBtnClick only moves position_, and ShowCurrent reads
 * the record at that place and hands it to the viewer. Records added to the file later are not
 * seen until a new navigator is made.
 */
#include "waves/ui/TCWaveS.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TDBModule.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCWaveS.h"
#include "waves/ui/TCWave.h"

TCWaveS* CWaveS = nullptr;

namespace {
// The window frame: the MDI sub-window holding the form, or the form itself.
QWidget* frameOf(QWidget* w) {
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    return sub ? static_cast<QWidget*>(sub) : w;
}
}  // namespace

TCWaveS::TCWaveS(const QString& file, TCWave* viewer, int startRecNo, QWidget* parent)
    : QWidget(parent), ui(new Ui::TCWaveS), file_(file), viewer_(viewer) {
    ui->setupUi(this);
    // Closing destroys the form, and the destructor then clears CWaveS.
    setAttribute(Qt::WA_DeleteOnClose);
    for (int tag = 0; tag < 5; ++tag)
        connect(Button(tag), &QPushButton::clicked, this, [this, tag] { BitBtnClick(tag); });
    if (Language) Language->Translate(this);
    if (DBModule) {
        const std::string f = file_.toStdString();
        const int count = DBModule->CountRows(f, SqlStatement{"where WaveCnt>0", {}});
        if (count > 0) {
            recNos_.assign(size_t(count) + 2, 0);
            const int got = DBModule->ListRecNos(
                f, SqlStatement{"where WaveCnt>0 order by Dttm", {}}, recNos_.data(), count);
            // Trimmed to the numbers really delivered, a negative result counting as none: with
            // count 12 and got 11, recNos_ keeps 11 entries and last_ becomes 10.
            recNos_.resize(size_t(std::max(got, 0)));
        }
    }
    // last_ is 0 both for one record and for none, which is why UpdateButtons also asks whether
    // recNos_ is empty.
    last_ = recNos_.empty() ? 0 : int(recNos_.size()) - 1;
    for (size_t i = 0; i < recNos_.size(); ++i)
        if (recNos_[i] == startRecNo) {
            position_ = int(i);
            break;
        }
}

TCWaveS::~TCWaveS() {
    if (CWaveS == this) CWaveS = nullptr;
}

QPushButton* TCWaveS::Button(int tag) const {
    QPushButton* const b[5] = {ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4, ui->BitBtn5};
    return tag >= 0 && tag < 5 ? b[tag] : nullptr;
}
QLabel* TCWaveS::Info() const {
    return ui->Info;
}
QLabel* TCWaveS::Indx() const {
    return ui->Indx;
}

void TCWaveS::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shown_) return;
    shown_ = true;
    FormSettings(0);
    ShowCurrent();
    UpdateButtons();
}

void TCWaveS::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}

void TCWaveS::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    QWidget* frame = frameOf(this);
    if (mode == 0) {
        const int top = ini.readInteger("CWaveS", "FormTop", 0);
        const int left = ini.readInteger("CWaveS", "FormLeft", 0);
        // A minimised or maximised frame does not have its normal position, so the stored one is
        // kept.
        frame->move(left, top);
    } else if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        ini.writeInteger("CWaveS", "FormTop", frame->y());
        ini.writeInteger("CWaveS", "FormLeft", frame->x());
    }
}

void TCWaveS::ShowCurrent() {
    // Position -1 (start record not listed) leaves the viewer as it is, and so does a viewer that
    // is already gone.
    if (position_ < 0 || position_ >= int(recNos_.size()) || !viewer_) return;
    // make_unique zeroes all slots; only slot 0 gets a record, so the viewer's other slots are
    // loaded empty.
    auto buffer = std::make_unique<ZEVWAVE[]>(TCWave::WaveSlots);
    const bool read = DBModule && DBModule->ReadRecord(file_.toStdString(),
                                                       recNos_[size_t(position_)], buffer[0]);
    // A failed read may have filled part of the slot; the viewer then gets an empty record, and
    // Indx shows 0.
    if (!read) buffer[0] = ZEVWAVE{};
    viewer_->LoadWaves(buffer.get(), TCWave::WaveSlots, 0, nullptr);
    ui->Info->setText(QString::asprintf("%d / %d", position_ + 1, last_ + 1));
    ui->Indx->setText(QString::number(read ? buffer[0].Nume.Indx : 0));
}

void TCWaveS::BitBtnClick(int tag) {
    switch (tag) {
        case 0:
            position_ = 0;
            break;
        case 1:
            if (position_ > 0) --position_;
            break;
        case 2:
            // From -1 this step leads to the first record, while the step back does nothing.
            if (position_ < last_) ++position_;
            break;
        case 3:
            position_ = last_;
            break;
        case 4:
            // Closes the frame, so that no empty MDI sub-window stays behind.
            frameOf(this)->close();
            return;
        default:
            return;
    }
    UpdateButtons();
    ShowCurrent();
}

void TCWaveS::UpdateButtons() {
    // With three records, position 0 turns off the first pair, 1 leaves all on and 2 turns off the
    // second pair. At -1 both pairs stay on, unless there are fewer than two records.
    bool head = true, next = true;
    if (position_ == 0)
        head = false;
    else if (position_ == last_)
        next = false;
    if (last_ == 0) next = false;
    if (recNos_.empty()) head = next = false;
    ui->BitBtn1->setEnabled(head);
    ui->BitBtn2->setEnabled(head);
    ui->BitBtn3->setEnabled(next);
    ui->BitBtn4->setEnabled(next);
}
