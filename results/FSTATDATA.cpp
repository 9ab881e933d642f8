/*
 * Converts one statistics record to and from a fixed little-endian byte image. Each field goes to
 * its place in Offset, so the image does not depend on the compiler's struct layout or the
 * machine's byte order. Neither direction is given a length: the caller's buffer must hold Size
 * bytes.
 */
#include "results/FSTATDATA.h"

#include <cstring>

#include "platform/Endian.h"

void FSTATDATA::toBytes(uint8_t* out) const {
    using O = Offset;
    // The gaps between fields, such as bytes 0 to 255 and 304 to 315, are not written below and
    // get their zeros here.
    std::memset(out, 0, Size);
    endian::putF32LE(out + O::RefMin, RefMin);
    endian::putF32LE(out + O::RefMax, RefMax);
    endian::putU32LE(out + O::Item, uint32_t(Item));
    endian::putF64LE(out + O::Sum, Sum);
    endian::putF64LE(out + O::SumSquares, SumSquares);
    endian::putF32LE(out + O::Min, Min);
    endian::putF32LE(out + O::Max, Max);
    endian::putF32LE(out + O::Average, Average);
    endian::putF32LE(out + O::Sigma, Sigma);
    endian::putU32LE(out + O::N, uint32_t(N));
    for (int i = 0; i < MaxBins; ++i) endian::putU16LE(out + O::Histogram + 2 * i, Histogram[i]);
    endian::putU32LE(out + O::Bins, uint32_t(Bins));
    endian::putU16LE(out + O::LargestBin, LargestBin);
    for (int i = 0; i < MaxGroups; ++i) {
        endian::putF32LE(out + O::XBar + 4 * i, XBar[i]);
        endian::putF32LE(out + O::R + 4 * i, R[i]);
    }
    endian::putU32LE(out + O::Groups, uint32_t(Groups));
}

bool FSTATDATA::fromBytes(const uint8_t* in, FSTATDATA& out) {
    using O = Offset;
    // The result is cleared first and filled only after the checks, so a rejected image leaves no
    // half-read record behind.
    out = FSTATDATA{};
    FSTATDATA d;
    d.RefMin = endian::getF32LE(in + O::RefMin);
    d.RefMax = endian::getF32LE(in + O::RefMax);
    d.Item = endian::getI32LE(in + O::Item);
    d.Sum = endian::getF64LE(in + O::Sum);
    d.SumSquares = endian::getF64LE(in + O::SumSquares);
    d.Min = endian::getF32LE(in + O::Min);
    d.Max = endian::getF32LE(in + O::Max);
    d.Average = endian::getF32LE(in + O::Average);
    d.Sigma = endian::getF32LE(in + O::Sigma);
    d.N = endian::getI32LE(in + O::N);
    for (int i = 0; i < MaxBins; ++i) d.Histogram[i] = endian::getU16LE(in + O::Histogram + 2 * i);
    d.Bins = endian::getI32LE(in + O::Bins);
    d.LargestBin = endian::getU16LE(in + O::LargestBin);
    for (int i = 0; i < MaxGroups; ++i) {
        d.XBar[i] = endian::getF32LE(in + O::XBar + 4 * i);
        d.R[i] = endian::getF32LE(in + O::R + 4 * i);
    }
    d.Groups = endian::getI32LE(in + O::Groups);
    // Bins and Groups may equal the array sizes because they are counts; Item is an index and must
    // stay below Items.
    if (d.Item < 0 || d.Item >= Items || d.Bins < 0 || d.Bins > MaxBins || d.Groups < 0 ||
        d.Groups > MaxGroups || d.N < 0)
        return false;
    out = d;
    return true;
}
