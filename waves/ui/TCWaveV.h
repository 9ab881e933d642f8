// The voltage wave window (form CWaveV, global CWaveV, Debug > Voltage wave): makes a unit
// record a voltage wave (Start, shown only with Forms.zin [CWaveV] Debug), receives it, draws it
// on a black 602 x 320 image with a dotted grid, scale labels and the crosshair of the capacitor
// discharge's 37% point, opens and saves it as a zvd file (folder VoltageWave), prints it, and
// opens the settings and capacitance dialogs. One drawing routine serves screen and printer.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "link/VoltageWaveRecord.h"
#include "waves/CapacitorPoints.h"
#include "waves/VoltageWaveScale.h"
#include "waves/VoltageWaveSetting.h"

namespace Ui {
class TCWaveV;
}
class QColor;
class QComboBox;
class QLabel;
class QPainter;
class QRect;

class TCWaveV : public QWidget {
    Q_OBJECT
public:
    explicit TCWaveV(QWidget* owner);
    ~TCWaveV() override;

    // 0 loads the Forms.zin section (position, unit, scale, Debug), 1 saves it.
    void FormSettings(int mode);
    // 0 reads VWaveSetting.zdt (defaults when missing or short), 1 writes it (failure ignored).
    void VoltageSettingFile(int mode);
    // Tag 1 (the scale box) redraws; Tag 0 (the unit box) does nothing.
    void ComboBoxChange(int tag);
    void Redraw() { ComboBoxChange(1); }
    // 0 Open, 1 Save, 2 Start, 3 Receive, 4 Setting, 5 Print, 6 Clear, 7 Close, 8 Capacitor.
    void BitBtnClick(int tag);

    void ClearDisplay();
    void DrawGrid(QPainter& canvas, const QColor& colour, const QRect& rect);
    void DrawWave(QPainter& canvas, const VoltageWaveScale& scale, const QRect& rect);
    // The printout: title, printing date, the chart in its frame with the tick texts, the
    // unit and the recording date. Nothing when the scale is not usable.
    void PrintWave();
    // The chart of the printout inside frame: frame and grid in black, tick texts beside it,
    // the wave and the crosshair. px scales 600-dpi printer pixels to the canvas.
    void DrawPrintChart(QPainter& canvas, const VoltageWaveScale& scale, const QRect& frame,
                        double px);

    // Open and Save of a chosen file (the buttons ask for it first). Open takes the file only
    // when it holds a sound record; false leaves record and drawing as they were.
    bool OpenFile(const QString& path);
    bool SaveFile(const QString& path);

    // The unit of the spindle box, 0 when none is chosen.
    int Unit() const { return UnitOf(*SpindleBox()); }
    // The unit a spindle box ("01".."32") shows, 0 when none is chosen.
    static int UnitOf(const QComboBox& box);
    // Places a dialog in the middle of the main window (its owner's top-level window).
    static void CentreOnMainWindow(QWidget* dialog);
    bool Polling() const { return polling_; }
    const VoltageWaveRecord& Record() const { return *record_; }
    VoltageWaveSetting& Setting() { return setting_; }
    const CapacitorPoints& Points() const { return points_; }
    const QImage& Image() const { return image_; }
    bool ScaleUsable() const { return scaleUsable_; }
    // Tick label texts: voltage k = 0..4 bottom to top, time k = 0..4 left to right.
    QString VoltTick(int k) const;
    QString TimeTick(int k) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void startRecording(int unit);
    void receive(int unit);
    void showImage();
    QComboBox* SpindleBox() const;
    QLabel* tick(bool volt, int k) const;

    std::unique_ptr<Ui::TCWaveV> ui;
    std::unique_ptr<VoltageWaveRecord> record_;
    VoltageWaveSetting setting_;
    CapacitorPoints points_;
    VoltageWaveScale scale_;
    bool scaleUsable_ = false;
    QImage image_;
    bool shown_ = false;
    bool polling_ = false;
};

extern TCWaveV* CWaveV;
