/*
 * Runs a seven page wizard that turns screw, tool and tightening choices into an AutoCondition
 * record and its stage parameters. The widgets hold the inputs; Inputs and ShowInputs carry them
 * to and from a plain AutoInputs, from which records are built when needed. Buttons arrive in
 * BitBtnClick by tag, which checks a course, generates the parameters into grids_ and shows the
 * confirmation page. There the grids can be edited, saved to a file or handed to ProgramSheetHook.
 * Settings are loaded at the first show and written at the first close.
 */
#include "programs/ui/TCAuto.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <cstring>

#include "link/ToolRecord.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "programs/AutoChecks.h"
#include "programs/AutoStageRules.h"
#include "programs/ui/TCAutoO.h"
#include "programs/ui/TStringGridView.h"
#include "shell/TDBase.h"
#include "shell/ui/TAKeyN.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCAuto.h"

// Points to the wizard made last; its destructor clears it again.
TCAuto* CAuto = nullptr;
std::function<void(TCAuto*, const AutoCondition&, const QString&)> TCAuto::ProgramSheetHook;

namespace {

// Width and height per page index, with the tab strip counted in: ShowPage takes TabHeight off, so
// page 0 becomes 357 by 188.
constexpr int PageSizes[7][2] = {{357, 212}, {357, 404}, {356, 227}, {356, 227},
                                 {340, 263}, {999, 277}, {999, 597}};
constexpr int TabHeight = 24;
// Used when there is no language object, and otherwise passed to it as the fallback for
// TitleCaption1 to TitleCaption7.
const char* const DefaultTitles[7] = {"Course selection",
                                      "Screw/tool selection",
                                      "Leave course(stage selection)",
                                      "Leave course(Target torque)",
                                      "Free course(stage selection)",
                                      "Free course(Indispensable item)",
                                      "Parameter confirmation"};
// The numeric edits in Tag order.
const char* const EditNames[autochecks::PadRangeCount] = {
    "Scre_MaxTrq",       "Tool_MaxTrq",      "Tool_MinTrq",       "Tool_MaxSpd",
    "Leav_TarTrq",       "Leav_UppTrq",      "Leav_LowTrq",       "Free_Temp_TarTrq",
    "Free_Temp_InsAng",  "Free_Sync_SncTrq", "Free_Sync_SncOut1", "Free_Sync_SncInp",
    "Free_Sync_SncOut2", "Free_True_TarTrq", "Free_True_SngTrq",  "Free_True_TarAng",
    "Free_True_IncAng"};

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string s(const QString& t) {
    return t.toStdString();
}

}  // namespace

// Builds the wizard in an order that matters: translation comes before the captions are read,
// starting values before the signals are connected, and the titles before the first ShowPage,
// which needs them.
TCAuto::TCAuto(QWidget* owner) : QWidget(owner), ui(new Ui::TCAuto) {
    ui->setupUi(this);
    CAuto = this;
    if (Language) Language->Translate(this);
    // Kept apart from the window title, because ShowPage writes base and page title anew at every
    // change; otherwise the page titles would pile up.
    baseCaption_ = windowTitle();
    for (int i = 0; i < 7; ++i)
        titles_[i] = Language ? Language->ReadString("CAuto", QString("TitleCaption%1").arg(i + 1),
                                                     DefaultTitles[i])
                              : QString(DefaultTitles[i]);
    for (const std::string& size : rules_.ReadScrewSizes()) ui->Scre_Siz->addItem(q(size));
    // Both screw choices start empty, and updateNextButtons waits for them before it enables page
    // 2's Next.
    ui->Scre_Siz->setCurrentIndex(-1);
    ui->Scre_Mat->setCurrentIndex(-1);
    // The names are looked up in the form and used unchecked, so renaming an edit in the form
    // means changing EditNames too. The filter installed here is what leads a click or key to the
    // number pad.
    for (const char* name : EditNames) {
        auto* edit = findChild<QLineEdit*>(name);
        edit->clear();
        edit->installEventFilter(this);
    }
    for (QComboBox* c : {ui->Leav_Sock, ui->Leav_Temp, ui->Leav_True, ui->Free_Sock, ui->Free_Temp,
                         ui->Free_Sync, ui->Free_True})
        c->setCurrentIndex(0);
    // Connected after the starting indexes are set, so that none of those runs ComboBoxChange. The
    // three Leav_ boxes are left out, as no visibility or button state depends on them.
    for (QComboBox* c :
         {ui->Scre_Siz, ui->Scre_Mat, ui->Free_Sock, ui->Free_Temp, ui->Free_Sync, ui->Free_True})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { ComboBoxChange(c); });
    ui->Stage4Panel4->setVisible(false);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });

    const int widths[8] = {108, 60, 46, 64, 64, 64, 64, 64};
    for (int stage = 1; stage <= 4; ++stage) {
        for (bool o : {false, true}) {
            TStringGridView* g = Grid(stage, o);
            AutoStage& st = grids_.Stages[size_t(stage - 1)];
            // The view works on the grid inside grids_, not on one of its own, so grids_ has to be
            // refilled in place and the view repainted afterwards.
            g->SetGrid(o ? &st.O : &st.P);
            g->SetFixed(0, 0);
            g->SetRowHeight(16);
            for (int c = 0; c < 8; ++c) g->SetColWidth(c, widths[c]);
            g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The cell text comes from AutoStageCellText rather than straight from the grid, with
            // the value column set to the right. The lambda is stored in the view it captures, so
            // the pointer lives as long as it is needed.
            g->OnDrawCell = [g](QPainter& p, int col, int row, const QRect& r) {
                p.fillRect(r, g->palette().base());
                p.setPen(g->palette().color(QPalette::Text));
                const QString text = q(AutoStageCellText(*g->Grid(), col, row));
                if (text.isEmpty()) return;
                const int align = (col == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                p.drawText(r.adjusted(2, 0, -2, 0), align, text);
            };
            // Only the value column can be current.
            connect(g, &TStringGridView::CellSelected, this, [g](int col, int row) {
                // The test also ends the round: if SetCurrent signals again, the column is 1 and
                // nothing more happens.
                if (col != 1) g->SetCurrent(1, row);
            });
            connect(g, &TStringGridView::KeyTyped, this, [this, g](QChar k) {
                // Enter in a grid does the same as a click on its value column.
                if (k == '\r') GridEnter(g);
            });
            connect(g, &TStringGridView::MouseReleased, this,
                    [this, g](Qt::MouseButton b, int col, int row) {
                        // A release outside the value column or with a negative row opens nothing.
                        if (b != Qt::RightButton && col == 1 && row >= 0) GridEnter(g);
                    });
        }
    }
    // Decided once, here: RegisterProgramSheet has to run before the wizard is made, or this
    // button stays disabled.
    ui->BitBtn17->setEnabled(bool(ProgramSheetHook));
    ShowPage(0);
}

TCAuto::~TCAuto() {
    // A newer wizard may have taken the global over; its pointer must then stay.
    if (CAuto == this) CAuto = nullptr;
}

// Finds a view by its name in the form: stage 2 with oGrid true is "Stage2GridO". Callers use the
// result unchecked, so the eight names must match the form.
TStringGridView* TCAuto::Grid(int stage, bool oGrid) const {
    return findChild<TStringGridView*>(QString("Stage%1Grid%2").arg(stage).arg(oGrid ? 'O' : 'P'));
}

QPushButton* TCAuto::ButtonByTag(int tag) const {
    return TWindowKit::ButtonByTag(this, tag);
}

int TCAuto::PageIndex() const {
    return ui->PageControl->currentIndex();
}

ProgramFormats TCAuto::formats() const {
    // Without a data store the default formats serve, so the wizard still shows numbers.
    return DBase ? ProgramFormats::From(*DBase) : ProgramFormats();
}

QString TCAuto::torqueText(double v) const {
    return q(TDBase::FormatValue(formats().Torque, v));
}

// Reads a number from an edit by the program editor's rules for cells. The result is narrowed to
// float, so limits and comparisons work with that precision: 0.1 comes back as about 0.100000001.
double TCAuto::value(const QLineEdit* edit) const {
    return float(TProgramEditor::CellValue(s(edit->text())));
}

// Switches the page, sets the title and fits wizard and frame to the page. An index outside 0 to 6
// is ignored, which also protects the two tables of seven.
void TCAuto::ShowPage(int index) {
    if (index < 0 || index > 6) return;
    ui->PageControl->setCurrentIndex(index);
    setWindowTitle(baseCaption_ + " - " + titles_[index]);
    QSize size(PageSizes[index][0], PageSizes[index][1] - TabHeight);
    // What the frame adds around the wizard, taken while both still have their old sizes.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    const QSize frameExtra = sub ? TFormPosition::FrameExtra(this) : QSize();
    // The first resize gives the page its nominal size, against which its controls are then
    // measured.
    resize(size);
    // At least what the page's controls take in this font, with a margin.
    if (QWidget* page = ui->PageControl->currentWidget()) {
        // Applies pending layout work now; the sizes read next would otherwise be those from
        // before the resize.
        if (layout()) layout()->activate();
        const QRect used = page->childrenRect();
        // Grows but never shrinks the page. With a page 340 wide and a control ending at 345, 345
        // + 1 + 8 - 340 adds 14 pixels.
        size += QSize(qMax(0, used.right() + 1 + 8 - page->width()),
                      qMax(0, used.bottom() + 1 + 8 - page->height()));
    }
    // The frame's own edges and caption around the page.
    if (sub) sub->resize(size + frameExtra);
    resize(size);
    if (index == 5) {
        // The temporary target torque can be typed only with the first Free_True choice; the
        // choice is made on page 4, so it is read on each entry to page 5.
        const bool on = ui->Free_True->currentIndex() == 0;
        for (QWidget* w : {static_cast<QWidget*>(ui->Label21), static_cast<QWidget*>(ui->Label22),
                           static_cast<QWidget*>(ui->Free_Temp_TarTrq)})
            w->setEnabled(on);
        applyTemporaryDefault();
    }
}

// Writes the suggested temporary target when the rule has one for the current choices. When it
// returns false the edit keeps its text.
void TCAuto::applyTemporaryDefault() {
    double v = 0;
    if (autochecks::TemporaryTargetDefault(
            ui->Free_Temp->currentIndex(), ui->Free_True->currentIndex(),
            value(ui->Free_True_TarTrq), value(ui->Free_True_SngTrq), v))
        ui->Free_Temp_TarTrq->setText(torqueText(v));
}

// Shows the input panels that belong to the chosen stage kinds. It must follow whenever the boxes
// are set with their signals blocked, as in openFile and showEvent.
void TCAuto::updateVisibility() {
    const int temp = ui->Free_Temp->currentIndex(), tru = ui->Free_True->currentIndex();
    // Index 0 shows no panel, index 1 the first, index 2 both.
    ui->Stage2Panel1->setVisible(temp > 0);
    ui->Stage2Panel2->setVisible(temp == 2);
    const bool sync = ui->Free_Sync->currentIndex() > 0;
    for (QWidget* p : {ui->Stage3Panel1, ui->Stage3Panel2, ui->Stage3Panel3, ui->Stage3Panel4})
        p->setVisible(sync);
    // Choice 1 shows Panel1, choice 2 shows Panel2 and Panel3, choice 3 Panel2 alone; choice 0
    // shows none of them.
    ui->Stage4Panel1->setVisible(tru == 1);
    ui->Stage4Panel2->setVisible(tru == 2 || tru == 3);
    ui->Stage4Panel3->setVisible(tru == 2);
    updateNextButtons();
}

void TCAuto::updateNextButtons() {
    // Page 2's Next is never disabled again once enabled.
    if (ui->Scre_Siz->currentIndex() >= 0 && ui->Scre_Mat->currentIndex() >= 0 &&
        !ui->Tool_Tty->text().isEmpty())
        ui->BitBtn6->setEnabled(true);
    // Worked out afresh each time, unlike page 2's Next: setting all four boxes back to their
    // first entry disables it again.
    ui->BitBtn24->setEnabled(
        ui->Free_Sock->currentIndex() > 0 || ui->Free_Temp->currentIndex() > 0 ||
        ui->Free_Sync->currentIndex() > 0 || ui->Free_True->currentIndex() > 0);
}

// A new size or material fetches the screw's maximum torque from the rules, replacing whatever the
// edit held. Changes of the other connected boxes just refresh the panels and buttons.
void TCAuto::ComboBoxChange(QComboBox* combo) {
    if (combo == ui->Scre_Siz || combo == ui->Scre_Mat) {
        ui->Scre_MaxTrq->setText(q(rules_.ReadScrewMaxTorque(s(ui->Scre_Siz->currentText()),
                                                             ui->Scre_Mat->currentIndex())));
        // No size means no torque, whatever the lookup returned.
        if (ui->Scre_Siz->currentIndex() < 0) ui->Scre_MaxTrq->clear();
    }
    updateVisibility();
}

// Asks for a new number on the pad and then updates the values derived from it. The Tag picks the
// range, which can depend on the Free_True choice and on the screw and tool torques, so those
// edits should be filled first.
void TCAuto::EditClick(QLineEdit* edit) {
    const int tag = edit->property("Tag").toInt();
    ProgramKeyRange r =
        autochecks::PadRange(tag, ui->Free_True->currentIndex(), value(ui->Scre_MaxTrq),
                             value(ui->Tool_MinTrq), value(ui->Tool_MaxTrq));
    // The range's title may be the name of a label in the form; the pad then shows that label's
    // text, in the language the form has.
    if (auto* label = findChild<QLabel*>(q(r.Title))) r.Title = s(label->text());
    // Named strings keep the characters alive for as long as the pad is open, since the range is
    // given bare pointers.
    const std::string title = r.Title, unit = r.Unit;
    const QString text = TAKeyN::Ask(
        this, TAKeyN::Range(r.Min, r.Max, r.Decimals, title.c_str(), unit.c_str()), edit->text());
    // An empty answer leaves the edit as it was.
    if (!text.isEmpty()) edit->setText(text);
    if (edit == ui->Leav_TarTrq) {
        const double t = value(ui->Leav_TarTrq);
        // The limits follow the target: 2 gives an upper limit of 2.1 and a lower limit of 2.
        // Limits typed earlier are replaced.
        ui->Leav_UppTrq->setText(torqueText(t * 1.05));
        ui->Leav_LowTrq->setText(torqueText(t));
    } else if (edit == ui->Free_True_TarTrq || edit == ui->Free_True_SngTrq) {
        // Both torques feed the temporary target's default, so it is worked out again.
        applyTemporaryDefault();
    }
}

bool TCAuto::eventFilter(QObject* o, QEvent* e) {
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (edit && TWindowKit::IsPadRequest(e)) {
        EditClick(edit);
        // The event is used up here, so the edit does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

// Edits the value cell of the current row. AutoStageGridEnter decides what the row allows and
// returns a range when the pad is needed.
void TCAuto::GridEnter(TStringGridView* view) {
    // The view hands its grid out as const, but the object is a member of grids_ and may be
    // changed.
    auto* grid = const_cast<TProgramGrid*>(view->Grid());
    const int row = view->Row();
    AutoGridEntry e = AutoStageGridEnter(*grid, row, value(ui->Tool_MaxTrq));
    if (e.Result == AutoGridEntry::Pad) {
        const QString text =
            TAKeyN::Ask(this,
                        TAKeyN::Range(e.Range.Min, e.Range.Max, std::min(e.Range.Decimals, 5),
                                      e.Range.Title.c_str(), e.Range.Unit.c_str()),
                        q(grid->Cell(1, row)));
        if (!text.isEmpty()) grid->SetCell(1, row, s(text));
    }
    // Repainted in every case, since the grid may have changed without the pad.
    view->viewport()->update();
}

// Collects the widgets' state as it stands, unchecked: torques and angles stay text, and a box
// without a choice gives -1.
AutoInputs TCAuto::Inputs() const {
    AutoInputs in;
    in.Course = course_;
    in.ScrewSize = s(ui->Scre_Siz->currentText());
    in.ScrewMat = ui->Scre_Mat->currentIndex();
    in.ScrewMaxTrq = s(ui->Scre_MaxTrq->text());
    in.ToolType = s(ui->Tool_Tty->text());
    in.ToolMaxTrq = s(ui->Tool_MaxTrq->text());
    in.ToolMinTrq = s(ui->Tool_MinTrq->text());
    in.ToolMaxSpd = s(ui->Tool_MaxSpd->text());
    in.LeavSock = ui->Leav_Sock->currentIndex();
    in.LeavTemp = ui->Leav_Temp->currentIndex();
    in.LeavTrue = ui->Leav_True->currentIndex();
    in.LeavTarTrq = s(ui->Leav_TarTrq->text());
    in.LeavUppTrq = s(ui->Leav_UppTrq->text());
    in.LeavLowTrq = s(ui->Leav_LowTrq->text());
    in.FreeSock = ui->Free_Sock->currentIndex();
    in.FreeTemp = ui->Free_Temp->currentIndex();
    in.FreeSync = ui->Free_Sync->currentIndex();
    in.FreeTrue = ui->Free_True->currentIndex();
    in.FreeTempTarTrq = s(ui->Free_Temp_TarTrq->text());
    in.FreeTempInsAng = s(ui->Free_Temp_InsAng->text());
    in.FreeSyncTrq = s(ui->Free_Sync_SncTrq->text());
    in.FreeSyncOut1 = s(ui->Free_Sync_SncOut1->text());
    in.FreeSyncInp = s(ui->Free_Sync_SncInp->text());
    in.FreeSyncOut2 = s(ui->Free_Sync_SncOut2->text());
    in.FreeTrueTarTrq = s(ui->Free_True_TarTrq->text());
    in.FreeTrueSngTrq = s(ui->Free_True_SngTrq->text());
    in.FreeTrueTarAng = s(ui->Free_True_TarAng->text());
    return in;
}

void TCAuto::ShowInputs(const AutoInputs& in) {
    // Blocks all the boxes until the method returns. Otherwise setting the screw size would run
    // ComboBoxChange and look the torque up while the boxes are half filled. The caller has to run
    // updateVisibility afterwards.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QComboBox* c : findChildren<QComboBox*>())
        blockers.push_back(std::make_unique<QSignalBlocker>(c));
    course_ = in.Course;
    // A size that is not in the list gives -1 and leaves the box empty.
    ui->Scre_Siz->setCurrentIndex(ui->Scre_Siz->findText(q(in.ScrewSize), Qt::MatchExactly));
    ui->Scre_Mat->setCurrentIndex(in.ScrewMat);
    ui->Scre_MaxTrq->setText(q(in.ScrewMaxTrq));
    ui->Tool_Tty->setText(q(in.ToolType));
    ui->Tool_MaxTrq->setText(q(in.ToolMaxTrq));
    ui->Tool_MinTrq->setText(q(in.ToolMinTrq));
    ui->Tool_MaxSpd->setText(q(in.ToolMaxSpd));
    ui->Leav_Sock->setCurrentIndex(in.LeavSock);
    ui->Leav_Temp->setCurrentIndex(in.LeavTemp);
    ui->Leav_True->setCurrentIndex(in.LeavTrue);
    ui->Leav_TarTrq->setText(q(in.LeavTarTrq));
    ui->Leav_UppTrq->setText(q(in.LeavUppTrq));
    ui->Leav_LowTrq->setText(q(in.LeavLowTrq));
    ui->Free_Sock->setCurrentIndex(in.FreeSock);
    ui->Free_Temp->setCurrentIndex(in.FreeTemp);
    ui->Free_Sync->setCurrentIndex(in.FreeSync);
    ui->Free_True->setCurrentIndex(in.FreeTrue);
    ui->Free_Temp_TarTrq->setText(q(in.FreeTempTarTrq));
    ui->Free_Temp_InsAng->setText(q(in.FreeTempInsAng));
    ui->Free_Sync_SncTrq->setText(q(in.FreeSyncTrq));
    ui->Free_Sync_SncOut1->setText(q(in.FreeSyncOut1));
    ui->Free_Sync_SncInp->setText(q(in.FreeSyncInp));
    ui->Free_Sync_SncOut2->setText(q(in.FreeSyncOut2));
    ui->Free_True_TarTrq->setText(q(in.FreeTrueTarTrq));
    ui->Free_True_SngTrq->setText(q(in.FreeTrueSngTrq));
    ui->Free_True_TarAng->setText(q(in.FreeTrueTarAng));
}

QString TCAuto::ToolTypeText() const {
    return ui->Tool_Tty->text();
}

// Makes the record to save or hand on: the page inputs first, then the stage values from the
// grids, so that edits made on the confirmation page are included.
AutoCondition TCAuto::BuildCondition() const {
    AutoCondition rec;
    AutoInputsToRecord(Inputs(), AutoToolFullScale(s(ToolTypeText())), rec);
    // The exchange works on a copy, which leaves the shown grids alone and lets the method be
    // const. Mode 1 carries grid values into the record; mode 0, used by button 75, goes the other
    // way.
    AutoStageGrids copy = grids_;
    ExchangeStageGrids(copy, rec, 1, formats());
    return rec;
}

// Fills the tool edits from the tool table. An empty or unknown type returns false and leaves them
// untouched, so openFile then keeps the values of the file.
bool TCAuto::PickTool(const std::string& toolType) {
    ToolRecord tool;
    if (toolType.empty() || !TDBase::FindToolTableEntry(toolType, tool)) return false;
    // The name field has a fixed size and may fill it without a terminator, so its length is
    // bounded.
    ui->Tool_Tty->setText(q(std::string(tool.Tool_type_name,
                                        strnlen(tool.Tool_type_name, sizeof tool.Tool_type_name))));
    // The usable range is 90 % down to 10 % of the tool's maximum input torque: 10 gives 9 and 1.
    ui->Tool_MaxTrq->setText(torqueText(double(tool.TrqInpMax) * 0.9));
    ui->Tool_MinTrq->setText(torqueText(double(tool.TrqInpMax) * 0.1));
    ui->Tool_MaxSpd->setText(q(TDBase::FormatValue(formats().Speed, tool.SpdInpMax)));
    // Page 2's Next follows the screw choices only: a tool picked after them waits for the
    // next choice change.
    return true;
}

std::array<std::string, 4> TCAuto::captionTexts(const AutoCondition&) const {
    // Course 0 has no third stage choice, so its place stays empty and the fourth text keeps its
    // position.
    if (course_ == 0)
        return {s(ui->Leav_Sock->currentText()), s(ui->Leav_Temp->currentText()), "",
                s(ui->Leav_True->currentText())};
    return {s(ui->Free_Sock->currentText()), s(ui->Free_Temp->currentText()),
            s(ui->Free_Sync->currentText()), s(ui->Free_True->currentText())};
}

// Rebuilds grids_ from a record, then brings captions and views into line with it. The views hold
// no copy, so a repaint is enough.
void TCAuto::setUpGrids(const AutoCondition& rec) {
    SetUpStageGrids(grids_, rec, captionTexts(rec), rules_, formats());
    for (int stage = 1; stage <= 4; ++stage) {
        const AutoStage& st = grids_.Stages[size_t(stage - 1)];
        auto* caption = findChild<QLabel*>(QString("Stage%1Caption").arg(stage));
        caption->setText(q(st.Caption));
        caption->setProperty("Tag", st.Tag);
        Grid(stage, false)->viewport()->update();
        Grid(stage, true)->viewport()->update();
    }
}

// Expects inputs that have passed their course check. The record must have its inputs before the
// parameters are generated, and the grids are filled before the page is shown.
void TCAuto::goToConfirmation() {
    AutoCondition rec;
    AutoInputsToRecord(Inputs(), AutoToolFullScale(s(ToolTypeText())), rec);
    GenerateStageParameters(rec, course_);
    setUpGrids(rec);
    ShowPage(6);
}

// Loads a condition file into the wizard; a cancelled dialog changes nothing. The page stays where
// it is, but course_ is taken from the file and may differ from before.
void TCAuto::openFile() {
    AutoCondition buf;
    TCAutoO dlg(this, course_, &buf);
    if (dlg.exec() != QDialog::Accepted) return;
    ShowInputs(AutoRecordToInputs(buf, formats()));
    // After ShowInputs, because it looks up the tool type just loaded; a tool found in the table
    // replaces the file's torque and speed limits.
    PickTool(s(ToolTypeText()));
    // ShowInputs blocked the boxes' signals, so panels and buttons are brought up to date here.
    updateVisibility();
    // The parameter set stored in the file is generated anew from its inputs.
    AutoCondition rec;
    AutoInputsToRecord(Inputs(), AutoToolFullScale(s(ToolTypeText())), rec);
    GenerateStageParameters(rec, course_);
    setUpGrids(rec);
}

// Returns true once the file is written; a cancelled dialog and a failed write both return false,
// the latter after warning 9.
bool TCAuto::saveFile() {
    const char* ext = AutoConditionExtension(course_);
    const QString leave = "Leave course file (*.zal)|*.zal",
                  free = "Free course file (*.zaf)|*.zaf";
    const QString name =
        q(AutoConditionFileName(s(ui->Scre_Siz->currentText()), s(ToolTypeText()), course_));
    TFileDialog::Request req;
    req.Save = true;
    req.Folder = q((AutoConditionFolder() / s(name)).string());
    // The filter of the current course comes first, the other remains available.
    req.Filter = course_ == 0 ? leave + "|" + free : free + "|" + leave;
    req.DefaultSuffix = ext;
    const QString path = TFileDialog::Run(this, req);
    if (path.isEmpty()) return false;
    std::string err;
    if (!WriteAutoConditionFile(s(path), BuildCondition(), &err)) {
        if (Msge) Msge->ShowWarning(9);
        return false;
    }
    return true;
}

// Handles all buttons. The tens digit of a tag is the page number counted from 1, so 42 sits on
// the page with index 3. Moves forward from the input pages check first; moves back do not.
void TCAuto::BitBtnClick(int tag) {
    using namespace autochecks;
    switch (tag) {
        case 11:
        case 12:
            // Tag 11 gives course 0, the leave course, and tag 12 gives course 1, the free course;
            // the later branches rely on these values.
            course_ = tag - 11;
            ShowPage(1);
            return;
        case 13:
        case 24:
        case 33:
        case 43:
        case 53:
        case 63:
        case 76:
            // Through the frame: the wizard and its frame go together.
            TFormPosition::Close(this);
            return;
        case 21:
        case 71:
            openFile();
            return;
        case 22:
            ShowPage(0);
            return;
        case 23:
            // The pages of the two courses lie side by side: 2 and 3 for course 0, 4 and 5 for
            // course 1.
            ShowPage(course_ == 1 ? 4 : 2);
            return;
        case 25: {
            ToolRecord tool;
            // Anything but 0 means no tool was taken, and the edits stay.
            if (TDBase::SelectToolTableEntry(&tool) != 0) return;
            PickTool(std::string(tool.Tool_type_name,
                                 strnlen(tool.Tool_type_name, sizeof tool.Tool_type_name)));
            return;
        }
        case 31:
            ShowPage(1);
            return;
        case 32:
            ShowPage(3);
            return;
        case 41:
            ShowPage(2);
            return;
        case 42: {
            AutoCondition rec;
            // This record serves the check alone, with a full scale of 0; goToConfirmation builds
            // its own with the tool's full scale.
            AutoInputsToRecord(Inputs(), 0, rec);
            // A result other than 0 is the number of the warning to show, and the page stays open.
            if (int w = LeaveCourse(rec)) {
                if (Msge) Msge->ShowWarning(w);
                return;
            }
            goToConfirmation();
            return;
        }
        case 51:
            ShowPage(1);
            return;
        case 52: {
            // With choice 3 the snug torque needs a range that suits both screw and tool. If none
            // is left, the next page could not be filled in, so the wizard stops here.
            if (ui->Free_True->currentIndex() == 3 &&
                YieldSnagBounds(value(ui->Scre_MaxTrq), value(ui->Tool_MinTrq),
                                value(ui->Tool_MaxTrq))
                    .Empty()) {
                if (Msge) Msge->ShowWarning(YieldBoundsEmpty);
                return;
            }
            // The next page repeats the four choices as captions; they are copied on each pass, as
            // the user may come back and change them.
            ui->Free_SockCaption->setText(ui->Free_Sock->currentText());
            ui->Free_TempCaption->setText(ui->Free_Temp->currentText());
            ui->Free_SyncCaption->setText(ui->Free_Sync->currentText());
            ui->Free_TrueCaption->setText(ui->Free_True->currentText());
            ShowPage(5);
            return;
        }
        case 61:
            ShowPage(4);
            return;
        case 62: {
            AutoCondition rec;
            AutoInputsToRecord(Inputs(), 0, rec);
            if (int w = FreeCourse(rec)) {
                if (Msge) Msge->ShowWarning(w);
                return;
            }
            goToConfirmation();
            return;
        }
        case 72:
            saveFile();
            return;
        case 73:
            // Back to the input page of the course, the last one before the confirmation.
            ShowPage(course_ == 1 ? 5 : 3);
            return;
        case 74:
            // The sheet gets the grid values as edited, not the ones first generated.
            if (ProgramSheetHook) ProgramSheetHook(this, BuildCondition(), ToolTypeText());
            return;
        case 75: {
            // New values into the rows loaded at the last set-up.
            AutoCondition rec;
            AutoInputsToRecord(Inputs(), AutoToolFullScale(s(ToolTypeText())), rec);
            GenerateStageParameters(rec, course_);
            // Generated values replace those typed into the grids; captions and rows stay as they
            // are.
            ExchangeStageGrids(grids_, rec, 0, formats());
            for (int stage = 1; stage <= 4; ++stage) {
                Grid(stage, false)->viewport()->update();
                Grid(stage, true)->viewport()->update();
            }
            return;
        }
        default:
            return;
    }
}

// Loads the window position and the screw and tool inputs in mode 0, and writes them in any other
// mode. The course inputs are not kept.
void TCAuto::FormSettings(int mode) {
    IniFile ini(home::file("Forms.zin"));
    const std::string sec = "CAuto";
    if (mode == 0) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->move(ini.readInteger(sec, "FormLeft", 0), ini.readInteger(sec, "FormTop", 0));
        // Restoring the boxes must not trigger a torque lookup; the stored torque text is set
        // below. showEvent runs updateVisibility afterwards.
        QSignalBlocker b1(ui->Scre_Siz), b2(ui->Scre_Mat);
        const int size = ini.readInteger(sec, "Common_ScrewAttribute_Size", -1);
        const int mat = ini.readInteger(sec, "Common_ScrewAttribute_Material", -1);
        // The list of sizes is read anew for each wizard and may have become shorter: a stored 12
        // with 10 sizes leaves the box empty.
        ui->Scre_Siz->setCurrentIndex(size >= 0 && size < ui->Scre_Siz->count() ? size : -1);
        ui->Scre_Mat->setCurrentIndex(mat >= 0 && mat < ui->Scre_Mat->count() ? mat : -1);
        ui->Scre_MaxTrq->setText(q(ini.readString(sec, "Common_ScrewAttribute_MaxTorque", "")));
        ui->Tool_Tty->setText(q(ini.readString(sec, "Common_ToolAttribute_ToolType", "")));
        ui->Tool_MaxTrq->setText(q(ini.readString(sec, "Common_ToolAttribute_MaxTorque", "")));
        ui->Tool_MinTrq->setText(q(ini.readString(sec, "Common_ToolAttribute_MinTorque", "")));
        ui->Tool_MaxSpd->setText(q(ini.readString(sec, "Common_ToolAttribute_MaxSpeed", "")));
        return;
    }
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* frame = sub ? static_cast<QWidget*>(sub) : this;
    // A minimized or maximized frame has no useful position, so the last stored one remains in the
    // file.
    if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        ini.writeInteger(sec, "FormTop", frame->y());
        ini.writeInteger(sec, "FormLeft", frame->x());
    }
    ini.writeInteger(sec, "Common_ScrewAttribute_Size", ui->Scre_Siz->currentIndex());
    ini.writeInteger(sec, "Common_ScrewAttribute_Material", ui->Scre_Mat->currentIndex());
    ini.writeString(sec, "Common_ScrewAttribute_MaxTorque", s(ui->Scre_MaxTrq->text()));
    ini.writeString(sec, "Common_ToolAttribute_ToolType", s(ui->Tool_Tty->text()));
    ini.writeString(sec, "Common_ToolAttribute_MaxTorque", s(ui->Tool_MaxTrq->text()));
    ini.writeString(sec, "Common_ToolAttribute_MinTorque", s(ui->Tool_MinTrq->text()));
    ini.writeString(sec, "Common_ToolAttribute_MaxSpeed", s(ui->Tool_MaxSpd->text()));
}

void TCAuto::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, for example on restoring; neither those nor
    // later shows may load the settings over the user's inputs.
    if (e->spontaneous() || shownOnce_) return;
    shownOnce_ = true;
    // Done at the first show rather than in the constructor, because the position belongs to the
    // frame, which takes the wizard in after it is built.
    FormSettings(0);
    updateVisibility();
    // The page size set while the wizard was being built did not reach its frame: the frame
    // takes it now that it holds the wizard (else it would open as a bare title bar).
    ShowPage(PageIndex());
}

void TCAuto::closeEvent(QCloseEvent* e) {
    // A second close event neither writes the settings nor asks again.
    if (!closing_) {
        closing_ = true;
        FormSettings(1);
        // The answer decides about saving alone; the window closes either way.
        if (Msge && Msge->AskYesNo(116) == 6) saveFile();
    }
    QWidget::closeEvent(e);
}
