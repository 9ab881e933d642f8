/*
 * Edits a work layout: the background picture, its stretching, the display type and the markers,
 * which are dragged with the left button and edited with the right. The widgets and picture_ hold
 * the working state; ExchangeLayout converts between them and a WorkLayout record, and files are
 * read and written only through that record. Each edit sets modified_, which decides whether OK
 * asks about saving. Accepting hands no layout back: the monitor window reads the file again, so
 * only what was saved reaches it.
 */
#include "maintenance/ui/TCWorkS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QShowEvent>
#include <cstring>
#include <filesystem>

#include "maintenance/ui/TCWork.h"
#include "maintenance/ui/TCWorkSSpdl.h"
#include "maintenance/ui/WorkMessages.h"
#include "maintenance/ui/WorkPicture.h"
#include "platform/Home.h"
#include "shell/WorkMarker.h"
#include "shell/ui/TCWPSetting.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TSpdl.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCWorkS.h"

TCWorkS* CWorkS = nullptr;
std::function<int(QDialog*)> TCWorkS::RunDialog;

namespace {
QString layoutFolder() {
    return QString::fromStdString(home::file(worklayout::Folder).string());
}
constexpr const char* kLayoutFilter = "Work setting (*.zws)|*.zws";
}  // namespace

TCWorkS::TCWorkS(QWidget* owner, const QString& path) : QDialog(owner), ui(new Ui::TCWorkS) {
    ui->setupUi(this);
    ui->Panel_FileName->setProperty("Path", path);
    for (int i = 0; i < Markers; ++i) {
        auto* m = new TSpdl(ui->Panel_Back, true);
        m->setObjectName(QString("Spdl%1").arg(i));
        // The three handlers work together: pressing stores the grab point, moving drags the
        // marker, and releasing the right button opens its settings.
        m->OnMouseDown = [this](TSpdl* s, QMouseEvent* e) { ImageMouseDown(s, e); };
        m->OnMouseMove = [this](TSpdl* s, QMouseEvent* e) { ImageMouseMove(s, e); };
        m->OnMouseUp = [this](TSpdl* s, QMouseEvent* e) { ImageMouseUp(s, e); };
        markers_[size_t(i)] = m;
    }
    workpicture::BlackPanel(ui->Panel_Back);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    // Both signals come from user action only. Filling the controls from a layout therefore
    // neither redraws the markers nor counts as a change.
    connect(ui->ComboBox_DisplayType, &QComboBox::activated, this, [this] { ComboBoxChange(); });
    connect(ui->CheckBox_Stretch, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
    if (Language) Language->Translate(this);
    ui->ComboBox_DisplayType->setCurrentIndex(0);
}

TCWorkS::~TCWorkS() {
    if (CWorkS == this) CWorkS = nullptr;
}

QString TCWorkS::CurrentFile() const {
    return TCWork::PanelPath(ui->Panel_FileName);
}
QWidget* TCWorkS::Panel() const {
    return ui->Panel_Back;
}
QLabel* TCWorkS::Image() const {
    return ui->Image_Back;
}
QLabel* TCWorkS::NamePanel() const {
    return ui->Panel_FileName;
}
QCheckBox* TCWorkS::Stretch() const {
    return ui->CheckBox_Stretch;
}
QComboBox* TCWorkS::DisplayType() const {
    return ui->ComboBox_DisplayType;
}

int TCWorkS::runDialog(QDialog* d) {
    return RunDialog ? RunDialog(d) : d->exec();
}

void TCWorkS::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A second show event must not load the file again, as that would throw away unsaved edits.
    if (shown_) return;
    shown_ = true;
    WorkLayout layout;
    if (TCWork::LoadLayoutFile(CurrentFile(), layout, ui->Panel_FileName))
        ExchangeLayout(layout, 0);
    modified_ = false;
}

// The label and picture_ are cleared together, because an empty picture_ is the sign for "no
// picture" when placing and saving.
void TCWorkS::clearPicture() {
    workpicture::Clear(ui->Image_Back);
    picture_.clear();
}

void TCWorkS::placePicture() {
    if (!picture_.isEmpty())
        workpicture::Place(ui->Image_Back, ui->Panel_Back, ui->CheckBox_Stretch->isChecked());
}

// Direction 0 fills the window from the layout, 1 fills the layout from the window. A combo box
// without a selection (-1) counts as display type 0.
void TCWorkS::ExchangeLayout(WorkLayout& layout, int direction) {
    const int type =
        ui->ComboBox_DisplayType->currentIndex() < 0 ? 0 : ui->ComboBox_DisplayType->currentIndex();
    if (direction == 1) {
        // Starting from a blank record leaves the slots of hidden markers unused, whatever the
        // caller passed in.
        layout = WorkLayout{};
        // A chosen path always fits (longer ones are refused when chosen); one that came from
        // an old file without its NUL is left out rather than cut.
        layout.SetPicture(picture_.toStdString());
        layout.Stretch = ui->CheckBox_Stretch->isChecked() ? 1 : 0;
        layout.DisplayType = type;
        for (int i = 0; i < Markers; ++i) {
            const TSpdl* m = markers_[size_t(i)];
            if (m->isHidden()) continue;
            // Marker i goes to slot i without closing gaps: with marker 3 hidden, marker 5 is
            // still stored in slot 5. The position is relative to the back panel.
            WorkLayoutMarker& e = layout.Markers[size_t(i)];
            e.Spindle = m->Marker.Spindle;
            e.Program = m->Marker.Program;
            std::memcpy(e.WorkPosition, m->Marker.WorkPosition, sizeof e.WorkPosition);
            e.Left = m->x();
            e.Top = m->y();
            e.Used = 1;
        }
        return;
    }
    for (TSpdl* m : markers_) m->Reset();
    clearPicture();
    // Picture and stretch are cleared before loading, so a layout whose picture cannot be read
    // ends with no picture and the box unticked.
    ui->CheckBox_Stretch->setChecked(false);
    const QString path = QString::fromUtf8(layout.Picture().c_str());
    if (workpicture::Load(ui->Image_Back, path)) {
        picture_ = path;
        ui->CheckBox_Stretch->setChecked(layout.Stretch != 0);
        placePicture();
    }
    // Any value but 0 selects the second entry. The box is set first because the markers are then
    // placed with the type read back from it.
    ui->ComboBox_DisplayType->setCurrentIndex(layout.DisplayType != 0 ? 1 : 0);
    workpicture::PlaceMarkers(markers_, layout, ui->ComboBox_DisplayType->currentIndex());
}

// Proposes the current name in the layout folder: a panel showing "door" gives "door.zws" there.
// The panel takes the new name and path only after the file is written, so a cancelled or failed
// save leaves CurrentFile unchanged.
bool TCWorkS::save() {
    QString folder = layoutFolder();
    if (!ui->Panel_FileName->text().isEmpty())
        folder += "/" + ui->Panel_FileName->text() + "." + worklayout::Extension;
    const QString path =
        TFileDialog::Save(this, windowTitle(), folder, kLayoutFilter, worklayout::Extension);
    if (path.isEmpty()) return false;
    WorkLayout layout;
    ExchangeLayout(layout, 1);
    if (!worklayout::Save(std::filesystem::path(path.toStdString()), layout)) {
        // Not written: the layout still counts as changed.
        if (Msge) Msge->ShowWarning(9);
        return false;
    }
    ui->Panel_FileName->setText(QFileInfo(path).completeBaseName());
    ui->Panel_FileName->setProperty("Path", path);
    modified_ = false;
    return true;
}

void TCWorkS::BitBtnClick(int tag) {
    const int type = std::max(0, ui->ComboBox_DisplayType->currentIndex());
    switch (tag) {
        case 1: {
            // The dialog is deleted here after its modal loop; should its owner have deleted it
            // already, the guarded pointer is null and delete does nothing.
            QPointer<TCWPSetting> names = new TCWPSetting(this);
            CWPSetting = names;
            runDialog(names);
            delete names;
            break;
        }
        case 2: {
            const QString path =
                TFileDialog::Open(this, windowTitle(), QString::fromStdString(home::dir().string()),
                                  "Bitmap (*.bmp)|*.bmp", "bmp");
            if (path.isEmpty()) break;
            // The limit counts UTF-8 bytes, not characters: 200 characters of two bytes each make
            // 400 and are refused.
            if (path.toUtf8().size() >= int(WorkLayout::PathField)) {
                // The layout keeps at most 255 bytes of path: a longer one is refused whole.
                if (Msge) Msge->ShowWarning(workmessages::PathTooLong);
                break;
            }
            if (!workpicture::Load(ui->Image_Back, path)) {
                if (Msge) Msge->ShowWarning(workmessages::PictureUnreadable);
                // The picture shown before stays.
                if (!picture_.isEmpty() && workpicture::Load(ui->Image_Back, picture_))
                    placePicture();
                else
                    clearPicture();
                break;
            }
            picture_ = path;
            // One side larger than the panel is enough: on an 800 by 600 panel an 800 by 601
            // picture is stretched, an 800 by 600 one is not.
            const bool larger =
                workpicture::PictureWidth(ui->Image_Back) > ui->Panel_Back->width() ||
                workpicture::PictureHeight(ui->Image_Back) > ui->Panel_Back->height();
            ui->CheckBox_Stretch->setChecked(larger);
            // Called directly because setChecked emits no clicked signal; it places the new
            // picture and marks the layout as changed.
            CheckBoxClick();
            break;
        }
        case 3: {
            int spindle = 0, program = 0;
            char name[16] = {};
            // The dialog returns its choices through these pointers, so the variables live outside
            // it and are read after it is deleted.
            QPointer<TCWorkSSpdl> d = new TCWorkSSpdl(this, false, type, &spindle, &program, name);
            CWorkSSpdl = d;
            const int rc = runDialog(d);
            delete d;
            if (rc != QDialog::Accepted) break;
            for (TSpdl* m : markers_) {
                // The first hidden marker is the free slot that takes the new target; with all 32
                // in use none is added.
                if (!m->isHidden()) continue;
                m->SetTarget(spindle, program, WorkMarker::FieldText(name, sizeof name));
                m->SetDisplayType(type);
                m->raise();
                break;
            }
            modified_ = true;
            break;
        }
        case 4:
            // The name panel is left alone, so a later save still proposes the same file.
            clearPicture();
            for (TSpdl* m : markers_) m->Reset();
            modified_ = true;
            break;
        case 5: {
            const QString path = TFileDialog::Open(this, windowTitle(), layoutFolder(),
                                                   kLayoutFilter, worklayout::Extension);
            if (path.isEmpty()) break;
            WorkLayout layout;
            if (TCWork::LoadLayoutFile(path, layout, ui->Panel_FileName)) ExchangeLayout(layout, 0);
            modified_ = false;
            break;
        }
        case 6:
            save();
            break;
        case 9:
            if (modified_ && Msge && Msge->AskYesNo(156, false) == TMsge::IDYES) save();
            accept();
            break;
        case 10:
            reject();
            break;
        default:
            break;
    }
}

// Hidden markers are skipped, since they get the display type when they are put to use.
void TCWorkS::ComboBoxChange() {
    const int type = std::max(0, ui->ComboBox_DisplayType->currentIndex());
    for (TSpdl* m : markers_)
        if (!m->isHidden()) m->SetDisplayType(type);
    modified_ = true;
}

void TCWorkS::CheckBoxClick() {
    placePicture();
    modified_ = true;
}

// The grab point is measured from the marker's own corner, not from the panel's.
void TCWorkS::ImageMouseDown(TSpdl*, QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) grab_ = e->position().toPoint();
}

void TCWorkS::ImageMouseMove(TSpdl* marker, QMouseEvent* e) {
    // Move events report the held buttons in buttons(); button() is empty for them.
    if (!(e->buttons() & Qt::LeftButton)) return;
    const QPoint at = e->position().toPoint();
    // The marker shifts by the pointer's distance from the grab point. At x 100, grabbed at 5 with
    // the pointer now at 12, it goes to 107; the pointer is then over 5 again, so grab_ needs no
    // update during the drag.
    marker->MoveTo(marker->x() + at.x() - grab_.x(), marker->y() + at.y() - grab_.y());
    modified_ = true;
}

// The dialog works on copies, so cancelling leaves the marker as it was. Accepting writes them
// back, and the dialog's own Abort result resets the marker.
void TCWorkS::ImageMouseUp(TSpdl* marker, QMouseEvent* e) {
    if (e->button() != Qt::RightButton) return;
    int spindle = marker->Marker.Spindle, program = marker->Marker.Program;
    char name[16];
    std::memcpy(name, marker->Marker.WorkPosition, sizeof name);
    const int type = std::max(0, ui->ComboBox_DisplayType->currentIndex());
    QPointer<TCWorkSSpdl> d = new TCWorkSSpdl(this, true, type, &spindle, &program, name);
    CWorkSSpdl = d;
    const int rc = runDialog(d);
    delete d;
    if (rc == QDialog::Accepted) {
        // The name is a fixed field of 16 bytes, so its size is passed along for the conversion to
        // text.
        marker->SetTarget(spindle, program, WorkMarker::FieldText(name, sizeof name));
        marker->SetDisplayType(type);
        modified_ = true;
    } else if (rc == TCWorkSSpdl::Abort) {
        marker->Reset();
        modified_ = true;
    }
}
