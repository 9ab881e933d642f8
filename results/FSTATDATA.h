// One statistics calculation: the whole content of a statistics file (extension zss, folder
// Statistics), 6332 bytes little-endian, written and read whole.
#pragma once

#include <cstddef>
#include <cstdint>

struct FSTATDATA {
    static constexpr size_t Size = 6332;
    static constexpr int MaxBins = 1000;
    static constexpr int MaxGroups = 500;
    static constexpr int Items = 16;

    struct Offset {
        static constexpr size_t RefMin = 256;
        static constexpr size_t RefMax = 260;
        static constexpr size_t Item = 264;
        static constexpr size_t Sum = 272;
        static constexpr size_t SumSquares = 280;
        static constexpr size_t Min = 288;
        static constexpr size_t Max = 292;
        static constexpr size_t Average = 296;
        static constexpr size_t Sigma = 300;
        static constexpr size_t N = 316;
        static constexpr size_t Histogram = 320;
        static constexpr size_t Bins = 2320;
        static constexpr size_t LargestBin = 2324;
        static constexpr size_t XBar = 2328;
        static constexpr size_t R = 4328;
        static constexpr size_t Groups = 6328;
    };

    float RefMin = 0;  // lower reference value used
    float RefMax = 0;  // upper reference value used
    int32_t Item = 0;  // result item 0 to 15
    double Sum = 0;
    double SumSquares = 0;
    float Min = 0;
    float Max = 0;
    float Average = 0;
    float Sigma = 0;
    int32_t N = 0;                     // number of values
    uint16_t Histogram[MaxBins] = {};  // count of each bin
    int32_t Bins = 0;                  // number of bins
    uint16_t LargestBin = 0;           // largest bin count
    float XBar[MaxGroups] = {};        // X-bar of each group
    float R[MaxGroups] = {};           // range of each group
    int32_t Groups = 0;                // number of groups

    // Writes the 6332 bytes (reserved parts zero).
    void toBytes(uint8_t* out) const;
    // Reads 6332 bytes; false (and out cleared) when a count is out of its range: item 0 to 15,
    // bins 0 to 1000, groups 0 to 500, n 0 or more.
    static bool fromBytes(const uint8_t* in, FSTATDATA& out);

    bool operator==(const FSTATDATA&) const = default;
};

static_assert(FSTATDATA::Offset::Histogram + 2 * FSTATDATA::MaxBins == FSTATDATA::Offset::Bins);
static_assert(FSTATDATA::Offset::XBar + 4 * FSTATDATA::MaxGroups == FSTATDATA::Offset::R);
static_assert(FSTATDATA::Offset::R + 4 * FSTATDATA::MaxGroups == FSTATDATA::Offset::Groups);
static_assert(FSTATDATA::Offset::Groups + 4 == FSTATDATA::Size);
