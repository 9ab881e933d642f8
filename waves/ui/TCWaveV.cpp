/*
 * Shows, stores, receives and prints one voltage wave, held in record_. A record comes from a file
 * or from a unit and is first read into a separate one, so a failed read leaves the wave on show.
 * ComboBoxChange(1) is the drawing path: it clears the picture, computes scale_ from the record,
 * the chosen scale and setting_, and paints into image_, which a label displays. Printing uses the
 * same DrawGrid and DrawWave on the printer's canvas with a scale of its own. While a unit is
 * recording, polling_ blocks the buttons' actions and closing.
 */
#include "waves/ui/TCWaveV.h"

#include <QCloseEvent>
#include <QColor>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "link/ControllerDate.h"
#include "link/TWinComms.h"
#include "platform/DateTime.h"
#include "platform/Home.h"
#include "platform/IniFile.h"
#include "shell/FPRNT.h"
#include "shell/TDBase.h"
#include "shell/ui/TAWait.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TMsge.h"
#include "shell/ui/TPrint.h"
#include "shell/ui/TWindowKit.h"
#include "ui_TCWaveV.h"
#include "waves/VoltageWaveFile.h"
#include "waves/ui/TCWaveVc.h"
#include "waves/ui/TCWaveVs.h"
#include "waves/ui/WaveColours.h"

TCWaveV* CWaveV = nullptr;

namespace {
constexpr const char* kSection = "CWaveV";

std::filesystem::path waveFolder() {
    return home::dir() / "VoltageWave";
}

QString fileFilter() {
    return QString("Voltage wave file (*.%1)|*.%2").arg("zvd", "zvd");
}

// For the 602 x 320 image right() is 601 while width() is 602.
VoltageWaveRect waveRect(const QRect& r) {
    // The rectangle ends exclusive: its width, not its right edge.
    return VoltageWaveRect{r.left(), r.top(), r.width(), r.height()};
}
}  // namespace

TCWaveV::TCWaveV(QWidget* owner)
    : QWidget(owner),
      ui(new Ui::TCWaveV),
      record_(std::make_unique<VoltageWaveRecord>()),
      image_(602, 320, QImage::Format_RGB32) {
    ui->setupUi(this);
    setFixedSize(672, 433);
    // The number is stored with the text, so entry "07" carries 7 as its data.
    for (int u = 1; u <= 32; ++u) ui->SNo->addItem(QString::asprintf("%2.2d", u), u);
    ui->CH1_Panel->setAutoFillBackground(true);
    QPalette pal = ui->CH1_Panel->palette();
    pal.setColor(QPalette::Window, Qt::black);
    ui->CH1_Panel->setPalette(pal);
    TWindowKit::ConnectButtons(this, [this](int tag) { BitBtnClick(tag); });
    connect(ui->SNo, &QComboBox::currentIndexChanged, this, [this] { ComboBoxChange(0); });
    connect(ui->Sca, &QComboBox::currentIndexChanged, this, [this] { ComboBoxChange(1); });
    if (Language) Language->Translate(this);
    // With the error code a folder that cannot be made does not throw; the window opens all the
    // same.
    std::error_code ec;
    std::filesystem::create_directories(waveFolder(), ec);
    image_.fill(Qt::black);
    showImage();
}

TCWaveV::~TCWaveV() {
    VoltageSettingFile(1);
    if (CWaveV == this) CWaveV = nullptr;
}

// A fixed-size child with the system menu and minimise only.
bool TCWaveV::event(QEvent* e) {
    // The sub-window becomes known only when the form is put into it, so its flags are set at that
    // moment and not in the constructor.
    if (e->type() == QEvent::ParentChange) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        }
    }
    return QWidget::event(e);
}

// Mode 0 reads the window's place and choices from Forms.zin, any other mode writes them.
void TCWaveV::FormSettings(int mode) {
    TFormPosition::Exchange(this, kSection, mode);
    IniFile ini(home::file("Forms.zin"));
    if (mode == 0) {
        // An index outside the list leaves the box without a choice.
        const QSignalBlocker block(ui->Sca);
        ui->SNo->setCurrentIndex(ini.readInteger(kSection, "SpindleIndex", 0));
        ui->Sca->setCurrentIndex(ini.readInteger(kSection, "ScaleIndex", 0));
        ui->BitBtn3->setVisible(ini.readBool(kSection, "Debug", false));
    } else {
        ini.writeInteger(kSection, "SpindleIndex", ui->SNo->currentIndex());
        ini.writeInteger(kSection, "ScaleIndex", ui->Sca->currentIndex());
        // isHidden() tells the button's own state; isVisible() would also be false whenever the
        // window itself is not on screen, and would store the wrong value.
        ini.writeBool(kSection, "Debug", !ui->BitBtn3->isHidden());
    }
}

void TCWaveV::VoltageSettingFile(int mode) {
    const auto path = home::file("VWaveSetting.zdt");
    if (mode == 0)
        setting_ = VoltageWaveSetting::Load(path);
    else
        VoltageWaveSetting::Save(path, setting_);  // a failure is not reported
}

// Gives a unit from 1 to 32, or 0 for anything else. BitBtnClick takes a unit of 0 as nothing to
// do for recording and receiving.
int TCWaveV::UnitOf(const QComboBox& box) {
    const int unit = TDBase::ComboBoxNumber(box.currentIndex() >= 0, box.currentData().toInt(),
                                            box.currentText().toStdString());
    return unit >= 1 && unit <= 32 ? unit : 0;
}

QComboBox* TCWaveV::SpindleBox() const {
    return ui->SNo;
}

void TCWaveV::CentreOnMainWindow(QWidget* dialog) {
    QWidget* owner = dialog->parentWidget();
    // A dialog without a parent is left where it is.
    if (QWidget* main = owner ? owner->window() : nullptr)
        dialog->move(main->geometry().center() - dialog->rect().center());
}

QLabel* TCWaveV::tick(bool volt, int k) const {
    QLabel* const volts[5] = {ui->CH1_Ys1, ui->CH1_Ys2, ui->CH1_Ys3, ui->CH1_Ys4, ui->CH1_Ys5};
    QLabel* const times[5] = {ui->CH1_Xs1, ui->CH1_Xs2, ui->CH1_Xs3, ui->CH1_Xs4, ui->CH1_Xs5};
    // Keeps the index within the five labels: -1 gives the first and 7 the last. VoltTick and
    // TimeTick test the range themselves and return an empty text instead.
    const int i = k < 0 ? 0 : (k > 4 ? 4 : k);
    return volt ? volts[i] : times[i];
}

QString TCWaveV::VoltTick(int k) const {
    return k >= 0 && k < 5 ? tick(true, k)->text() : QString();
}

QString TCWaveV::TimeTick(int k) const {
    return k >= 0 && k < 5 ? tick(false, k)->text() : QString();
}

void TCWaveV::showImage() {
    ui->CH1_Image->setPixmap(QPixmap::fromImage(image_));
}

void TCWaveV::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Show events also come when the window is restored; without this guard they would wipe the
    // wave on show.
    if (shown_) return;
    shown_ = true;
    // FormSettings sets the scale box with its signals blocked, because setting_ is loaded only in
    // the next step and a drawing now would use the wrong values.
    FormSettings(0);
    VoltageSettingFile(0);
    ui->Dt->clear();
    ClearDisplay();
}

void TCWaveV::closeEvent(QCloseEvent* e) {
    // Not while Start waits for the unit: the poll runs on this window.
    if (polling_) {
        e->ignore();
        return;
    }
    // Reached only when the close goes ahead, so a refused close writes nothing.
    FormSettings(1);
    QWidget::closeEvent(e);
}

void TCWaveV::ComboBoxChange(int tag) {
    // Choosing another spindle (tag 0) leaves the wave on show; the unit is read from the box when
    // a button needs it.
    if (tag != 1) return;
    // Comes before the scale test, so a record without a usable scale leaves the bare grid and
    // empty tick labels, not the previous curve.
    ClearDisplay();
    scaleUsable_ = scale_.Compute(*record_, ui->Sca->currentIndex(), setting_);
    if (!scaleUsable_) return;
    double when = 0;
    // The date starts at the third element of the record's header.
    ControllerDateToDateTime(record_->header + 2, when);
    ui->Dt->setText(DBase ? QString::fromStdString(DBase->FormatDateTime("ddddd hh:nn", when))
                          : QString());
    for (int k = 0; k < 5; ++k) {
        tick(true, k)->setText(QString::asprintf("%1.2f", double(scale_.VoltTicks[k])));
        tick(false, k)->setText(QString::asprintf("%1.2f", double(scale_.TimeTicks[k])));
    }
    {
        QPainter p(&image_);
        // Painted over the grid that ClearDisplay has left in image_. The painter must end before
        // showImage copies the image, hence the inner block.
        DrawWave(p, scale_, image_.rect());
    }
    showImage();
}

void TCWaveV::ClearDisplay() {
    {
        QPainter p(&image_);
        p.fillRect(image_.rect(), Qt::black);
        DrawGrid(p, Qt::gray, image_.rect());
    }
    for (int k = 0; k < 5; ++k) {
        tick(true, k)->clear();
        tick(false, k)->clear();
    }
    showImage();
}

void TCWaveV::DrawGrid(QPainter& canvas, const QColor& colour, const QRect& rect) {
    const VoltageWaveRect r = waveRect(rect);
    // Four lines each way divide the area; the outer edges are left to the caller, and
    // DrawPrintChart draws its own frame.
    int ys[4], xs[4];
    VoltageWaveScale::GridLines(r, ys, xs);
    canvas.save();
    // Antialiasing would smear the one-pixel dots over neighbouring pixels.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(colour, 1, Qt::DotLine));
    for (int i = 0; i < 4; ++i) {
        canvas.drawLine(r.Left, ys[i], r.Left + r.Width, ys[i]);
        canvas.drawLine(xs[i], r.Top, xs[i], r.Top + r.Height);
    }
    canvas.restore();
}

// Draws the curve and the marker lines into rect, on the screen image as well as on paper. Each
// call also searches the record again, so it refreshes points_ and the state of BitBtn9, even when
// called for a print.
void TCWaveV::DrawWave(QPainter& canvas, const VoltageWaveScale& scale, const QRect& rect) {
    const VoltageWaveRect r = waveRect(rect);
    const bool found = points_.Find(*record_);
    ui->BitBtn9->setEnabled(found);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // Values outside the scale would otherwise run over the labels around the frame.
    canvas.setClipRect(rect);
    if (found) {
        canvas.setPen(QPen(QColor(0, 255, 255), 1, Qt::SolidLine));
        // The time is index times interval: point 40 at an interval of 5 lies at 200. The cross is
        // drawn first so that the curve stays on top of it.
        const int x = scale.PixelX(r, double(points_.Index37) * points_.Interval);
        const int y = scale.PixelY(r, points_.Value37);
        canvas.drawLine(x, r.Top, x, r.Top + r.Height);
        canvas.drawLine(r.Left, y, r.Left + r.Width, y);
    }
    // The count comes from the record itself, which may have been read from a file or a unit; the
    // limit keeps the index within points.
    const int n = std::min(VoltageWaveFile::Count(*record_), VoltageWaveRecord::MaxPoints);
    const int interval = VoltageWaveFile::Interval(*record_);
    QPolygon line(n);
    for (int i = 0; i < n; ++i)
        line[i] =
            QPoint(scale.PixelX(r, double(i) * interval), scale.PixelY(r, record_->points[i]));
    canvas.setPen(QPen(WinColour(setting_.Colour), 1, Qt::SolidLine));
    // A polyline needs two points to show anything, so a single one is drawn as a dot. With n at 0
    // nothing is drawn.
    if (n == 1)
        canvas.drawPoint(line[0]);
    else if (n > 1)
        canvas.drawPolyline(line);
    canvas.restore();
}

void TCWaveV::DrawPrintChart(QPainter& canvas, const VoltageWaveScale& scale, const QRect& frame,
                             double px) {
    // px is this printer's resolution relative to 600 dpi: at 300 dpi it is 0.5 and the gap is 10
    // pixels.
    const int gap = int(std::lround(20 * px));
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.drawRect(frame.left(), frame.top(), frame.width() - 1, frame.height() - 1);
    DrawGrid(canvas, Qt::black, frame);
    const QFontMetrics fm = canvas.fontMetrics();
    const int th = fm.height();
    for (int i = 0; i < 5; ++i) {
        // Tick 4 holds the text at the top of the axis, so the labels are taken in reverse while i
        // runs downwards.
        QLabel* l = tick(true, 4 - i);
        if (l->isHidden()) continue;
        const QString text = l->text();
        const int tw = fm.horizontalAdvance(text);
        // In a frame with top 450 and height 3000 the steps are 750 apart: label 0 starts at 450,
        // label 1 is centred on 1200, and label 4 ends at 3450. The first and last thus stay
        // within the frame's height.
        int y = frame.top() + i * (frame.height() / 4);
        if (i >= 1 && i <= 3) y -= th / 2;
        if (i == 4) y -= th;
        canvas.drawText(QRect(frame.left() - tw - gap, y, tw, th), Qt::AlignLeft | Qt::AlignTop,
                        text);
    }
    for (int i = 0; i < 5; ++i) {
        QLabel* l = tick(false, i);
        if (l->isHidden()) continue;
        const QString text = l->text();
        const int tw = fm.horizontalAdvance(text);
        // Time labels are centred under their grid lines, so the outer two reach half their width
        // beyond the frame.
        const int x = frame.left() + i * (frame.width() / 4) - tw / 2;
        canvas.drawText(QRect(x, frame.top() + frame.height() + gap, tw, th),
                        Qt::AlignLeft | Qt::AlignTop, text);
    }
    canvas.restore();
    // Drawn after the restore and last, so its clip to the frame does not cut off the labels.
    DrawWave(canvas, scale, frame);
}

void TCWaveV::PrintWave() {
    // The scale of the record as it is now (the labels keep the texts of the last drawing).
    VoltageWaveScale scale;
    // Tested before the document is opened, so a record without a usable scale prints nothing, not
    // even a title.
    if (!scale.Compute(*record_, ui->Sca->currentIndex(), setting_)) return;
    TPrint p;
    if (!p.BeginDocument("Voltage wave", 0)) return;
    p.PrintTitle("Voltage wave", 14, FPRNT::Bold, true);
    p.SkipLines(1);
    if (DBase)
        p.PrintLine(QString::fromStdString(
            DBase->FormatDateTime("'The printing date : '" + DBase->DateFormat, datetime::now())));
    if (QPainter* canvas = p.Canvas()) {
        // The frame's corners are pixels of a 600-dpi printer, scaled to this one.
        const QRect page = p.ClipRect();
        // QRect takes its second point as inclusive, hence the -1: at 600 dpi top 450 and bottom
        // 3449 give a height of exactly 3000.
        const QRect frame(QPoint(p.Px(360), p.Px(450)),
                          QPoint(page.width() - p.Px(200) - 1, p.Px(3450) - 1));
        canvas->save();
        canvas->setBrush(Qt::NoBrush);
        DrawPrintChart(*canvas, scale, frame, p.Px(600) / 600.0);
        canvas->restore();
    }
    // Drawing on the canvas does not move the print line, so the chart's height is skipped here
    // before the unit and the date are printed.
    p.SkipLines(40);
    p.SetColumns(10);
    p.PrintColumn(0, ui->Label9->text(), 0);
    p.PrintColumn(2, ui->SNo->currentText(), 0);
    p.PrintColumn(0, QString(), 3);
    p.PrintColumn(0, ui->Label1->text(), 0);
    p.PrintColumn(2, ui->Dt->text(), 0);
    p.PrintColumn(0, QString(), 3);
    p.EndDocument();
}

bool TCWaveV::OpenFile(const QString& path) {
    VoltageWaveRecord read;
    if (!VoltageWaveFile::Read(path.toStdString(), read)) return false;
    *record_ = read;
    Redraw();
    return true;
}

bool TCWaveV::SaveFile(const QString& path) {
    return VoltageWaveFile::Write(path.toStdString(), *record_);
}

void TCWaveV::startRecording(int unit) {
    if (!WinComms || !Msge) return;
    // The states are remembered one by one, since some buttons, such as BitBtn9 without found
    // points, may already be disabled and must stay so. The list is taken before the wait panel
    // exists, so none of the panel's buttons can be in it.
    QList<QPushButton*> buttons = findChildren<QPushButton*>();
    QList<bool> enabled;
    for (QPushButton* b : buttons) {
        enabled << b->isEnabled();
        b->setEnabled(false);
    }
    // Must be set before StartVoltageWave: events handled during the wait could otherwise start
    // another action or close the window under the running call.
    polling_ = true;
    auto* wait = new TAWait(this, 1);  // the message panel only
    AWait = wait;
    wait->SetRunning(true);
    wait->ShowProgress(0);
    const int result = WinComms->StartVoltageWave(unit);
    // The panel is finished and the buttons are back before a message box opens, for success and
    // failure alike.
    wait->Finish();
    polling_ = false;
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->setEnabled(enabled[i]);
    if (result == 0)
        Msge->ShowTextBox("Debug", QString::fromUtf8("終了しました。"),
                          TMsge::MB_OK | TMsge::MB_ICONINFORMATION);
    else if (result == 1)
        Msge->ShowWarning(6);
    else
        Msge->ShowTextBox("Debug", QString::fromUtf8("タイムアウトエラー"),
                          TMsge::MB_OK | TMsge::MB_ICONWARNING);
}

void TCWaveV::receive(int unit) {
    if (!WinComms || !Msge) return;
    // Into a record of its own: a failed read never empties the wave on show.
    auto read = std::make_unique<VoltageWaveRecord>();
    const int result = WinComms->ReadVoltageWave(unit, *read);
    if (result == 0) {
        *record_ = *read;
        Redraw();
    } else if (result == 1) {
        // Result 1 gives the same message number that TCWaveR uses for a unit that does not
        // answer; other failures give 7.
        Msge->ShowWarning(6);
    } else {
        Msge->ShowWarning(7);
    }
}

void TCWaveV::BitBtnClick(int tag) {
    // Covers calls that do not come from a click, which the disabled buttons alone would not stop.
    if (polling_) return;
    switch (tag) {
        case 0: {
            const QString path =
                TFileDialog::Open(this, QString(), QString::fromStdString(waveFolder().string()),
                                  fileFilter(), "zvd");
            // An empty path means that the file dialog was cancelled.
            if (!path.isEmpty()) OpenFile(path);
            return;
        }
        case 1: {
            const QString path =
                TFileDialog::Save(this, QString(), QString::fromStdString(waveFolder().string()),
                                  fileFilter(), "zvd");
            if (!path.isEmpty()) SaveFile(path);  // a failure is not reported
            return;
        }
        case 2:
            if (const int unit = Unit()) startRecording(unit);
            return;
        case 3:
            if (const int unit = Unit()) receive(unit);
            return;
        case 4: {
            auto* dialog = new TCWaveVs(Unit(), setting_, this);
            CWaveVs = dialog;
            // setting_ feeds both the scale and the curve's colour, so an accepted change needs a
            // new drawing.
            if (dialog->exec() == QDialog::Accepted) Redraw();
            return;
        }
        case 5:
            PrintWave();
            return;
        case 6:
            *record_ = VoltageWaveRecord{};
            ClearDisplay();
            return;
        case 7:
            TFormPosition::Close(this);
            return;
        case 8: {
            auto* dialog = new TCWaveVc(points_, this);
            CWaveVc = dialog;
            dialog->exec();
            return;
        }
        default:
            return;
    }
}
