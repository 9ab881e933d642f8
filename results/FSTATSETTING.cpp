/*
 * Loads and saves the display settings of the histogram and QC charts in an ini section. Load
 * repairs unusable numbers, while Save writes the record as it is.
 */
#include "results/FSTATSETTING.h"

#include "platform/IniFile.h"

FSTATSETTING FSTATSETTING::Load(const IniFile& ini, const std::string& s) {
    // An untouched record supplies the defaults, both for missing keys and for the repairs below.
    const FSTATSETTING d;
    FSTATSETTING r;
    r.Histogram_LineColor = ini.readInteger(s, "Histogram_LineColor", d.Histogram_LineColor);
    r.Histogram_BackColor = ini.readInteger(s, "Histogram_BackColor", d.Histogram_BackColor);
    r.Histogram_FontColor = ini.readInteger(s, "Histogram_FontColor", d.Histogram_FontColor);
    r.Histogram_Width = float(ini.readFloat(s, "Histogram_Width", d.Histogram_Width));
    r.QC_LineColor = ini.readInteger(s, "QC_LineColor", d.QC_LineColor);
    r.QC_BackColor = ini.readInteger(s, "QC_BackColor", d.QC_BackColor);
    r.QC_FontColor = ini.readInteger(s, "QC_FontColor", d.QC_FontColor);
    r.Interval = ini.readInteger(s, "Interval", d.Interval);
    r.Count = ini.readInteger(s, "Count", d.Count);
    // Written as a negation so that a NaN, which fails every comparison, is replaced too.
    if (!(r.Histogram_Width > 0)) r.Histogram_Width = d.Histogram_Width;
    // Interval is repaired before Count is capped by it. A stored Interval of 5 with Count 8 gives
    // Count 5; with both at least 2, the cap cannot push Count below 2.
    if (r.Interval < 2) r.Interval = d.Interval;
    if (r.Count < 2) r.Count = d.Count;
    if (r.Count > r.Interval) r.Count = r.Interval;
    return r;
}

void FSTATSETTING::Save(IniFile& ini, const std::string& s, const FSTATSETTING& r) {
    ini.writeInteger(s, "Histogram_LineColor", r.Histogram_LineColor);
    ini.writeInteger(s, "Histogram_BackColor", r.Histogram_BackColor);
    ini.writeInteger(s, "Histogram_FontColor", r.Histogram_FontColor);
    ini.writeFloat(s, "Histogram_Width", r.Histogram_Width);
    ini.writeInteger(s, "QC_LineColor", r.QC_LineColor);
    ini.writeInteger(s, "QC_BackColor", r.QC_BackColor);
    ini.writeInteger(s, "QC_FontColor", r.QC_FontColor);
    ini.writeInteger(s, "Interval", r.Interval);
    ini.writeInteger(s, "Count", r.Count);
}
