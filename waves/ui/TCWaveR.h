// The "Receive" dialog of the wave monitor (form CWaveR, global CWaveR): lists the results
// held in one wave ring of a unit (the normal ring or the 15-entry NG/alarm ring), and shows
// the ticked ones in the monitor (at most 30, in ring order) or stores them in a result file.
// The ring reads run through the link's wait dialog; meanwhile the buttons do nothing.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "link/ZEVWAVE.h"

namespace Ui {
class TCWaveR;
}
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class TCWaveR : public QDialog {
    Q_OBJECT
public:
    static constexpr int Places = 30;

    // buffer: the monitor's 30 records, filled by Show.
    TCWaveR(int unit, QWidget* owner, ZEVWAVE* buffer);
    ~TCWaveR() override;

    void BitBtnClick(int tag);
    void FillList();
    // The whole records of the ticked rows among the first rows rows (n when -1), in ring
    // order, into out (n records, zeroed first); how many, or -1 when the unit could not be
    // read.
    int FetchChecked(ZEVWAVE* out, int n, int rows = -1);
    void ListViewColumnClick(int column);

    int Unit() const { return unit_; }
    int Capacity() const { return capacity_; }
    bool Reading() const { return reading_; }
    const ZEVNUME& ListRecord(int ringIndex) const { return list_[size_t(ringIndex)]; }
    QTreeWidget* List() const;
    QPushButton* Button(int tag) const;
    QComboBox* Type() const;
    QLabel* UnitPanel() const;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCWaveR> ui;
    int unit_;
    ZEVWAVE* buffer_;
    std::vector<ZEVNUME> list_;  // the numerical part of each listed ring entry
    int capacity_ = 0;
    int listedRing_ = 0;
    bool reading_ = false;
    bool shownOnce_ = false;
};

extern TCWaveR* CWaveR;
