/*
 * Gives calibration windows their common helpers: reading typed numbers, scaling them to clamped
 * 32-bit integers, wiring buttons, choosing files and taking values out of a backup image. The
 * functions keep no state of their own beyond the image hook. They use the globals Msge and
 * WinComms, and while one of these is null the warning or link change concerned is silently
 * dropped.
 */
#include "tools/ui/CalibrationKit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "link/BackupImage.h"
#include "link/TWinComms.h"
#include "platform/Home.h"
#include "shell/ui/NumberInput.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TMsge.h"

namespace calkit {

std::function<const BackupImage*()> CurrentBackupImage;

const BackupImage* ViewedImage(const BackupImage* image) {
    if (!image && CurrentBackupImage) image = CurrentBackupImage();
    return image;
}

double Number(const QString& text, bool* ok) {
    double v = 0;
    const bool good = numberinput::ReadValue(text, v, numberinput::HexForms::Prefixed);
    if (ok) *ok = good;
    return good ? v : 0;
}

double PlainNumber(const QString& text) {
    return numberinput::Double(text, 0);
}

int32_t Integer(const QString& text) {
    const double v = Number(text);
    // The limits are tested before the cast, since converting a double outside the int32_t range
    // is undefined.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

namespace {
int32_t Clamp32(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(std::trunc(v));
}
}  // namespace

int32_t ScaledAfter(double value, int factor) {
    const double p = value * factor;
    return Clamp32(p < 0 ? p - 0.0001 : p + 0.0001);
}

int32_t ScaledBefore(double value, int factor) {
    // A nudge before the multiplication grows with the factor: 0.28995 x 100 becomes 29.005 and
    // gives 29, where ScaledAfter gets 28.9951 and gives 28.
    return Clamp32((value < 0 ? value - 0.0001 : value + 0.0001) * factor);
}

void ConnectTagged(QWidget* window, const std::function<void(int)>& speed,
                   const std::function<void(int)>& bit) {
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        const QVariant tag = b->property("Tag");
        if (!tag.isValid()) continue;
        const int t = tag.toInt();
        const bool isSpeed = b->property("vclClass").toString() == "TSpeedButton";
        // Captures by value, as the callbacks passed in may be gone when a click comes. With
        // window as the context object, Qt drops the connection when the window is destroyed.
        QObject::connect(b, &QPushButton::clicked, window, [=] { isSpeed ? speed(t) : bit(t); });
    }
}

// Checks one button and does not uncheck the other, which comes up by itself only if Qt treats the
// two as exclusive.
void SetPair(QPushButton* on, QPushButton* off, bool down) {
    (down ? on : off)->setChecked(true);
}

QString ChooseFile(QWidget* owner, bool save, const char* description, const char* ext) {
    const QString folder = QString::fromStdString(home::file("Tool").string());
    const QString filter = QString("%1 (*.%2)|*.%2").arg(description, ext);
    return save ? TFileDialog::Save(owner, "", folder, filter, ext)
                : TFileDialog::Open(owner, "", folder, filter, ext);
}

bool OpenOrSave(QWidget* owner, bool save, const char* description, const char* ext,
                const std::function<bool(const std::string&)>& read,
                const std::function<bool(const std::string&)>& write) {
    const QString path = ChooseFile(owner, save, description, ext);
    // A cancelled dialog returns false without a warning, unlike a failed read or write.
    if (path.isEmpty()) return false;
    const bool ok = save ? write(path.toStdString()) : read(path.toStdString());
    if (!ok) Warn(9);
    return ok;
}

// On entry Title holds a widget's object name, on return that widget's caption, so a second call
// would search for the caption. With no label or group box of that name, the name stays as the
// title.
void TitleFromCaption(QWidget* window, FKEYRANGE& range) {
    QWidget* w = window->findChild<QWidget*>(QString::fromLatin1(range.Title));
    QString title = range.Title;
    if (auto* l = qobject_cast<QLabel*>(w)) title = l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) title = g->title();
    const QByteArray b = title.toLatin1();
    std::memset(range.Title, 0, sizeof range.Title);
    std::memcpy(range.Title, b.constData(), std::min(sizeof range.Title - 1, size_t(b.size())));
}

double OverrideFactor(const QPushButton* on, const QLineEdit* ove) {
    if (!on->isChecked()) return 1;
    bool ok = false;
    const double o = Number(ove->text(), &ok);
    // 105 gives 1.05; a text that is no number counts as no override.
    return ok ? o * 0.01 : 1;
}

void Warn(int number) {
    if (Msge) Msge->ShowWarning(number);
}

bool HaveSpindle(int unit) {
    if (unit >= 1 && unit <= TWinComms::kUnits) return true;
    Warn(25);
    return false;
}

void ToolLink(int unit, bool enter) {
    if (!WinComms || unit < 1 || unit > TWinComms::kUnits) return;
    WinComms->SetToolLinkMode(unit, enter ? 2 : 0);
    WinComms->SetToolLinkFlag(unit, enter ? 1 : 0);
}

// The word numbers have a gap: below SecondArea they index directly, from SecondArea +
// SecondAreaOffset up they are shifted down by the offset, and those between or outside the image
// give 0.
int16_t ImageWord(const BackupImage& image, int rWord) {
    int w = -1;
    if (rWord >= 0 && rWord < BackupImage::SecondArea)
        w = rWord;
    else if (rWord >= BackupImage::SecondArea + BackupImage::SecondAreaOffset)
        w = rWord - BackupImage::SecondAreaOffset;
    return w >= 0 && w < BackupImage::Words ? image.words[w] : int16_t(0);
}

// Joins two words, the high one first; the uint16_t casts stop a negative word from spreading its
// sign bits. Words 1 and 34464 make 100000, so the torque is 1000.
float ImageTorque(const BackupImage& image, int rWord) {
    const uint32_t v =
        (uint32_t(uint16_t(ImageWord(image, rWord))) << 16) | uint16_t(ImageWord(image, rWord + 1));
    return float(int32_t(v) / 100.0);
}

}  // namespace calkit
