// The envelope of the shown waves: two results (unit numbers 251 upper and 252 lower) of up to
// 300 points over the waves' common angle range, holding at each angle the largest and the
// smallest torque of the waves that reach it. Computed in 32-bit floats.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "link/ZEVWAVE.h"

class TDBModule;

class WaveEnvelope {
public:
    static constexpr int Points = 300;
    static constexpr int UpperUnit = 251;
    static constexpr int LowerUnit = 252;
    // Above this span the float step no longer grows by 0.01 and the step search would not end.
    static constexpr float MaxSpan = 7.8e7f;

    // The angle step of a span: 0.01 grown by 0.01 (rounded to float each time) until the span
    // takes at most 300 steps.
    static float Step(float span);
    // Fills upper and lower; false when there is no angle spread (no wave, all angles equal),
    // an angle is not finite or the span is above MaxSpan.
    static bool Compute(const std::vector<const ZEVWAVE*>& waves, ZEVWAVE& upper, ZEVWAVE& lower);

    enum class SaveResult { Saved, NothingToSave, StoreFailed, InUse };
    // Computes the envelope and makes `file` a new result database holding exactly the two
    // records. The file is built under a temporary name beside it and replaces the old one
    // whole (its stale log files removed) only after both stores succeeded, so a failure
    // leaves an existing file as it was. A file in use (the day's file while collecting, a
    // file a window reads) is not replaced (InUse).
    static SaveResult Save(TDBModule& db, const std::string& file,
                           const std::vector<const ZEVWAVE*>& waves, std::string* err = nullptr);
};
