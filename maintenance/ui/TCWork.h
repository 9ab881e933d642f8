// The work monitor (form CWork, global CWork, Monitor > Work): a picture of the workpiece with
// up to 32 markers, each coloured by the latest result that belongs to it. Every collected
// result is offered to it (ShowResult, registered as a result view); with "DisplayRefreshing"
// a new workpiece serial number first returns every marker to "no result". Open loads a layout
// file, Setting edits it in the layout editor, and a marker's popup menu shows its last result
// as numbers ("Numerical") or as a wave from the result database ("Wave").
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "link/ZEVNUME.h"
#include "maintenance/WorkLayout.h"
#include "shell/WorkMarker.h"

namespace Ui {
class TCWork;
}
class QCheckBox;
class QLabel;
class QMenu;
class TFeatureFrame;
class TSpdl;
class TCWorkS;

class TCWork : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 2100;
    static constexpr int Markers = 32;

    explicit TCWork(QWidget* owner);
    ~TCWork() override;

    // Offers one new result to the markers.
    void ShowResult(const ZEVNUME& result);
    // Shows a layout: picture, stretch and the used marker slots, every marker in state 0.
    void ApplyLayout(const WorkLayout& layout);
    // The one reader of layout files: the first 1544 bytes of the file. On success a given
    // name panel shows the file name without folder and extension and keeps the full path.
    static bool LoadLayoutFile(const QString& path, WorkLayout& layout, QLabel* namePanel);
    // The full path a name panel keeps.
    static QString PanelPath(const QLabel* namePanel);
    // 0 loads LastOpenFileName and DisplayRefreshing, 1 saves them.
    void FormSettings(int direction);
    // 1 Open, 2 Setting, 3 Close.
    void BitBtnClick(int tag);
    // The popup menu: 0 its opening on marker, 1 "Numerical", 2 "Wave".
    void MenuItemClick(int tag, TSpdl* marker = nullptr);

    TSpdl* Marker(int i) const { return markers_[size_t(i)]; }
    QString CurrentFile() const;
    QCheckBox* Refreshing() const;
    QLabel* Image() const;
    QLabel* NamePanel() const;
    QWidget* Panel() const;
    QMenu* PopupMenu() const { return popup_; }
    const WorkpieceSerial& Serial() const { return serial_; }

    // Shows the layout editor modally and returns its result (tests answer in its place).
    static std::function<int(TCWorkS*)> RunEditor;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TCWork> ui;
    TFeatureFrame* frame_;
    std::array<TSpdl*, Markers> markers_{};
    QMenu* popup_ = nullptr;
    TSpdl* popupMarker_ = nullptr;
    WorkpieceSerial serial_;
    bool shown_ = false;
};

extern TCWork* CWork;
