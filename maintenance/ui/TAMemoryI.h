// The value dialog of the memory control window (global AMemoryI): caption an address text,
// "Data(DEC):" or "Data(HEX):", the current value in the edit (HEX: four upper-case digits of
// the unsigned value, DEC: the signed value; upper-case input). OK stores the entry (HEX reads
// "0x" + the text) cut to 16 bits through the pointer; Escape cancels.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class TAMemoryI;
}
class QLineEdit;

class TAMemoryI : public QDialog {
    Q_OBJECT
public:
    // mode 0 DEC, 1 HEX.
    TAMemoryI(QWidget* owner, const QString& caption, int mode, int16_t* value);
    ~TAMemoryI() override;

    QLineEdit* Ans() const;
    void BitBtnClick();
    // Runs the dialog modally; true for OK. Tests set Hook (it gets the dialog, may type into
    // Ans, press OK and answer true) so that nothing blocks.
    bool Run();
    static std::function<bool(TAMemoryI&)> Hook;

private:
    std::unique_ptr<Ui::TAMemoryI> ui;
    int mode_;
    int16_t* value_;
};

extern TAMemoryI* AMemoryI;
