// The wave settings blocks and files: the wave window's settings block, the multi-wave
// settings block, the voltage-wave settings and a voltage-wave file (.zvd), each read as the
// windows read them and written back.
//   input: the four files' bytes in that order, separated by lines "====" (see FuzzSupport.h)
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "support/TempHome.h"
#include "waves/VoltageWaveFile.h"
#include "waves/VoltageWaveSetting.h"
#include "waves/WaveMultiSettings.h"
#include "waves/WaveSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempHome* home = new TempHome;
    const auto files = splitFiles(data, size);
    auto piece = [&](size_t i) { return i < files.size() ? files[i] : std::string_view(); };

    writeFile(home->file("wave.zdt"), piece(0));
    for (int mode = 0; mode < 2; ++mode) {
        const WaveSettings s = WaveSettings::Load(home->file("wave.zdt"), mode);
        s.Save(home->file("back.zdt"));
    }

    writeFile(home->file("multi.zdt"), piece(1));
    auto multi = std::make_unique<WaveMultiSettings>();
    if (multi->Load(home->file("multi.zdt"))) multi->Save(home->file("multiback.zdt"));

    writeFile(home->file("volt.zdt"), piece(2));
    VoltageWaveSetting::Load(home->file("volt.zdt"));

    auto record = std::make_unique<VoltageWaveRecord>();
    VoltageWaveFile::Parse(reinterpret_cast<const uint8_t*>(piece(3).data()), piece(3).size(),
                           *record);
    writeFile(home->file("v.zvd"), piece(3));
    if (VoltageWaveFile::Read(home->file("v.zvd"), *record))
        VoltageWaveFile::Write(home->file("back.zvd"), *record);
    return 0;
}
