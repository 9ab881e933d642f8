// The work layout editor "Work setting" (form CWorkS, global CWorkS), opened modally by the
// work monitor's Setting: a picture ("Bitmap", "Stretch"), up to 32 movable markers (added by
// "Spindle" into the lowest free slot, dragged with the left button, edited or deleted through
// the marker dialog on a right click), the display type, the work position names ("WP.Name"),
// "Clear", "Load" and "Save" of layout files; "OK" asks question 156 when the layout changed.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "maintenance/WorkLayout.h"

namespace Ui {
class TCWorkS;
}
class QCheckBox;
class QComboBox;
class QLabel;
class QMouseEvent;
class TSpdl;

class TCWorkS : public QDialog {
    Q_OBJECT
public:
    static constexpr int Markers = 32;

    // path: the work monitor's current layout file (empty when it has none).
    TCWorkS(QWidget* owner, const QString& path);
    ~TCWorkS() override;

    // 0 shows the layout in the editor; 1 builds the layout from the editor.
    void ExchangeLayout(WorkLayout& layout, int direction);
    // 1 WP.Name, 2 Bitmap, 3 Spindle, 4 Clear, 5 Load, 6 Save, 9 OK, 10 Cancel.
    void BitBtnClick(int tag);
    void ComboBoxChange();
    void CheckBoxClick();
    void ImageMouseDown(TSpdl* marker, QMouseEvent* e);
    void ImageMouseMove(TSpdl* marker, QMouseEvent* e);
    void ImageMouseUp(TSpdl* marker, QMouseEvent* e);

    QString CurrentFile() const;
    QString PicturePath() const { return picture_; }
    bool Modified() const { return modified_; }
    TSpdl* Marker(int i) const { return markers_[size_t(i)]; }
    QWidget* Panel() const;
    QLabel* Image() const;
    QLabel* NamePanel() const;
    QCheckBox* Stretch() const;
    QComboBox* DisplayType() const;

    // Runs a modal dialog of the editor (marker dialog, names dialog) and returns its result;
    // tests answer in its place.
    static std::function<int(QDialog*)> RunDialog;

protected:
    void showEvent(QShowEvent* e) override;

private:
    int runDialog(QDialog* d);
    bool save();
    void clearPicture();
    void placePicture();
    std::unique_ptr<Ui::TCWorkS> ui;
    std::array<TSpdl*, Markers> markers_{};
    QString picture_;
    QPoint grab_;
    bool modified_ = false;
    bool shown_ = false;
};

extern TCWorkS* CWorkS;
