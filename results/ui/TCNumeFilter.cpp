/*
 * Copies a filter record into the dialog's controls each time the dialog is shown and, on Search,
 * reads the controls twice: once as an SQL condition and once back into the record. Both readings
 * go through TCNumeFs::ReadCriteria, so this dialog and the search window interpret their controls
 * alike. Record and condition stay the caller's; they are held as plain pointers, either may be
 * null, and a non-null one must outlive the dialog.
 */
#include "results/ui/TCNumeFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/TNumeCondition.h"
#include "results/ui/TCNumeFs.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCNumeFilter.h"

TCNumeFilter* CNumeFilter = nullptr;

TCNumeFilter::TCNumeFilter(QWidget* owner, FNUMEFILTER* record, SqlStatement* condition)
    : QDialog(owner), ui(new Ui::TCNumeFilter), record_(record), condition_(condition) {
    ui->setupUi(this);
    // Without "Select" the lists start at "01", so reading them gives a real number and the
    // selection flags can be passed as null.
    TCNumeFs::FillLists(this, false);
    if (Language) Language->Translate(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TCNumeFilter::BitBtnClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TCNumeFilter::~TCNumeFilter() {
    // A second instance may have taken over the global, so it is cleared only when it still points
    // here.
    if (CNumeFilter == this) CNumeFilter = nullptr;
}

void TCNumeFilter::showEvent(QShowEvent* e) {
    ExchangeRecord(0);
    QDialog::showEvent(e);
}

SqlStatement TCNumeFilter::BuildCondition() const {
    return TNumeCondition::Build(TCNumeFs::ReadCriteria(this, "Utility1", nullptr, nullptr));
}

void TCNumeFilter::ExchangeRecord(int direction) {
    if (!record_) return;
    FNUMEFILTER& f = *record_;
    bool* switches[9] = {&f.ChkSno, &f.ChkPno, &f.ChkJud, &f.ChkMod, &f.ChkSer,
                         &f.ChkSti, &f.ChkWor, &f.ChkSta, &f.ChkEnd};
    QCheckBox* checks[9] = {ui->ChkSno, ui->ChkPno, ui->ChkJud, ui->ChkMod, ui->ChkSer,
                            ui->ChkSti, ui->ChkWor, ui->ChkSta, ui->ChkEnd};
    // These tables pair up by position. The station text is the odd one: its edit is named
    // Utility1 here, which is why ReadCriteria is given that name.
    char(*texts[4])[32] = {&f.ModelType, &f.SerialNo, &f.StationNo, &f.WorkPosName};
    QLineEdit* edits[4] = {ui->ModelType, ui->SerialNo, ui->Utility1, ui->WorkPosName};
    int32_t* times[4] = {&f.StaHou, &f.StaMin, &f.EndHou, &f.EndMin};
    QLineEdit* timeEdits[4] = {ui->StaHou, ui->StaMin, ui->EndHou, ui->EndMin};
    if (direction == 0) {
        for (int i = 0; i < 9; ++i) checks[i]->setChecked(*switches[i]);
        // The number is searched in the two-digit form FillLists wrote, so 5 looks for "05". A
        // number not in the list, such as 0, selects the first entry, "01".
        const int s = ui->SNo->findText(QString::asprintf("%2.2d", f.SpindleNo));
        ui->SNo->setCurrentIndex(s < 0 ? 0 : s);
        const int p = ui->PNo->findText(QString::asprintf("%2.2d", f.ProgramNo));
        ui->PNo->setCurrentIndex(p < 0 ? 0 : p);
        ui->Jud->setCurrentIndex(TNumeCondition::JudgeItem(f.Judge));
        // The length is capped at 32 because a completely filled field may hold no terminating
        // zero.
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(QString::fromLocal8Bit(*texts[i], int(strnlen(*texts[i], 32))));
        for (int i = 0; i < 4; ++i) timeEdits[i]->setText(QString::number(*times[i]));
        return;
    }
    const NumeCriteria c = TCNumeFs::ReadCriteria(this, "Utility1", nullptr, nullptr);
    f = FNUMEFILTER{};
    for (int i = 0; i < 9; ++i) *switches[i] = c.Checked[i];
    f.SpindleNo = c.UnitNo;
    f.ProgramNo = c.ProgramNo;
    f.Judge = c.JudgeValue;
    for (int i = 0; i < 4; ++i) FNUMEFILTER::SetText(*texts[i], c.Texts[i]);
    f.StaHou = c.StaHou;
    f.StaMin = c.StaMin;
    f.EndHou = c.EndHou;
    f.EndMin = c.EndMin;
}

void TCNumeFilter::BitBtnClick() {
    const SqlStatement condition = BuildCondition();
    ExchangeRecord(1);
    if (condition_) *condition_ = condition;
    accept();
}

void TCNumeFilter::FilterSettings(const std::string& section, FNUMEFILTER& record, int direction) {
    IniFile ini(home::file("Forms.zin"));
    if (direction == 0)
        record = FNUMEFILTER::Load(ini, section);
    else
        FNUMEFILTER::Save(ini, section, record);
}
