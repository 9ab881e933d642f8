// The tool window (form CTool, global CTool): shows and edits one ToolRecord; receives it from
// a unit, transmits it to one unit or to several chosen ones, loads and saves tool files, fills
// it from a tool table, prints it, checks it against a unit and opens the motor view and the
// gain dialog on its record. The backup view (Tag 1000) starts on a record cut from a backup.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/ToolRecord.h"
#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCTool;
}

class TCTool : public QWidget {
    Q_OBJECT
public:
    explicit TCTool(QWidget* owner);
    // The backup view on a copy of the record.
    TCTool(const ToolRecord* record, QWidget* owner);
    ~TCTool() override;

    // 0 shows the target in the controls; 1 copies the window's record into the target and
    // takes the edited values from the controls.
    void ExchangeValues(ToolRecord& target, int dir);
    bool CheckTransmit() const;
    void BitBtnClick(int tag);
    void ComboBoxChange();
    void PrintTool(const ToolRecord& record);

    static bool ReadToolFile(const std::string& path, ToolRecord& record);
    static bool WriteToolFile(const std::string& path, const ToolRecord& record);

    ToolRecord& Record() { return record_; }
    int32_t* SpindleFlags() { return flags_.data(); }
    const std::vector<std::string>& Differences() const { return differences_; }
    TFeatureFrame& Frame() { return frame_; }
    int SpindleNumber() const;

    static constexpr int BackupTag = 1000;
    // Opens the calibration window of the tool kind for the unit (window, kind, unit, Tag);
    // installed by the calibration windows' library, none until then.
    static std::function<void(TCTool*, int, int, int)> OpenCalibration;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void transmit();
    void transmitSeveral();
    void check();
    void proofread(int unit);

    std::unique_ptr<Ui::TCTool> ui;
    TFeatureFrame frame_;
    ToolRecord record_{};
    std::array<int32_t, 32> flags_{};
    std::vector<std::string> differences_;
    bool parameterButtonVisible_ = true;
    bool gainButtonVisible_ = false;
    int tag_ = 0;
};

extern TCTool* CTool;
