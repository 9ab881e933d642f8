// The torque-adjust table of the older tool family as the editor works on it: the rows sorted
// by ZEV torque, the 2048-step correction curve built from the rows in use, the table file
// (extension "zte", 8408 bytes) and the curve export "hosei_ad.csv".
#pragma once

#include <filesystem>

#include "link/TorqueAdjustTable.h"

namespace torqueadjust {

constexpr int kFileSize = 8408;
constexpr int kSteps = TorqueAdjustTable::CurvePoints;  // A/D steps 0 to 2047

// Rows whose use flag is set.
int CountUsedRows(const TorqueAdjustTable& table);
// Sorts the rows by ZEV torque, ascending; rows whose ZEV torque is 0 keep their places.
void SortRows(TorqueAdjustTable& table);
// Sorts the rows, then fills the curve from the rows in use through a cubic Lagrange curve
// from (0, 0) to (2047, maximum torque), resampled at every A/D step. Used rows whose ZEV
// torque is 0 give no point. False (curve untouched) when the maximum torque is not above 0.
bool BuildCurve(TorqueAdjustTable& table);

// The first 8408 bytes of a file; false (table untouched) when it cannot be read or is
// shorter. A value that is not a finite number reads as 0.
bool ReadFile(const std::filesystem::path& path, TorqueAdjustTable& table);
// Writes the table as the first 8408 bytes of the file, replacing it whole; bytes the file
// held past them stay.
bool WriteFile(const std::filesystem::path& path, const TorqueAdjustTable& table);
// 2048 lines "step,torque" with six decimals and a point, ending CR LF, replacing the file.
bool WriteCurveCsv(const std::filesystem::path& path, const TorqueAdjustTable& table);

}  // namespace torqueadjust
