// "Anybus static settings" (global CAnybusMonitorSetting): assigns controller items to the data
// words of a unit's fieldbus module for the static extension modes, 8 banks of 16 words per
// direction, each an item code or 254 (empty). Items come from the item list files through
// TAnybusStaticItems, whose code table is the window's working copy. Add and Delete edit it;
// Open and Save use Anybus item files (*.zai in "AnybusItems"); Transmit (question 2, no
// history line) and Receive go through the link (software 10244 or later, else warning 162);
// Print prints both directions, bank pairs side by side.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "maintenance/TAnybusStaticItems.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCAnybusMonitorSetting;
}
class QComboBox;
class QTableWidget;

class TCAnybusMonitorSetting : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 6080;
    static constexpr int kVersionMessage = 162;

    explicit TCAnybusMonitorSetting(QWidget* owner);
    ~TCAnybusMonitorSetting() override;

    int Unit() const;
    TAnybusStaticItems& Items() { return items_; }
    // By Tag: 1 Add, 2 Delete (on the page shown), 11 Open, 12 Save, 13 Transmit, 14 Receive,
    // 15 Print, 16 nothing, 17 Close.
    void BitBtnClick(int tag);
    // Device type or extension changed: lays the set lists out again.
    void LayOut();
    // Fills the item list of direction d from the chosen group, program and step.
    void FillItemList(int d);
    QTableWidget* SetList(int d) const;
    QTableWidget* ItemList(int d) const;
    QComboBox* GroupBox(int d) const;
    QComboBox* ProgramBox(int d) const;
    QComboBox* StepBox(int d) const;
    // The direction of the page shown.
    int Direction() const;
    void ShowPage(int d);
    // The code behind item list row (from 0), 254 when none.
    int ItemCode(int d, int row) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void refreshSetList(int d);
    void print();

    std::unique_ptr<Ui::TCAnybusMonitorSetting> ui;
    TFeatureFrame frame_;
    TAnybusStaticItems items_;
    std::vector<TAnybusStaticItems::Group> groups_[2];
    bool started_ = false;
};

extern TCAnybusMonitorSetting* CAnybusMonitorSetting;
