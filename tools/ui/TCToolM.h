// The motor parameter view (form CToolM, global CToolM): every named field of the tool
// window's record, read-only, in four two-column grids on four tabs. Filled once, when first
// shown.
#pragma once

#include <QWidget>
#include <memory>

#include "link/ToolRecord.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCToolM;
}
class QTableWidget;

class TCToolM : public QWidget {
    Q_OBJECT
public:
    TCToolM(const ToolRecord* record, QWidget* owner);
    ~TCToolM() override;
    void ShowValues();
    QTableWidget* Grid(int n) const;  // 1 to 4

private:
    std::unique_ptr<Ui::TCToolM> ui;
    TFeatureFrame frame_;
    const ToolRecord* record_;
    bool filled_ = false;
};

extern TCToolM* CToolM;
