// The "Trace" window (form CTrac, global CTrac, Program > Trace): the step trace of a unit's
// last tightening, one grid row per step (the rows are made by TTraceRows).
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class TCTrac;
}
class TFeatureFrame;

class TCTrac : public QWidget {
    Q_OBJECT
public:
    explicit TCTrac(QWidget* owner);
    ~TCTrac() override;

    static constexpr int MenuTag = 3040;

    // 0 Receive, 2 Close.
    void BitBtnClick(int tag);
    // Fills the grid from 32 entries as the link's ReadTrace leaves them.
    void ShowTrace(const short block[128]);
    QString Cell(int row, int col) const;
    Ui::TCTrac* Form() const { return ui.get(); }

protected:
    bool event(QEvent* e) override;

private:
    void setCell(int row, int col, const QString& text, bool fixed = false);

    std::unique_ptr<Ui::TCTrac> ui;
    TFeatureFrame* frame_;
};

extern TCTrac* CTrac;
