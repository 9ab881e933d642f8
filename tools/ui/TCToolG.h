// The gain setting dialog (form CToolG, global CToolG): the speed PI gains and the d/q
// current PI gains of the tool window's record; OK writes them (the q gains take the d ones).
#pragma once

#include <QWidget>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCToolG;
}

class TCToolG : public QWidget {
    Q_OBJECT
public:
    // gains: the record's gain block (kp_id_Q16 first).
    TCToolG(float* gains, QWidget* owner);
    ~TCToolG() override;
    // 0 shows the gains, 1 applies the edits.
    void ExchangeValues(float* gains, int dir);
    void BitBtnClick(int tag);

private:
    std::unique_ptr<Ui::TCToolG> ui;
    TFeatureFrame frame_;
    float* gains_;
};

extern TCToolG* CToolG;
