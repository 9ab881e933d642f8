// The torque-adjust table editor (form CToolIEdit, global CToolIEdit, modal): up to 20 rows
// pairing the torque the controller measures (ZEV) with the torque it should read (Def); Send
// builds the correction curve from the rows in use and writes rows and curve to the unit;
// "zte" files and the curve export "hosei_ad.csv". Tag 1000 shows a backup image's table.
#pragma once

#include <QDialog>
#include <memory>

#include "link/TorqueAdjustTable.h"

namespace Ui {
class TCToolIEdit;
}
struct BackupImage;

class TCToolIEdit : public QDialog {
    Q_OBJECT
public:
    static constexpr int BackupTag = 1000;
    TCToolIEdit(int spindle, QWidget* owner, int tag, const BackupImage* image = nullptr);
    ~TCToolIEdit() override;

    void ExchangeValues(TorqueAdjustTable& table, int dir);
    // Takes the table from the window, builds the curve and shows the sorted rows; false
    // (warning 240) when the maximum torque is not above 0.
    bool BuildCurve();
    // Shows the values the send would not carry as they are (message 242); true when any.
    bool RefuseUnfit() const;
    int CountUsedRows();
    void BitBtnClick(int tag);
    // Enter on a data cell (row 0..19, column 1..3): toggles the use flag or opens the pad.
    void CellEnter(int row, int column);
    // The pad range of a Def torque cell.
    void DefRange(int row, double& min, double& max);
    TorqueAdjustTable& Table() { return *table_; }
    int Spindle() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FileOpenSave(bool save);

    std::unique_ptr<Ui::TCToolIEdit> ui;
    std::unique_ptr<TorqueAdjustTable> table_;
    const BackupImage* image_;
    int tag_;
    bool shown_ = false;
    bool csvVisible_ = false;
    int inputRange_ = 10;
};

extern TCToolIEdit* CToolIEdit;
