// The Easy prog rule file Autoprog.zin (home folder): the screw table and the row templates of
// the confirmation grids. Only read; the file is read afresh on every call, so edits take
// effect at the next call. Sections and keys match without regard to case; of two equal keys
// the first counts. A missing file or section reads as empty; no message.
//
//   [Screw]                 size=torque Normal,Aluminum,High-tension1,High-tension2 (Nm)
//   [SocketMatch] [TemporaryTightening] [SynchronizationStole] [TrueTightening]
//                           n=title,value,unit,min,max,decimals or list kind,entry kind,mask
//   n 1-100 addresses P grid row n-1, n from 101 O grid row n-101; keys addressing no row are
//   ignored. A row loads when (mask AND wanted) = wanted, else it is emptied; a value of fewer
//   than eight items leaves the missing cells empty.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class TProgramGrid;

class TAutoProg {
public:
    // The home folder's Autoprog.zin.
    TAutoProg();
    explicit TAutoProg(std::filesystem::path file);

    const std::filesystem::path& Path() const { return path_; }

    // The keys of [Screw] in file order.
    std::vector<std::string> ReadScrewSizes() const;
    // Item material of the size's value; "" when the key, the value or the item is missing.
    std::string ReadScrewMaxTorque(const std::string& screwSize, int material) const;
    // Loads or empties the P and O grid rows that the section's keys address.
    void LoadStageRows(const std::string& section, TProgramGrid& gridP, int wanted,
                       TProgramGrid& gridO) const;

    static constexpr int Columns = 8;

private:
    std::filesystem::path path_;
};
