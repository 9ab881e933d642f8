// The CSV save window (form CCsvs, global CCsvs): the switches and names of the numerical,
// wave and sample CSV files (the data store's CSV settings, in force from Apply or OK on).
#pragma once

#include <QWidget>
#include <memory>

#include "shell/ui/FKeyRange.h"

namespace Ui {
class TCCsvs;
}

class TCCsvs : public QWidget {
    Q_OBJECT
public:
    // Grid rows: 0 and 1 the header, 2 and 3 the sample columns 1 and 2.
    static constexpr int DataRow = 2;
    enum Column { ColData = 1, ColTitle = 2, ColDecimal = 3, ColSecond = 4 };
    static const FKEYRANGE DecimalRange, SecondRange;

    explicit TCCsvs(QWidget* owner);
    ~TCCsvs() override;
    void FormSettings(int mode);
    // A left click on a data cell (grid row and column).
    void StringGridMouseUp(int row, int col);
    // 0 "ms", 1 "s".
    void ComboBoxClick(int index);
    void CheckBoxClick();
    // 1 "...", 2 Apply, 3 OK, 4 Cancel.
    void BitBtnClick(int tag);
    // The controls into the data store's CSV settings.
    void Apply();
    // The text a cell shows ("Torque", "Angle", "Time" or "?" in a Data cell).
    QString CellText(int row, int col) const;
    static QString KindText(int kind);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setKind(int row, int kind);
    int cellInteger(int row, int col) const;
    std::unique_ptr<Ui::TCCsvs> ui;
};

extern TCCsvs* CCsvs;
