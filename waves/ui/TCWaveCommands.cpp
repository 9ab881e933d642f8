// The wave window's commands beside its charts: Open and Select through the data select dialog,
// Save (the shown waves into a result database file, the envelope wave file, the CSV file of
// one wave), Receive from a unit's rings, the numerical rows window, Skip and Clear.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <cstring>
#include <memory>
#include <vector>

#include "results/TDBModule.h"
#include "shell/TDBase.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowLife.h"
#include "waves/WaveCsv.h"
#include "waves/WaveEnvelope.h"
#include "waves/ui/TCWave.h"
#include "waves/ui/TCWaveF.h"
#include "waves/ui/TCWaveN.h"
#include "waves/ui/TCWaveR.h"
#include "waves/ui/TCWaveS.h"

namespace {
constexpr int kNotStoredMessage = 200;
constexpr int kEmptyColumnMessage = 36;
constexpr int kInUseMessage = 203;
}  // namespace

QString TCWave::SaveFilter() {
    return "Wave file(*.mdb)|*.mdb|Envelope wave file(*.mdb)|*.mdb|CSV file(*.csv)|*.csv";
}

void TCWave::SaveCommand() {
    const QString file =
        TFileDialog::Save(this, windowTitle(), FileSaveFolder, SaveFilter(), "mdb");
    if (file.isEmpty()) return;
    const int kind = TFileDialog::FilterIndex;
    // The chosen folder is kept after any of the three saves, also when nothing is written.
    FileSaveFolder = QDir::fromNativeSeparators(QFileInfo(file).absolutePath());
    int notStored = 0;
    if (kind == 2) {
        const int saved = SaveEnvelope(file);
        if (saved == int(WaveEnvelope::SaveResult::InUse)) {
            if (Msge) Msge->ShowWarning(kInUseMessage);
            return;
        }
        notStored = saved == int(WaveEnvelope::SaveResult::StoreFailed) ? 2 : 0;
    } else if (kind == 3) {
        const int column = Grid()->currentColumn();
        if (column < 0 || column >= SlotCount || Slot(column).Nume.SpNo == 0) {
            if (Msge) Msge->ShowWarning(kEmptyColumnMessage);
            return;
        }
        if (!SaveWaveCsv(file, Slot(column))) notStored = 1;
    } else {
        notStored = StoreShownWaves(file);
    }
    if (notStored > 0 && Msge) Msge->ShowWarningNumber(kNotStoredMessage, notStored);
}

int TCWave::StoreShownWaves(const QString& file) {
    int failed = 0;
    for (int k = 0; k < WaveSlots; ++k) {
        if (!IsSlotShown(k)) continue;
        if (!DBModule || !DBModule->StoreWave(file.toStdString(), Slot(k))) ++failed;
    }
    return failed;
}

int TCWave::SaveEnvelope(const QString& file) {
    std::vector<const ZEVWAVE*> shown;
    for (int k = 0; k < WaveSlots; ++k)
        if (IsSlotShown(k)) shown.push_back(&Slot(k));
    if (!DBModule) return int(WaveEnvelope::SaveResult::StoreFailed);
    return int(WaveEnvelope::Save(*DBModule, file.toStdString(), shown));
}

bool TCWave::SaveWaveCsv(const QString& file, const ZEVWAVE& wave) {
    return DBase && WaveCsv::Write(*DBase, file.toStdString(), wave, WaveCsv::Title::Repeated);
}

void TCWave::ClearWaves() {
    if (DBase) std::memset(static_cast<void*>(DBase->LatestWaves), 0, sizeof DBase->LatestWaves);
    for (int k = 0; k < SlotCount; ++k) Slot(k) = ZEVWAVE{};
    PlotCharts(0);
    // The numerical rows window only when it shows this window's rows (the monitor and the
    // viewer share it).
    if (CWaveN && CWaveN->Owner() == this) CWaveN->ClearRows();
}

bool TCWave::OpenWaveFile(const QString& file) {
    auto buffer = std::make_unique<ZEVWAVE[]>(WaveSlots);
    CloseSkip();
    QString name = file;
    int option = 0, recNo = RecordNumber;
    auto* d = new TCWaveF(&name, this, &option, &recNo, buffer.get());
    CWaveF = d;
    const int r = d->exec();
    delete d;
    if (r != QDialog::Accepted) return false;
    RecordNumber = recNo;
    LoadWaves(buffer.get(), WaveSlots, option, nullptr);
    OpenFileName = name;
    return true;
}

void TCWave::ReceiveCommand() {
    if (CWaveR) return;
    const int unit = Combo("SNo")->currentIndex();
    if (unit < 1 || unit > 32) return;
    auto buffer = std::make_unique<ZEVWAVE[]>(WaveSlots);
    auto* d = new TCWaveR(unit, this, buffer.get());
    CWaveR = d;
    const int r = d->exec();
    delete d;
    if (r == QDialog::Accepted) LoadWaves(buffer.get(), WaveSlots, 0, nullptr);
}

void TCWave::DataCommand() {
    if (!CWaveN) {
        auto* n = new TCWaveN(this);
        CWaveN = n;
        // Beside the wave window: in its MDI area when it has one.
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (sub && sub->mdiArea()) {
            QMdiSubWindow* frame = sub->mdiArea()->addSubWindow(n);
            frame->setAttribute(Qt::WA_DeleteOnClose);
        } else {
            n->setParent(this, Qt::Window);
        }
        connect(this, &QObject::destroyed, n, [n] {
            auto* sub = qobject_cast<QMdiSubWindow*>(n->parentWidget());
            if (sub) sub->close();
        });
    }
    QWidget* frame = CWaveN->parentWidget() && qobject_cast<QMdiSubWindow*>(CWaveN->parentWidget())
                         ? CWaveN->parentWidget()
                         : static_cast<QWidget*>(CWaveN);
    frame->showNormal();
    CWaveN->Follow(this);
    CWaveN->ShowRows(slots_.get());
    CWaveN->show();
}

void TCWave::SkipCommand() {
    if (OpenFileName.isEmpty() || !QFileInfo::exists(OpenFileName)) return;
    if (CWaveS && CWaveS->Viewer() == this) {
        QWidget* frame = CWaveS->parentWidget() ? CWaveS->parentWidget() : CWaveS;
        frame->showNormal();
        return;
    }
    // A navigator left by another viewer goes first.
    if (CWaveS && !TWindowLife::Replace(CWaveS, nullptr)) return;
    auto* s = new TCWaveS(OpenFileName, this, RecordNumber);
    CWaveS = s;
    // It closes with this viewer.
    TWindowLife::Own(this, s);
    // Beside the viewer: in its MDI area when it has one.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub && sub->mdiArea()) {
        QMdiSubWindow* frame = sub->mdiArea()->addSubWindow(s);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->showNormal();
    } else {
        s->showNormal();
    }
}

void TCWave::CloseSkip() {
    if (!CWaveS) return;
    QWidget* frame = CWaveS->parentWidget() ? CWaveS->parentWidget() : CWaveS;
    frame->close();
}
