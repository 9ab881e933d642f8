// The stored forms of a result: a deflated wave stream as the result file holds it (Inflate
// into the scratch size), the 16108-byte wave blob it restores to and the numerical blob.
//   input: the zlib stream as stored
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "results/TCompress.h"
#include "results/TDBModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TDBModule* db = new TDBModule;  // makes the global Compress
    if (size > 1 << 20) return 0;
    std::vector<uint8_t> out(TDBModule::ScratchSize);
    const int n = Compress->Inflate(data, int(size), out.data(), int(out.size()));
    if (n > int(out.size())) __builtin_trap();

    // Whatever came out (or the input itself) as the wave blob and the numerical blob.
    std::vector<uint8_t> blob(TDBModule::WaveBlobSize, 0);
    const uint8_t* src = n > 0 ? out.data() : data;
    const size_t have = n > 0 ? size_t(n) : size;
    std::memcpy(blob.data(), src, have < blob.size() ? have : blob.size());
    static ZEVWAVE wave;
    db->PackWave(wave, blob.data(), 0);
    ZEVNUME nume;
    db->PackNumerical(nume, blob.data(), int(blob.size()), 0);

    // Deflating what came out must restore it.
    if (n > 0) {
        std::vector<uint8_t> again(size_t(n) + 1024);
        const int m = Compress->Deflate(out.data(), n, again.data(), int(again.size()));
        if (m > 0) {
            std::vector<uint8_t> back(static_cast<size_t>(n));
            if (Compress->Inflate(again.data(), m, back.data(), n) != n ||
                std::memcmp(back.data(), out.data(), size_t(n)) != 0)
                __builtin_trap();
        }
    }
    return 0;
}
