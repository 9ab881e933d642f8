// The frame the proofreading windows of the two tool families share (TCToolC, TCToolI): a
// modal dialog over the spindle chosen in its SNo combo, a TFeatureFrame under the form's
// name whose number pads take their titles from the window's captions, the tagged buttons
// wired to SpeedButtonClick and BitBtnClick, and the menu Tag; Tag 1000 opens it as a backup
// view of a backup image's tool words. The first showing runs FormShow and, once the event
// loop runs, FormIdle; closing, however it happens, runs Shutdown.
#pragma once

#include <QDialog>
#include <vector>

#include "shell/ui/TFeatureFrame.h"

class QComboBox;
class QLineEdit;
struct BackupImage;

class CalibrationWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int BackupTag = 1000;

    virtual void SpeedButtonClick(int tag) = 0;
    virtual void BitBtnClick(int tag) = 0;
    // The spindle chosen in SNo (0 for none).
    int Spindle() const;
    TFeatureFrame& Frame() { return frame_; }

protected:
    // form: the form's name (its section of Forms.zin); image: the backup image a backup view
    // shows (null: the backup window's).
    CalibrationWindow(QWidget* owner, const char* form, int tag, const BackupImage* image);

    // After setupUi: the Tag property, SNo filled and set to spindle (none unless 1..32), the
    // texts translated, the backup view's title, the ranges and number edits of the pads, the
    // buttons shown only at the "All operations" level and the tagged buttons.
    void SetUp(QComboBox* spindles, int spindle, const FKEYRANGE* ranges, int rangeCount,
               const std::vector<QLineEdit*>& numberEdits, std::vector<QWidget*> restricted);

    int Tag() const { return tag_; }
    bool BackupView() const { return tag_ == BackupTag; }
    // The backup image a backup view shows: the one given, else the backup window's; null
    // when there is none.
    const BackupImage* ViewedImage() const;
    bool Shown() const { return shown_; }

    // At the first showing, before the window's first idle moment.
    virtual void FormShow() {}
    // At the first idle moment after the first showing.
    virtual void FormIdle() = 0;
    // At every close and end of the dialog; the window keeps it to once.
    virtual void Shutdown() = 0;

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

    TFeatureFrame frame_;

private:
    QComboBox* spindles_ = nullptr;
    const BackupImage* image_;
    const int tag_;
    bool shown_ = false;
};
