// The connected spindle list (form CCSmo, global CCSmo; Monitor > Connected spindle): asks
// units 1 to 31 one after another for their tool type and software version and lists which
// answer, units of another controller edition in red. A second press of "Scan" stops the scan;
// closing the window is refused while it runs, and closing the program stops it first.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCCSmo;
}
class QTableWidget;
class QToolButton;

class TCCSmo : public QWidget {
    Q_OBJECT
public:
    explicit TCCSmo(QWidget* owner);
    ~TCCSmo() override;
    // "Scan" pressed: down starts a scan, a press during a scan stops it.
    void SpeedButtonClick();
    bool Scanning() const { return scanning_; }
    int Mark(int unit) const { return marks_[size_t((unit - 1) & 31)]; }
    // The unit being asked (0 when none).
    int Asking() const { return asking_; }
    QTableWidget* Grid() const;
    QToolButton* ScanButton() const;
    // Called after each unit of a scan (tests).
    std::function<void(int unit)> AfterUnit;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scan();
    void endScan();

    std::unique_ptr<Ui::TCCSmo> ui;
    TFeatureFrame frame_;
    std::array<int, 32> marks_{};
    bool scanning_ = false;
    bool stop_ = false;
    bool closeProgram_ = false;
    int asking_ = 0;
};

extern TCCSmo* CCSmo;
