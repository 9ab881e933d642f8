/*
 * Builds a condition code from three groups of radio buttons and an optional step number. The
 * constructor fills captions from ProgramCondition.zls by kind and hides buttons without one.
 * showEvent turns the code into selections, and CodeText turns the selections back into a code of
 * three letters and a number. OK stores that result before accepting, while Cancel leaves code_ as
 * it was. The two step panels belong to buttons 7 and 8 of group 2, and any branch change empties
 * them, so a panel's text must be set after its button is checked.
 */
#include "programs/ui/TCProgC.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "platform/Home.h"
#include "platform/IniFile.h"
#include "programs/TProgramEditor.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TLanguage.h"
#include "ui_TCProgC.h"

TCProgC* CProgC = nullptr;

namespace {
// One string per group: button j stands for letter j - 1, so in group 2 button 7 is A and button 8
// is R. Group 1 uses only the first six letters.
const char* const kLetters[3] = {"NHLEPRNN", "NECPBLAR", "NAISERVN"};
// Buttons per group. Button(g, j) is dereferenced unchecked up to these counts, so the form must
// contain Rb1_1 to Rb1_6, Rb2_1 to Rb2_8 and Rb3_1 to Rb3_8.
constexpr int kButtons[3] = {6, 8, 8};
}  // namespace

// A kind outside 1 to 7 gives "", which makes the constructor use the plain caption and hide every
// radio button.
const char* TCProgC::SectionOf(int kind) {
    static const char* const kSections[8] = {"",    "Torque", "Time", "Angle",
                                             "TrS", "TrF",    "TrP",  "IN"};
    return kind >= 1 && kind <= 7 ? kSections[kind] : "";
}

TCProgC::TCProgC(int kind, QWidget* owner, QString& code)
    : QDialog(owner), ui(new Ui::TCProgC), code_(code) {
    ui->setupUi(this);
    CProgC = this;
    const IniFile ini(home::file("ProgramCondition.zls"));
    const std::string section = SectionOf(kind);
    setWindowTitle(QString::fromStdString(
        section.empty() ? "Condition" : ini.readString(section, "Caption", "Condition")));
    for (int g = 1; g <= 3; ++g) {
        auto* group = new QButtonGroup(this);
        for (int j = 1; j <= kButtons[g - 1]; ++j) {
            QRadioButton* b = Button(g, j);
            char key[24];
            // The key pads the button number to two digits, so Rb2_7 takes its caption from key
            // 2_07.
            std::snprintf(key, sizeof key, "%d_%2.2d", g, j);
            const std::string caption = section.empty() ? "" : ini.readString(section, key, "");
            b->setText(QString::fromStdString(caption));
            b->setVisible(!caption.empty());
            group->addButton(b, j);
            b->installEventFilter(this);
            if (g == 2) {
                // Any branch click empties both step panels: a selection made by the dialog
                // itself, and a click on the button that is already selected.
                connect(b, &QRadioButton::toggled, this, [this](bool on) {
                    if (on) ClearStepPanels();
                });
                connect(b, &QRadioButton::clicked, this, [this] { ClearStepPanels(); });
            }
        }
    }
    // isHidden reads the explicit hide flag; isVisible would still be false here because the
    // dialog is not shown yet.
    ui->Stp1->setVisible(!ui->Rb2_7->isHidden());
    ui->Stp2->setVisible(!ui->Rb2_8->isHidden());
    ui->Stp1->installEventFilter(this);
    ui->Stp2->installEventFilter(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    if (Language) Language->Translate(this);
}

TCProgC::~TCProgC() {
    // A later dialog may have taken over the global, which must then stay.
    if (CProgC == this) CProgC = nullptr;
}

void TCProgC::ClearStepPanels() {
    ui->Stp1->clear();
    ui->Stp2->clear();
}

QRadioButton* TCProgC::Button(int group, int number) const {
    return findChild<QRadioButton*>(QString("Rb%1_%2").arg(group).arg(number));
}

QLabel* TCProgC::StepPanel(int tag) const {
    return tag == 0 ? ui->Stp1 : ui->Stp2;
}

void TCProgC::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events, such as restoring a minimised window, must not overwrite the user's
    // selections.
    if (e->spontaneous()) return;
    const std::string text = code_.toStdString();
    for (int g = 1; g <= 3; ++g) {
        // A missing or unknown letter falls back to button 1. For example, "HAN05" checks buttons
        // 2, 7 and 1 and puts 05 into Stp1.
        int pick = 1;
        if (size_t(g - 1) < text.size())
            for (int j = 1; j <= kButtons[g - 1]; ++j)
                if (kLetters[g - 1][j - 1] == text[size_t(g - 1)]) {
                    pick = j;
                    break;
                }
        Button(g, pick)->setChecked(true);
        if (g == 1) Button(g, pick)->setFocus();
    }
    // Read here but set only after the loop, since checking a group 2 button clears both panels.
    const QString number = text.size() > 3 ? QString::fromStdString(text.substr(3, 2)) : QString();
    if (ui->Rb2_7->isChecked()) ui->Stp1->setText(number);
    if (ui->Rb2_8->isChecked()) ui->Stp2->setText(number);
}

QString TCProgC::CodeText() const {
    std::string out;
    for (int g = 1; g <= 3; ++g) {
        char letter = kLetters[g - 1][0];
        for (int j = 1; j <= kButtons[g - 1]; ++j)
            if (Button(g, j)->isChecked()) letter = kLetters[g - 1][j - 1];
        out += letter;
    }
    int number = 0;
    if (ui->Rb2_7->isChecked()) number = TProgramEditor::CellInt(ui->Stp1->text().toStdString());
    if (ui->Rb2_8->isChecked()) number = TProgramEditor::CellInt(ui->Stp2->text().toStdString());
    char buf[16];
    // Zero and above get two digits (5 gives "05") and negatives are written plainly (-3 gives
    // "-3"), so the panels' ranges fit the two characters showEvent reads back.
    std::snprintf(buf, sizeof buf, number >= 0 ? "%2.2d" : "%d", number);
    return QString::fromStdString(out + buf);
}

void TCProgC::BitBtnClick() {
    code_ = CodeText();
    accept();
}

void TCProgC::PanelClick(int tag) {
    QLabel* panel = StepPanel(tag);
    const FKEYRANGE range =
        tag == 0 ? TAKeyN::Range(0, 32, 0, "Step") : TAKeyN::Range(-9, 31, 0, "Step");
    const QString entry = TAKeyN::Ask(this, range, panel->text());
    // An empty entry leaves the branch and both panels unchanged.
    if (entry.isEmpty()) return;
    (tag == 0 ? ui->Rb2_7 : ui->Rb2_8)->setChecked(true);
    // Needed when the branch was already checked, because toggled does not fire then.
    ui->Stp1->clear();
    ui->Stp2->clear();
    panel->setText(entry);
}

// Matches the first letter of the visible caption, not the code letter; the first match wins and
// focus moves on from it.
void TCProgC::RadioButtonKeyPress(int group, QChar key) {
    const QChar want = key.toUpper();
    for (int j = 1; j <= kButtons[group - 1]; ++j) {
        QRadioButton* b = Button(group, j);
        if (b->isHidden() || b->text().isEmpty() || b->text()[0].toUpper() != want) continue;
        b->setFocus();
        b->setChecked(true);
        focusNextChild();
        return;
    }
}

bool TCProgC::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && (watched == ui->Stp1 || watched == ui->Stp2)) {
        PanelClick(watched == ui->Stp1 ? 0 : 1);
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        if (!t.isEmpty() && t[0].isLetter()) {
            for (int g = 1; g <= 3; ++g)
                for (int j = 1; j <= kButtons[g - 1]; ++j)
                    if (watched == Button(g, j)) {
                        RadioButtonKeyPress(g, t[0]);
                        // A letter is consumed even when no caption matches; other keys reach the
                        // default handling.
                        return true;
                    }
        }
    }
    return QDialog::eventFilter(watched, e);
}
