// A checked display format ("%1.2f", "Nm %6.1f", ...): literal text around exactly one floating
// conversion, parsed once and then used for many values. Numbers always carry '.' as the
// decimal point: formatting runs in the C locale (CLocale) whatever the process has set.
#pragma once

#include <locale.h>

#include <string>

class TValueFormat {
public:
    // The format when it is valid, else the fallback (which must be valid).
    explicit TValueFormat(const std::string& format, const std::string& fallback = "%1.2f");
    // True when format holds exactly one floating conversion (flags, width and precision of at
    // most 64) and otherwise only literal text ("%%" allowed).
    static bool Valid(const std::string& format);

    // The value's text (switches to the C locale for the call).
    std::string Text(double value) const;
    // Appends the value's text to out; the caller holds a CLocale.
    void AppendTo(std::string& out, double value) const;

    // The C locale on this thread while it lives.
    class CLocale {
    public:
        CLocale();
        ~CLocale();
        CLocale(const CLocale&) = delete;
        CLocale& operator=(const CLocale&) = delete;

    private:
        locale_t previous_;
    };

private:
    std::string prefix_, suffix_;
    std::string conversion_;  // rebuilt from the checked parts, never taken from the text
    // The common plain fixed forms ("%W.Pf", "%0W.Pf", "%-W.Pf") take the quick way.
    bool plainFixed_ = false;
    bool zeroPad_ = false, left_ = false;
    int width_ = 0, precision_ = 6;
};

// A number with width and precision ("%*.*f", zero padded or not), appended to out; the caller
// holds a TValueFormat::CLocale.
void AppendFixed(std::string& out, bool zeroPad, int width, int precision, double value);
