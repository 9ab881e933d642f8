// "Simple execute" (global CDebu3): starts a tightening program by number on one unit (four run
// buttons, each with its own program-number field), stops it, resets its errors. No question,
// no message box, no operation history; with no unit chosen nothing is sent.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCDebu3;
}
class QPushButton;

class TCDebu3 : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 8030;
    explicit TCDebu3(QWidget* owner);
    ~TCDebu3() override;

    int Unit() const;
    // Tag 0 run (sender: the run button), 1 stop, 2 error reset, 3 close.
    void BitBtnClick(int tag, QPushButton* sender = nullptr);

private:
    std::unique_ptr<Ui::TCDebu3> ui;
    TFeatureFrame frame_;
};

extern TCDebu3* CDebu3;
