// "Number of selections" (global CNumeRs): the spindle and the number of results that the
// numerical monitor's Receive button reads from a unit into the numerical file viewer.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCNumeRs;
}

class TCNumeRs : public QDialog {
    Q_OBJECT
public:
    // unit and count receive the answer on OK.
    TCNumeRs(QWidget* owner, int* unit, int* count);
    ~TCNumeRs() override;

    // 0 loads the spindle choice and the count from Forms.zin, 1 saves them.
    void FormSettings(int mode);
    // The count field: the number pad; a non-empty answer replaces the count.
    void EditClick();
    // OK: the chosen spindle and the count into the caller's places.
    void BitBtnClick();
    // The largest count the number pad takes: the numerical ring size of layout-0 units.
    static int MaxCount();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::TCNumeRs> ui;
    int* unit_;
    int* count_;
};

extern TCNumeRs* CNumeRs;
