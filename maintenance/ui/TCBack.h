// The "Backup" window (form CBack, global CBack; Maintenance > Backup, Tag 5030): takes a unit's
// whole parameter image into memory (Receive), saves it to a backup file and opens one again,
// restores it to one or several units (Transmit), checks a unit against it word by word
// (Check) and opens read-only views of the tool, a program and the remaining settings it
// holds. The views and the disagreement list it opens close with it.
//
// Transmit and Save act only on an image that came whole from a Receive (Save, Transmit) or an
// Open (Transmit). While Receive, Transmit or Check runs the buttons are disabled and a close
// waits for the end; the wait dialog's Cancel stays live.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/BackupImage.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCBack;
}
class QComboBox;
class QLabel;
class QPushButton;

class TCBack : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 5030;

    explicit TCBack(QWidget* owner);
    ~TCBack() override;

    // Buttons by Tag: 0 Check, 1 Open, 2 Save, 3 Transmit, 4 Receive, 5 Close, 6 Tool view,
    // 7 Program view, 8 Others view.
    void BitBtnClick(int tag);
    QPushButton* Button(int tag) const;
    // The transmit combo changed: "Select" opens the number selection on the transmit flags.
    void ComboBoxChange();
    // Runs the open dialog and reads the chosen file into the image; false when cancelled or
    // refused (the refusal shown here; the image stays as it was).
    bool ReadBackupFile();
    // Compares unit with the window's image (the error address file and the disagreement
    // lines are rewritten); true when no difference was counted.
    bool CheckBackup(const BackupImage& unit, const BackupImage& window,
                     std::vector<std::string>& lines);

    BackupImage& Image() { return *image_; }
    int32_t* TransmitFlags() { return flags_; }
    const std::vector<std::string>& DisagreementLines() const { return lines_; }
    QString FileOpenFolder;
    QComboBox* ReceiveCombo() const;
    QComboBox* TransmitCombo() const;
    QLabel* NamePanel() const;
    TFeatureFrame& Frame() { return frame_; }

private:
    void FormShow();
    void receive();
    void transmit();
    void check();
    void save();
    void open();
    void toolView();
    void programView();
    void othersView();
    // Disables every button during a long operation (on) and restores their states after.
    void busy(bool on);
    // The unit of Receive and Check (the number in RSNo), or 0 after warning 25.
    int receiveUnit() const;
    // Shows a view opened from this window as a child of the main window; it closes with this
    // window.
    void showOwned(QWidget* view);

    std::unique_ptr<Ui::TCBack> ui;
    TFeatureFrame frame_;
    std::unique_ptr<BackupImage> image_;
    int32_t flags_[32] = {};
    std::vector<std::string> lines_;
    std::vector<QPointer<QWidget>> owned_;
    std::vector<bool> enabledBefore_;
    bool running_ = false;
};

extern TCBack* CBack;
