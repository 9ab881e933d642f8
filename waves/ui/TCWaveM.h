// The manual scale dialog (form CWaveM, global CWaveM): the fixed axis ranges of one wave chart,
// edited in the caller's ChartScale entry on OK.
#pragma once

#include <QDialog>
#include <memory>

#include "waves/WaveSettings.h"

namespace Ui {
class TCWaveM;
}
class QLineEdit;

class TCWaveM : public QDialog {
    Q_OBJECT
public:
    TCWaveM(QWidget* owner, ChartScale* entry);
    ~TCWaveM() override;

    // The edit of a Tag: 0 YMax, 1 YMin, 2 XMin, 3 XMax.
    QLineEdit* Edit(int tag) const;
    // The number pad on an edit; its text when the pad returns one.
    void EditClick(QLineEdit* edit);
    // OK: stores the shown values and ends with OK.
    void BitBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::unique_ptr<Ui::TCWaveM> ui;
    ChartScale* entry_;
};

extern TCWaveM* CWaveM;
