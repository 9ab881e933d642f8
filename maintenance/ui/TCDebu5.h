// "LED test" (global CDebu5): a click on any LED choice writes the LED word of all four
// choices to the chosen unit; closing writes 0 (all LEDs off). Results are not shown; with no
// unit chosen nothing is sent.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCDebu5;
}

class TCDebu5 : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 8060;
    explicit TCDebu5(QWidget* owner);
    ~TCDebu5() override;

    int Unit() const;
    // The LED word of the four choices.
    int LedWord() const;
    void RadioGroupClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TCDebu5> ui;
    TFeatureFrame frame_;
};

extern TCDebu5* CDebu5;
