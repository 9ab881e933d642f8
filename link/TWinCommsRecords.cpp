// History decoders: raw ring records read by the history readers into program records.
#include "link/RawResult.h"
#include "link/TWinComms.h"

bool TWinComms::DecodeNumerical(ZEVNUME* out, const short* raw) const {
    return rawresult::decodeNumerical(*out, raw, 0, false, false);
}

bool TWinComms::DecodeNumerical54(ZEVNUME* out, const short* raw) const {
    return rawresult::decodeNumerical(*out, raw, 1, false, false);
}

namespace {

bool decodeWave(const TWinComms& comms, ZEVWAVE* out, const short* raw, int layout) {
    rawresult::clear(*out);
    if (!rawresult::decodeNumerical(out->Nume, raw, layout, false, false)) return false;
    // The channel codes are whole bytes here; an item not in the list leaves its channel at 0.
    rawresult::decodeWavePart(
        *out, raw, layout,
        [&comms](int item, int& factor) { return comms.FindWaveSelect(item, &factor, nullptr); },
        0xFF);
    return true;
}

}  // namespace

bool TWinComms::DecodeWave(ZEVWAVE* out, const short* raw) const {
    return decodeWave(*this, out, raw, 0);
}

bool TWinComms::DecodeWave54(ZEVWAVE* out, const short* raw) const {
    return decodeWave(*this, out, raw, 1);
}
