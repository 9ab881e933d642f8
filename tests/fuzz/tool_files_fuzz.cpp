// The tool files a user opens: a tool table (.tlst) with the motor type file it names, a tool
// microcontroller file (.zti), a calibration file (.ztm) and a torque-adjust table (.zte).
//   input: the five files' bytes in that order, separated by lines "====" (see FuzzSupport.h);
//   the motor type file is stored under the names "MOTOR" and "MOTOR.mot"
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "link/ToolRecord.h"
#include "shell/TDBase.h"
#include "support/TempHome.h"
#include "tools/ToolCalibrationFiles.h"
#include "tools/TorqueAdjustCurve.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempHome* home = new TempHome;
    const auto files = splitFiles(data, size);
    auto piece = [&](size_t i) { return i < files.size() ? files[i] : std::string_view(); };

    const std::filesystem::path folder = TDBase::ToolTableFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    writeFile(folder / "T.tlst", piece(0));
    writeFile(folder / "MOTOR", piece(1));
    writeFile(folder / "MOTOR.mot", piece(1));
    ToolRecord record;
    TDBase::ReadToolTableFile(folder / "T.tlst", record);
    TDBase::ReadMotorTypeFile("MOTOR", record);

    writeFile(home->file("t.zti"), piece(2));
    ToolMcuFileRecord mcu;
    toolfiles::ReadToolMcuFile(home->file("t.zti"), mcu);

    writeFile(home->file("t.ztm"), piece(3));
    ToolProofreadRecord proofread;
    if (toolfiles::ReadProofreadFile(home->file("t.ztm"), proofread))
        toolfiles::WriteProofreadFile(home->file("back.ztm"), proofread);

    writeFile(home->file("t.zte"), piece(4));
    TorqueAdjustTable table;
    if (torqueadjust::ReadFile(home->file("t.zte"), table)) torqueadjust::CountUsedRows(table);
    return 0;
}
