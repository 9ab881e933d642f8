// Pieces the tool calibration windows share: numbers from texts, the scaled integers they
// store, their two kinds of tagged buttons, the ON/OFF pairs, their files, the spindle check,
// the tool-link mode of a unit and words of a backup image.
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "shell/ui/FKeyRange.h"

class QLineEdit;
class QPushButton;
class QWidget;
struct BackupImage;

namespace calkit {

// The text as a number (blanks, a sign; a "$", "x" or "0x" prefix makes a whole hexadecimal
// number); ok (when given) says whether it was one. Not a number, or not finite: 0.
double Number(const QString& text, bool* ok = nullptr);
// The trimmed text as a decimal number; 0 when it is none (no prefixes, unlike Number).
double PlainNumber(const QString& text);
// The text as a whole number; 0 when it is none (a fraction is cut toward zero).
int32_t Integer(const QString& text);
// trunc(value x factor + 0.0001), with - 0.0001 for a negative product, kept in 32 bits.
int32_t ScaledAfter(double value, int factor);
// trunc((value +/- 0.0001) x factor), the nudge away from zero.
int32_t ScaledBefore(double value, int factor);

// Push buttons with a "Tag" property: those whose vclClass is TSpeedButton call speed(tag),
// the others bit(tag).
void ConnectTagged(QWidget* window, const std::function<void(int)>& speed,
                   const std::function<void(int)>& bit);
// Sets an ON/OFF pair.
void SetPair(QPushButton* on, QPushButton* off, bool down);

// The file dialog of a calibration file: folder "Tool" in the home folder, the filter
// "<description> (*.ext)|*.ext"; the chosen path or "" for Cancel.
QString ChooseFile(QWidget* owner, bool save, const char* description, const char* ext);
// Open or Save of a calibration file: the file dialog of ChooseFile, then read(path) or
// write(path), warning 9 when that fails. True when the file was read or written; false also
// for Cancel (nothing read or written).
bool OpenOrSave(QWidget* owner, bool save, const char* description, const char* ext,
                const std::function<bool(const std::string&)>& read,
                const std::function<bool(const std::string&)>& write);
// The same for a file of one record: Save first takes the window's values into record (take),
// Open reads the file into it.
template <class Record, class Take>
bool OpenOrSave(QWidget* owner, bool save, const char* description, const char* ext, Record& record,
                Take take, bool (*read)(const std::filesystem::path&, Record&),
                bool (*write)(const std::filesystem::path&, const Record&)) {
    return OpenOrSave(
        owner, save, description, ext, [&](const std::string& path) { return read(path, record); },
        [&](const std::string& path) {
            take(record);
            return write(path, record);
        });
}
// A number pad entry whose title names a label or group box of the window: its caption.
void TitleFromCaption(QWidget* window, FKEYRANGE& range);
// The monitor's override factor: Ove x 0.01 while Override ON is down (1 when Ove holds no
// number), else 1.
double OverrideFactor(const QPushButton* on, const QLineEdit* ove);

// The warning of that number (when there is a message window).
void Warn(int number);
// False, after warning 25, when unit is not a spindle 1..32.
bool HaveSpindle(int unit);
// Puts the unit into the tool-link mode (mode 2, then flag 1) or takes it out (mode 0, then
// flag 0). Failures are not reported.
void ToolLink(int unit, bool enter);

// The image's word of a controller "R" word; 0 for a word the image does not hold.
int16_t ImageWord(const BackupImage& image, int rWord);
// The 32-bit value x 100 at two image words (high word first), as a float.
float ImageTorque(const BackupImage& image, int rWord);

// The backup image the calibration windows of a backup view read (the backup window's image;
// null when none is open). Installed by the backup windows.
extern std::function<const BackupImage*()> CurrentBackupImage;
// The image a backup view shows: image when given, else CurrentBackupImage's.
const BackupImage* ViewedImage(const BackupImage* image);

}  // namespace calkit
