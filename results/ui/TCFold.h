// The folder window (form CFold, global CFold): the data folder, the low-disk stop of
// collection and the day-change hour of the result files, edited in the data store's live
// record on OK.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/FFOLDER.h"
#include "shell/ui/FKeyRange.h"

namespace Ui {
class TCFold;
}

class TCFold : public QWidget {
    Q_OBJECT
public:
    // The number pad ranges of the size (Tag 0) and hour (Tag 1) edits.
    static const FKEYRANGE KeyRange[2];

    TCFold(QWidget* owner, FFOLDER* record);
    ~TCFold() override;

    void FormSettings(int mode);
    // The number pad on the edit of the Tag.
    void EditClick(int tag);
    // 0 "...", 2 OK, 3 Cancel.
    void BitBtnClick(int tag);
    // OK: false (warning 29, window stays open) when the folder cannot be made.
    bool Apply();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::TCFold> ui;
    FFOLDER* record_;
};

extern TCFold* CFold;
