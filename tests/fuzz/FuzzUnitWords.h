// Words of a simulated unit set from a fuzz input, and set back to 0 before the next input.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/SimUnit.h"

class FuzzUnitWords {
public:
    explicit FuzzUnitWords(SimUnit* unit) : unit_(unit) {}
    // What the last input wrote reads 0 again.
    void clear() {
        for (auto& [area, word, count] : written_) {
            std::vector<uint16_t> zeros(size_t(count), 0);
            unit_->writeBlock(area, word, zeros.data(), count);
        }
        written_.clear();
    }
    // count words from bytes (little-endian; missing bytes give 0) at area and word.
    void write(char area, uint32_t word, int count, std::string_view bytes) {
        std::vector<uint16_t> words(size_t(count), 0);
        for (size_t k = 0; k < words.size() && 2 * k + 1 < bytes.size(); ++k)
            words[k] = uint16_t(uint8_t(bytes[2 * k]) | (uint8_t(bytes[2 * k + 1]) << 8));
        unit_->writeBlock(area, word, words.data(), count);
        written_.emplace_back(area, word, count);
    }

private:
    SimUnit* unit_;
    std::vector<std::tuple<char, uint32_t, int>> written_;
};
