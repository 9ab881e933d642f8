// The "Program clear" window (form CProgClear, global CProgClear; Tag 8100): after question 1,
// erases all 31 tightening programs of the chosen unit (the present flags first, then the
// program blocks). Information 8 when every write succeeded, else warning 6.
#pragma once

#include <memory>

#include "maintenance/ui/TSpindleAction.h"

namespace Ui {
class TCProgClear;
}
class TCProgClear : public TSpindleAction {
    Q_OBJECT
public:
    static constexpr int MenuTag = 8100;
    static constexpr int DefaultSpindleIndex = 0;

    explicit TCProgClear(QWidget* owner);
    ~TCProgClear() override;

    // The button (Tag 0).
    void BitBtnClick() override;

private:
    std::unique_ptr<Ui::TCProgClear> ui;
};

extern TCProgClear* CProgClear;
