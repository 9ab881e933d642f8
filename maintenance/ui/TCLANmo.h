// The LAN monitor (form CLANmo, global CLANmo; Debug menu): starts and stops a unit's recording
// of its network traffic, fetches the new bytes once a second and puts them as hexadecimal lines
// on top of the display, raw or cut into controller frames ("Plastic"). The display keeps at most
// 5000 lines and 4 MB of text, dropping the oldest (bottom) lines.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "maintenance/TLanMonitor.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCLANmo;
}
class QLabel;
class QPlainTextEdit;

class TCLANmo : public QWidget {
    Q_OBJECT
public:
    explicit TCLANmo(QWidget* owner);
    ~TCLANmo() override;
    // "Monitor" (1) or "Start" (2) pressed down or released.
    void SpeedButtonClick(int button);
    void TimerTimer();
    // "Receive" (0) fetches once without moving the read position, "Clear" (1), "Close" (2).
    void BitBtnClick(int tag);

    QPlainTextEdit* Edit() const;
    QTimer& Timer() { return timer_; }
    QString CountText() const;
    const TLanMonitor& Display() const { return display_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // One fetch (mode 1 moves the read position, 6 leaves it); the byte count shown.
    void fetch(int mode);
    // Puts the lines of one fetch on top, each above the one before it.
    void putOnTop(const std::vector<std::string>& lines);

    std::unique_ptr<Ui::TCLANmo> ui;
    TFeatureFrame frame_;
    QTimer timer_;
    TLanMonitor display_;
    std::vector<char> buffer_;
    QLabel* count_ = nullptr;
    bool started_ = false;
};

extern TCLANmo* CLANmo;
