// The comma-decimal locale de_DE.UTF-8 for LC_NUMERIC while it lives (when installed), the
// earlier numeric locale again afterwards.
#pragma once

#include <clocale>
#include <cstring>
#include <string>

class CommaLocale {
public:
    CommaLocale() {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = old ? old : "C";
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr &&
                  std::strcmp(std::localeconv()->decimal_point, ",") == 0;
        if (!active_) std::setlocale(LC_NUMERIC, saved_.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when the locale is not installed (scripts/install-deps.sh generates it).
    bool Active() const { return active_; }
    static constexpr const char* Missing =
        "the locale de_DE.UTF-8 is not installed (scripts/install-deps.sh generates it); the "
        "comma-decimal case was not run";

private:
    std::string saved_;
    bool active_ = false;
};
