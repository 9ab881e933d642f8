// The maintenance information window ("Maintenance information", global CMainI): a unit's
// versions, serial number, production, correction and battery dates, running hours, operation
// count, backup time and date format (page "General information"), and its free-text memo
// (page "Memo"). Receive and Transmit act on the page shown. The protected fields take input
// only in a window made with the Debug flag. Transmitting the general page also writes the
// operation count into a tool that has its own microcontroller.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "maintenance/TMainInfo.h"
#include "shell/ui/TFeatureFrame.h"
#include "tools/TToolMCUCom.h"

namespace Ui {
class TCMainI;
}

class TCMainI : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 5010;
    static constexpr int kMemoCharacters = 288;
    static constexpr int kMemoColumns = 72;  // the memo wraps at this many characters

    TCMainI(QWidget* owner, bool debug);
    ~TCMainI() override;

    // 0 Transmit, 1 Receive, 3 Close, 4 Clear (the memo, in the window only).
    void BitBtnClick(int tag);
    bool TransmitInformation(int page);
    bool ReceiveInformation(int page);
    int Unit() const;
    // The fields of the general page as they stand.
    MainInfoFields Fields() const;
    void ShowFields(const MainInfoFields& f);
    // The memo's lines as it shows them: every line it wraps counts as a line of its own.
    std::vector<std::string> MemoLines() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::TCMainI> ui;
    TFeatureFrame frame_;
    TToolMCUCom mcu_;  // the tool's own microcontroller, for its operation count
    bool started_ = false;
};

extern TCMainI* CMainI;
