// The user level window (form CPass, global CPass): changes the current level ("All
// operations" needs the registered password), registers a new password and chooses the level
// at start. The password is checked against its salted hash (TPasswordHash) and never shown,
// kept or logged.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TCPass;
}
class QGroupBox;

class TCPass : public QWidget {
    Q_OBJECT
public:
    explicit TCPass(QWidget* owner);
    ~TCPass() override;
    void FormSettings(int mode);
    // The User tab's OK.
    void ApplyLevel();
    // 1 User OK, 2 Password OK, 3 Starting OK, 4 Close.
    void BitBtnClick(int tag);
    void RadioGroupClick();
    // The selected item of a radio group (-1 none) and the items it shows.
    static int ItemIndex(const QGroupBox* group);
    static void SetItemIndex(QGroupBox* group, int index);
    static int VisibleItems(const QGroupBox* group);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setTabShown(QWidget* page, bool shown);
    std::unique_ptr<Ui::TCPass> ui;
};

extern TCPass* CPass;
