// Raw results as a unit hands them over: the numerical and wave decoders of both ring layouts,
// the controller date words, the stored 188-byte numerical record and date-time formatting.
//   input: layout byte, flags byte, mask byte, then the raw words (little-endian, up to 8140)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "link/ControllerDate.h"
#include "link/RawResult.h"
#include "link/TWinSocket.h"
#include "link/ZEVNUME.h"
#include "link/ZEVWAVE.h"
#include "platform/DateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int layout = in.byte() & 1;
    const uint8_t flags = in.byte();
    const int mask = in.byte();
    std::vector<short> raw(TWinSocket::kCollectedWords, 0);
    for (size_t i = 0; i < raw.size() && in.left() >= 2; ++i) raw[i] = short(in.word());

    static ZEVWAVE wave;  // 16 kB: kept off the stack
    ZEVNUME nume;
    rawresult::decodeNumerical(nume, raw.data(), layout, flags & 1, flags & 2);
    rawresult::clear(wave);
    const int n = rawresult::decodeWavePart(
        wave, raw.data(), layout,
        [flags](int item, int& factor) {
            factor = item % 7 - 1;  // also indices outside 0..4
            return (item & flags) != 0;
        },
        mask);
    if (n < 0 || n > ZEVWAVE::MaxSamples) __builtin_trap();
    if (layout == 1) {
        std::vector<short> packed(TWinSocket::kCollectedWords, 0);
        TWinSocket::PackRawResult(packed.data(), raw.data());
    }

    // The controller date of the record and its formatting.
    double dt = 0;
    const short date[3] = {raw[rawresult::kDate], raw[rawresult::kDate + 1],
                           raw[rawresult::kDate + 2]};
    if (ControllerDateToDateTime(date, dt)) {
        short back[3];
        DateTimeToControllerDate(dt, back);
    }
    datetime::format("yyyy/mm/dd hh:nn:ss.zzz ddd", nume.Dttm);

    // The same bytes as a stored numerical record.
    uint8_t bytes[ZEVNUME::Size] = {};
    for (size_t i = 0; i < ZEVNUME::Size; ++i) bytes[i] = uint8_t(raw[i / 2] >> (8 * (i % 2)));
    const ZEVNUME stored = ZEVNUME::fromBytes(bytes);
    datetime::format("yyyy-mm-dd hh:nn:ss", stored.Dttm);
    datetime::dayOfWeek(stored.Dttm);
    stored.JudgeClass();
    return 0;
}
