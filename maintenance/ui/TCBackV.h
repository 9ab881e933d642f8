// The "Others view" (form CBackV, global CBackV) of a backup image: read-only pages of the
// serial ports, the fieldbus settings, the "Others" settings and the static fieldbus item
// codes with their names, and a printout of them. Works on its own copy of the image, taken
// when it is made; opened by the backup window and closed with it.
#pragma once

#include <QWidget>
#include <memory>

#include "link/BackupImage.h"
#include "maintenance/TAnybusStaticItems.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCBackV;
}
class QTabBar;
class QTableWidget;

class TCBackV : public QWidget {
    Q_OBJECT
public:
    TCBackV(const BackupImage& image, QWidget* owner);
    ~TCBackV() override;

    // Buttons by Tag: 0 Print, 1 Close.
    void BitBtnClick(int tag);
    // Refills the item grid for the chosen tab (0 Input, 1 Output).
    void TabControlChange();
    // Prints the pages (nothing when the print dialog is cancelled).
    void Print();

    QTableWidget* Grid() const;
    QTabBar* GridTabs() const;
    const BackupImage& Image() const { return *image_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    // The radio group's button of index checked (none when the index has no button).
    void setRadio(QWidget* group, int index);
    QString radioText(QWidget* group) const;
    QString caption(const char* name) const;

    std::unique_ptr<Ui::TCBackV> ui;
    TFeatureFrame frame_;
    std::unique_ptr<BackupImage> image_;
    std::unique_ptr<TAnybusStaticItems> items_;
    bool shown_ = false;
};

extern TCBackV* CBackV;
