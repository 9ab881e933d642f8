/*
 * Keeps a modeless search window whose controls become a condition for the numerical file viewer.
 * ReadCriteria gathers the controls into one NumeCriteria, from which a search derives both the
 * SQL condition and its readable description. The first show loads the last settings from
 * Forms.zin and closing writes them back, so the lists must already be filled by then. The static
 * FillLists and ReadCriteria also serve the filter dialog, and therefore find controls by object
 * name instead of through this form's ui.
 */
#include "results/ui/TCNumeFs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "results/ui/TCNumeF.h"
#include "shell/ui/TASele.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCNumeFs.h"

TCNumeFs* CNumeFs = nullptr;

namespace {
const char* const kChecks[NumeCriteria::Count] = {"ChkSno", "ChkPno", "ChkJud", "ChkMod", "ChkSer",
                                                  "ChkSti", "ChkWor", "ChkSta", "ChkEnd"};

// A form without the named edit yields an empty text instead of failing.
QString editText(const QWidget* form, const char* name) {
    auto* e = form->findChild<QLineEdit*>(name);
    return e ? e->text() : QString();
}

int editInteger(const QWidget* form, const char* name) {
    return TNumeCondition::IntegerOf(editText(form, name).toStdString());
}
}  // namespace

void TCNumeFs::FillLists(QWidget* form, bool withSelect) {
    auto* sno = form->findChild<QComboBox*>("SNo");
    auto* pno = form->findChild<QComboBox*>("PNo");
    auto* jud = form->findChild<QComboBox*>("Jud");
    if (withSelect) {
        sno->addItem("Select");
        pno->addItem("Select");
    }
    // With "Select" in front, an entry's index equals its number ("05" is index 5); without it the
    // index is one less. The numbers are therefore read back from the text, which holds for both
    // layouts.
    for (int i = 1; i <= 32; ++i) sno->addItem(QString::asprintf("%2.2d", i));
    for (int i = 1; i <= 31; ++i) pno->addItem(QString::asprintf("%2.2d", i));
    for (int i = 0; i < TNumeCondition::JudgeChoices; ++i)
        jud->addItem(TNumeCondition::JudgeText(i), TNumeCondition::JudgeValue(i));
}

// The form must contain SNo, PNo and Jud, which are used unchecked; a missing check box merely
// counts as not checked. The flag arrays are passed on as pointers, so the result must not be used
// after the window that owns them is gone.
NumeCriteria TCNumeFs::ReadCriteria(const QWidget* form, const char* stationEdit,
                                    const int32_t* unitFlags, const int32_t* programFlags) {
    NumeCriteria c;
    for (int i = 0; i < NumeCriteria::Count; ++i) {
        auto* box = form->findChild<QCheckBox*>(kChecks[i]);
        c.Checked[i] = box && box->isChecked();
    }
    auto* sno = form->findChild<QComboBox*>("SNo");
    auto* pno = form->findChild<QComboBox*>("PNo");
    auto* jud = form->findChild<QComboBox*>("Jud");
    // "Select" reads as 0: the selection list.
    c.UnitNo = TNumeCondition::IntegerOf(sno->currentText().toStdString());
    c.UnitFlags = unitFlags;
    c.ProgramNo = TNumeCondition::IntegerOf(pno->currentText().toStdString());
    c.ProgramFlags = programFlags;
    // The judge value travels as item data, independent of the text shown; 1 stands in when no
    // item is current.
    c.JudgeValue = jud->currentData().isValid() ? jud->currentData().toInt() : 1;
    const char* texts[4] = {"ModelType", "SerialNo", stationEdit, "WorkPosName"};
    for (int t = 0; t < 4; ++t) c.Texts[t] = editText(form, texts[t]).toStdString();
    c.StaHou = editInteger(form, "StaHou");
    c.StaMin = editInteger(form, "StaMin");
    c.EndHou = editInteger(form, "EndHou");
    c.EndMin = editInteger(form, "EndMin");
    return c;
}

TCNumeFs::TCNumeFs(TCNumeF* viewer) : QWidget(nullptr), ui(new Ui::TCNumeFs), viewer_(viewer) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    FillLists(this, true);
    if (Language) Language->Translate(this);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    // The activated signal comes only from the user and also when the current entry is picked
    // again. So "Select" can reopen the chooser, while FormSettings can set the index without
    // opening it.
    for (QComboBox* b : {ui->SNo, ui->PNo})
        connect(b, &QComboBox::activated, this, [this, b] { ComboBoxClick(b); });
    // Owned by the viewer: it goes with it.
    if (viewer)
        connect(viewer, &QObject::destroyed, this,
                [this] { TFormPosition::Frame(this)->deleteLater(); });
}

TCNumeFs::~TCNumeFs() {
    if (CNumeFs == this) CNumeFs = nullptr;
}

void TCNumeFs::ShowNormal() {
    // A window already inside an MDI frame is not added again; a repeated call just restores and
    // raises it.
    if (Main && !qobject_cast<QMdiSubWindow*>(parentWidget())) {
        QMdiSubWindow* sub = Main->AddChild(this);
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMaximizeButtonHint);
    }
    QWidget* frame = TFormPosition::Frame(this);
    frame->showNormal();
    show();
    frame->raise();
}

void TCNumeFs::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Later show events, for example after the window was hidden, must not overwrite what the user
    // has entered since with the stored settings.
    if (shownOnce_) return;
    shownOnce_ = true;
    FormSettings(0);
}

void TCNumeFs::closeEvent(QCloseEvent* e) {
    FormSettings(1);
    QWidget::closeEvent(e);
}

SqlStatement TCNumeFs::BuildCondition() const {
    return TNumeCondition::Build(ReadCriteria(this, "StationNo", UnitFlags, ProgramFlags));
}

void TCNumeFs::BitBtnClick(int tag) {
    if (tag == 0) {
        // The QPointer turns null when its viewer is destroyed; the search then goes to the global
        // viewer, if there is one.
        TCNumeF* v = viewer_ ? viewer_.data() : CNumeF;
        if (v) {
            v->ConditionText = QString::fromStdString(
                TNumeCondition::Describe(ReadCriteria(this, "StationNo", UnitFlags, ProgramFlags)));
            v->RunQuery(BuildCondition());
        }
        return;
    }
    TFormPosition::Close(this);
}

void TCNumeFs::ComboBoxClick(QComboBox* box) {
    if (box->currentIndex() != 0) return;
    const bool units = box == ui->SNo;
    // The array and its length must change together: 32 units, but only 31 programs.
    ASele = new TASele(units ? UnitFlags : ProgramFlags, this, true, units ? 32 : 31, 1);
    ASele->exec();
    delete ASele;
}

// Mode 0 loads, any other mode saves. The key tables are paired by position with the control
// tables, so a new or moved entry has to go into both at the same place.
void TCNumeFs::FormSettings(int mode) {
    const std::string s = "CNumeFs";
    TFormPosition::Exchange(this, s, mode);
    IniFile ini(home::file("Forms.zin"));
    QCheckBox* checks[NumeCriteria::Count] = {ui->ChkSno, ui->ChkPno, ui->ChkJud,
                                              ui->ChkMod, ui->ChkSer, ui->ChkSti,
                                              ui->ChkWor, ui->ChkSta, ui->ChkEnd};
    QComboBox* lists[3] = {ui->SNo, ui->PNo, ui->Jud};
    const char* listKeys[3] = {"SpindleNo", "ProgramNo", "Judge"};
    QLineEdit* texts[4] = {ui->ModelType, ui->SerialNo, ui->StationNo, ui->WorkPosName};
    const char* textKeys[4] = {"ModelType", "SerialNo", "StationNo", "WorkPosName"};
    QLineEdit* times[4] = {ui->StaHou, ui->StaMin, ui->EndHou, ui->EndMin};
    const char* timeKeys[4] = {"StaHou", "StaMin", "EndHou", "EndMin"};
    // Missing times default to the whole day, 0:00 to 23:59.
    const int timeDefaults[4] = {0, 0, 23, 59};
    if (mode == 0) {
        for (int i = 0; i < NumeCriteria::Count; ++i)
            checks[i]->setChecked(ini.readBool(s, kChecks[i], false));
        for (int i = 0; i < 3; ++i) {
            const int index = ini.readInteger(s, listKeys[i], 0);
            // A stored index outside the list falls back to entry 0. For the unit list, with
            // "Select" and 32 numbers, 0 to 32 are accepted and 33 becomes 0.
            lists[i]->setCurrentIndex(index >= 0 && index < lists[i]->count() ? index : 0);
        }
        for (int i = 0; i < 4; ++i)
            texts[i]->setText(QString::fromStdString(ini.readString(s, textKeys[i], "")));
        for (int i = 0; i < 4; ++i)
            times[i]->setText(QString::number(ini.readInteger(s, timeKeys[i], timeDefaults[i])));
        // Keys count from 1 and the array from 0: SNoTbl01 belongs to UnitFlags[0], SNoTbl32 to
        // UnitFlags[31]. The save branch must use the same mapping.
        for (int n = 1; n <= 32; ++n)
            UnitFlags[n - 1] =
                ini.readInteger(s, QString::asprintf("SNoTbl%2.2d", n).toStdString(), 0);
        for (int n = 1; n <= 31; ++n)
            ProgramFlags[n - 1] =
                ini.readInteger(s, QString::asprintf("PNoTbl%2.2d", n).toStdString(), 0);
    } else {
        for (int i = 0; i < NumeCriteria::Count; ++i)
            ini.writeBool(s, kChecks[i], checks[i]->isChecked());
        for (int i = 0; i < 3; ++i) ini.writeInteger(s, listKeys[i], lists[i]->currentIndex());
        for (int i = 0; i < 4; ++i) ini.writeString(s, textKeys[i], texts[i]->text().toStdString());
        for (int i = 0; i < 4; ++i) ini.writeString(s, timeKeys[i], times[i]->text().toStdString());
        for (int n = 1; n <= 32; ++n)
            ini.writeInteger(s, QString::asprintf("SNoTbl%2.2d", n).toStdString(),
                             UnitFlags[n - 1]);
        for (int n = 1; n <= 31; ++n)
            ini.writeInteger(s, QString::asprintf("PNoTbl%2.2d", n).toStdString(),
                             ProgramFlags[n - 1]);
    }
}
