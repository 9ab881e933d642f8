/*
 * Builds an upper and a lower limit wave from a set of waves and stores the pair in a result
 * database file. Compute finds the common angle span, lays evenly spaced points over it and takes
 * the highest and lowest interpolated torque at those points. Save writes both waves to a
 * temporary file first and replaces the target only when both are stored.
 */
#include "waves/WaveEnvelope.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "platform/ResultDbFile.h"
#include "results/TDBModule.h"
#include "waves/TWaveUtil.h"

float WaveEnvelope::Step(float span) {
    float step = 0.01f;
    // The quotient is compared in double, as the float step itself is not exact: 3.0 already
    // needs 0.02 since 3.0 / 0.0099999998 is above 300.
    while (double(span) / double(step) > double(Points)) step = float(step + 0.01f);
    return step;
}

bool WaveEnvelope::Compute(const std::vector<const ZEVWAVE*>& waves, ZEVWAVE& upper,
                           ZEVWAVE& lower) {
    float lo = 999999.0f, hi = -999999.0f;
    for (const ZEVWAVE* w : waves) {
        if (!w) continue;
        const int n = TWaveUtil::SampleCount(*w);
        for (int i = 0; i < n; ++i) {
            const float a = w->Ch[ZEVWAVE::Angle][i];
            // One non-finite angle fails the whole computation, before upper or lower is changed.
            if (!std::isfinite(a)) return false;
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        }
    }
    // Also true when no samples were found, as lo and hi still hold their reversed start values.
    if (lo >= hi) return false;
    const float span = hi - lo;
    // Written as a negation so that NaN fails too. The limit also bounds the loop in Step, which
    // grows by only 0.01 a round.
    if (!(span <= MaxSpan)) return false;
    const float step = Step(span);

    upper = ZEVWAVE{};
    lower = ZEVWAVE{};
    upper.Nume.SpNo = UpperUnit;
    lower.Nume.SpNo = LowerUnit;
    for (int k = 0; k < Points; ++k) {
        // Multiplying by k instead of adding step repeatedly keeps rounding errors from building
        // up along the angle axis.
        const float a = float(float(k) * step) + lo;
        upper.Ch[ZEVWAVE::Angle][k] = lower.Ch[ZEVWAVE::Angle][k] = a;
        // The opposite extremes make the first torque found replace both values.
        upper.Ch[ZEVWAVE::Torque][k] = -TWaveUtil::Missing;
        lower.Ch[ZEVWAVE::Torque][k] = TWaveUtil::Missing;
        for (const ZEVWAVE* w : waves) {
            if (!w) continue;
            const float t = TWaveUtil::TorqueAtAngle(*w, a);
            if (t == TWaveUtil::Missing) continue;
            upper.Ch[ZEVWAVE::Torque][k] = std::max(upper.Ch[ZEVWAVE::Torque][k], t);
            lower.Ch[ZEVWAVE::Torque][k] = std::min(lower.Ch[ZEVWAVE::Torque][k], t);
        }
    }
    // The envelope ends at the first point no wave covers.
    int count = Points;
    for (int k = 0; k < Points; ++k)
        if (lower.Ch[ZEVWAVE::Torque][k] == TWaveUtil::Missing) {
            // Later points are dropped even if covered: waves over 0 to 10 and 20 to 30 degrees
            // give an envelope that ends near 10.
            count = k;
            break;
        }
    upper.HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(count);
    lower.HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(count);
    return true;
}

WaveEnvelope::SaveResult WaveEnvelope::Save(TDBModule& db, const std::string& file,
                                            const std::vector<const ZEVWAVE*>& waves,
                                            std::string* err) {
    auto upper = std::make_unique<ZEVWAVE>();
    auto lower = std::make_unique<ZEVWAVE>();
    // Covers a non-finite angle and too wide a span as well as empty input; err is not set.
    if (!Compute(waves, *upper, *lower)) return SaveResult::NothingToSave;

    if (resultdb::InUse(file)) {
        if (err) *err = file + " is in use";
        return SaveResult::InUse;
    }
    // Work goes to a separate file, so a failed store leaves the target as it was.
    const std::string temp = resultdb::TemporaryBeside(file);
    // Each store opens and closes the file, so after the second one no connection holds it.
    if (!db.StoreWave(temp, *upper) || !db.StoreWave(temp, *lower)) {
        resultdb::RemoveTemporary(temp);
        if (err) *err = "the envelope could not be stored";
        return SaveResult::StoreFailed;
    }
    const resultdb::Outcome outcome = resultdb::ReplaceWith(temp, file, err);
    // The target can be opened by someone else after the first check, so InUse is possible here
    // too. The temporary file is removed on failure.
    if (outcome != resultdb::Outcome::Done) {
        resultdb::RemoveTemporary(temp);
        return outcome == resultdb::Outcome::InUse ? SaveResult::InUse : SaveResult::StoreFailed;
    }
    return SaveResult::Saved;
}
