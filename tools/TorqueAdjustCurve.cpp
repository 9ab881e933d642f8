/*
 * Turns rows of torque pairs into a correction curve with one value per A/D step, and moves the
 * table to and from its file. BuildCurve sorts the rows, lays them out as points, samples a smooth
 * curve through these and then reads it off at whole steps. The result lands in the table's curve
 * member, which WriteFile and WriteCurveCsv put out as it stands: after a change to the rows,
 * BuildCurve has to run before either of them.
 */
#include "tools/TorqueAdjustCurve.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/Endian.h"
#include "platform/FileLimits.h"
#include "platform/FileReplace.h"

namespace torqueadjust {

namespace {

struct Point {
    float x = 0, y = 0;
};

float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

bool ReadAll(const std::filesystem::path& path, std::string& out) {
    if (filelimits::Larger(path, filelimits::ToolFile)) return false;
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

void PutFloat(uint8_t* p, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    endian::putU32LE(p, u);
}

std::string Fixed6(double v) {
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 6);
    return std::string(b, r.ptr);
}

}  // namespace

int CountUsedRows(const TorqueAdjustTable& table) {
    int n = 0;
    for (int16_t f : table.inUse) n += f != 0 ? 1 : 0;
    return n;
}

// An exchange sort that leaves rows with a first value of 0 out of the comparisons: 5, 0, 3
// becomes 3, 0, 5. The three arrays form one row per index and must be swapped together.
void SortRows(TorqueAdjustTable& t) {
    const int rows = TorqueAdjustTable::Rows;
    for (int i = 0; i < rows - 1; ++i)
        for (int j = i + 1; j < rows; ++j)
            if (t.first[i] != 0 && t.first[j] != 0 && t.first[i] > t.first[j]) {
                std::swap(t.first[i], t.first[j]);
                std::swap(t.second[i], t.second[j]);
                std::swap(t.inUse[i], t.inUse[j]);
            }
}

bool BuildCurve(TorqueAdjustTable& t) {
    const float m = t.toolMaxTorque;
    // Written as a negation so that a NaN is refused too; m is a divisor below.
    if (!(m > 0) || !std::isfinite(m)) return false;
    SortRows(t);
    // A segment is shaped by four points, so the origin is doubled to give the first segment a
    // left neighbour; the end point is doubled below for the last one.
    std::vector<Point> p{{0, 0}, {0, 0}};
    for (int i = 0; i < TorqueAdjustTable::Rows; ++i)
        if (t.inUse[i] != 0 && t.first[i] != 0)
            p.push_back({Finite(t.first[i]) * 2047.0f / m, Finite(t.second[i])});
    const int n = int(p.size()) - 2;
    const Point last = p.back();
    // A helper point a third of the way to the end: from (1000, 40) with m = 100 it is (1349, 60).
    p.push_back({last.x + (2047.0f - last.x) / 3.0f, last.y + (m - last.y) / 3.0f});
    p.push_back({2047.0f, m});
    p.push_back({2047.0f, m});

    std::vector<Point> c;
    c.reserve(size_t(40 * (n + 2) + 1));
    for (int s = 0; s <= n + 1; ++s) {
        // A segment stops one sample short of its end, which the next one supplies as its start;
        // the last segment takes the extra sample itself.
        const int count = s == n + 1 ? 41 : 40;
        float t0 = 0.0f;
        for (int k = 0; k < count; ++k, t0 += 0.025f) {
            const double tt = t0;
            // Lagrange weights for points at -1, 0, 1 and 2: at tt = 0 w1 alone is 1, at tt = 1 w2
            // alone, so the segment runs from q[1] to q[2].
            const float w0 = float(-tt * (tt - 1) * (tt - 2) / 6);
            const float w1 = float((tt + 1) * (tt - 1) * (tt - 2) / 2);
            const float w2 = float(-(tt + 1) * tt * (tt - 2) / 2);
            const float w3 = float((tt + 1) * tt * (tt - 1) / 6);
            const Point* q = &p[size_t(s)];
            c.push_back({w0 * q[0].x + w1 * q[1].x + w2 * q[2].x + w3 * q[3].x,
                         w0 * q[0].y + w1 * q[1].y + w2 * q[2].y + w3 * q[3].y});
        }
    }

    size_t k = 0;
    for (int j = 0; j < kSteps; ++j) {
        const float x = float(j);
        bool found = false;
        for (size_t i = k; i + 1 < c.size(); ++i) {
            if (c[i].x <= x && x <= c[i + 1].x) {
                k = i;
                found = true;
                break;
            }
        }
        float y;
        if (found) {
            const Point& a = c[k];
            const Point& b = c[k + 1];
            // The two equality tests also keep an interval of zero width from causing a division
            // by zero.
            if (x == a.x)
                y = a.y;
            else if (x == b.x)
                y = b.y;
            else
                y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        } else {
            // Adding up 0.025 in float may end slightly off 1, which can leave the last steps
            // without an interval; a straight line to (2047, m) fills them.
            const Point& l = c.back();
            y = 2047.0f - l.x > 0 ? l.y + (m - l.y) * (x - l.x) / (2047.0f - l.x) : l.y;
        }
        t.curve[j] = y;
    }
    return true;
}

bool ReadFile(const std::filesystem::path& path, TorqueAdjustTable& table) {
    std::string data;
    if (!ReadAll(path, data) || data.size() < size_t(kFileSize)) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(data.data());
    TorqueAdjustTable t;
    for (int i = 0; i < TorqueAdjustTable::Rows; ++i) {
        t.first[i] = Finite(endian::getF32LE(b + 4 * i));
        t.second[i] = Finite(endian::getF32LE(b + 80 + 4 * i));
        t.inUse[i] = endian::getI16LE(b + 160 + 2 * i);
    }
    // The curve takes 2048 x 4 = 8192 bytes from offset 200, so the two maximum torques follow at
    // 8392.
    for (int i = 0; i < kSteps; ++i) t.curve[i] = Finite(endian::getF32LE(b + 200 + 4 * i));
    t.toolMaxTorque = Finite(endian::getF32LE(b + 8392));
    t.controllerMaxTorque = Finite(endian::getF32LE(b + 8396));
    std::memcpy(t.spare, b + 8400, sizeof t.spare);
    table = t;
    return true;
}

bool WriteFile(const std::filesystem::path& path, const TorqueAdjustTable& t) {
    std::string data;
    if (!ReadAll(path, data)) data.clear();
    // A new or shorter file is filled up with zeros, which keeps the stores below inside the
    // buffer.
    if (data.size() < size_t(kFileSize)) data.resize(size_t(kFileSize), '\0');
    auto* b = reinterpret_cast<uint8_t*>(data.data());
    for (int i = 0; i < TorqueAdjustTable::Rows; ++i) {
        PutFloat(b + 4 * i, t.first[i]);
        PutFloat(b + 80 + 4 * i, t.second[i]);
        endian::putU16LE(b + 160 + 2 * i, uint16_t(t.inUse[i]));
    }
    for (int i = 0; i < kSteps; ++i) PutFloat(b + 200 + 4 * i, t.curve[i]);
    PutFloat(b + 8392, t.toolMaxTorque);
    PutFloat(b + 8396, t.controllerMaxTorque);
    std::memcpy(b + 8400, t.spare, sizeof t.spare);
    return filereplace::ReplaceFile(path, data);
}

bool WriteCurveCsv(const std::filesystem::path& path, const TorqueAdjustTable& t) {
    std::vector<std::string> lines;
    lines.reserve(size_t(kSteps));
    for (int j = 0; j < kSteps; ++j)
        lines.push_back(Fixed6(double(float(j))) + "," + Fixed6(double(t.curve[j])));
    return filereplace::ReplaceFileLines(path, lines, "\r\n");
}

}  // namespace torqueadjust
