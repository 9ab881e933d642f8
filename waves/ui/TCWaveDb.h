// The wave channel select dialog (form CWaveDb, global CWaveDb): shows which items a unit
// records as its Exp1 and Exp2 wave channels and transmits a new choice ("R047145").
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCWaveDb;
}
class QComboBox;

class TCWaveDb : public QDialog {
    Q_OBJECT
public:
    explicit TCWaveDb(QWidget* owner);
    ~TCWaveDb() override;

    // Reads the chosen unit's channel word into Cu1 and Cu2 (none chosen on failure).
    void ComboBoxClick();
    // Transmit: refused while Cu1 or Cu2 has no choice; message 8 or 6 and a history line.
    void BitBtnClick();
    void FormSettings(int mode);

    QComboBox* Unit() const;
    QComboBox* Exp1() const;
    QComboBox* Exp2() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    std::unique_ptr<Ui::TCWaveDb> ui;
    bool loading_ = false;
};

extern TCWaveDb* CWaveDb;
