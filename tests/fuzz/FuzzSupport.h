// Helpers of the fuzz targets: taking typed values and pieces off the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t left() const { return size_ - pos_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t word() { return uint16_t(byte() | (byte() << 8)); }
    uint32_t u32() { return uint32_t(word()) | (uint32_t(word()) << 16); }
    double f64() {
        uint64_t v = uint64_t(u32()) | (uint64_t(u32()) << 32);
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    // Up to n bytes (fewer at the end of the input).
    std::string_view bytes(size_t n) {
        n = n < left() ? n : left();
        std::string_view v(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return v;
    }
    // A piece whose length is given by the next 16-bit word (at most max).
    std::string_view piece(size_t max) { return bytes(word() % (max + 1)); }
    std::string_view rest() { return bytes(left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// The input split into pieces at each line "\n====\n" (text inputs that hold several files).
inline std::vector<std::string_view> splitFiles(const uint8_t* data, size_t size) {
    std::vector<std::string_view> out;
    std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::string_view mark = "\n====\n";
    for (;;) {
        const size_t at = all.find(mark);
        if (at == std::string_view::npos) {
            out.push_back(all);
            return out;
        }
        out.push_back(all.substr(0, at));
        all.remove_prefix(at + mark.size());
    }
}

inline void writeFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}
