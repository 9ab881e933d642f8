// The search window "Search setting" (form CNumeFs, global CNumeFs), opened by the numerical
// file viewer's Search button and owned by it: nine optional criteria whose condition the
// viewer lists. The unit and program lists offer "Select" for a free choice of numbers.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/SqliteDb.h"
#include "results/TNumeCondition.h"

namespace Ui {
class TCNumeFs;
}
class QComboBox;
class TCNumeF;

class TCNumeFs : public QWidget {
    Q_OBJECT
public:
    explicit TCNumeFs(TCNumeF* viewer);
    ~TCNumeFs() override;

    // Shows the window in the normal state (as a child of the main window when there is one).
    void ShowNormal();
    SqlStatement BuildCondition() const;
    // Search (0): the condition to the viewer; Close (1).
    void BitBtnClick(int tag);
    // "Select" of the unit or program list opens the number chooser on the selection flags.
    void ComboBoxClick(QComboBox* box);
    void FormSettings(int mode);

    // The criteria of a search or filter form's controls (the same names in both; the third
    // text edit is named stationEdit). A list without "Select" gives its number.
    static NumeCriteria ReadCriteria(const QWidget* form, const char* stationEdit,
                                     const int32_t* unitFlags, const int32_t* programFlags);
    // Fills the lists: units "01".."32", programs "01".."31" (after "Select" when asked), the
    // judge choices with their values.
    static void FillLists(QWidget* form, bool withSelect);

    int32_t UnitFlags[32] = {};
    int32_t ProgramFlags[31] = {};

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TCNumeFs> ui;
    QPointer<TCNumeF> viewer_;
    bool shownOnce_ = false;
};

extern TCNumeFs* CNumeFs;
