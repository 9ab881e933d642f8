// The number chooser "Number selection" (global ASele): toggle buttons for units 1 to 32 or
// programs 1 to 31 that edit the caller's array of selection flags. Frees itself on close.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class TASele;
}
class QToolButton;

class TASele : public QDialog {
    Q_OBJECT
public:
    // flags: the caller's array (one 32-bit flag per number, at least last - first + 1).
    TASele(int32_t* flags, QWidget* owner, bool allowAllUp, int last, int first);
    ~TASele() override;

    QToolButton* Button(int i) const;  // the button numbered i (1-based)
    void AcceptSelection();            // the OK button

private:
    std::unique_ptr<Ui::TASele> ui;
    int32_t* flags_;
};

extern TASele* ASele;
