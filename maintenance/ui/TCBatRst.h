// The "Battery reset" window (form CBatRst, global CBatRst; Tag 4040): writes the battery-reset
// code 1 to the reset register "C000017" of the chosen unit. No question, no history line; a
// unit that does not answer gives warning 6.
#pragma once

#include <memory>

#include "maintenance/ui/TSpindleAction.h"

namespace Ui {
class TCBatRst;
}
class TCBatRst : public TSpindleAction {
    Q_OBJECT
public:
    static constexpr int MenuTag = 4040;
    static constexpr int DefaultSpindleIndex = 1;

    explicit TCBatRst(QWidget* owner);
    ~TCBatRst() override;

    // The button (Tag 0).
    void BitBtnClick() override;

private:
    std::unique_ptr<Ui::TCBatRst> ui;
};

extern TCBatRst* CBatRst;
