// How the tool windows show the fields of a tool record: torques in the torque display format,
// speeds in the speed format, lengths in the angle format, names of at most 16 characters.
#pragma once

#include <QString>
#include <cstring>

#include "shell/TDBase.h"
#include "shell/TValueFormat.h"

namespace tooltext {

inline QString Name(const char* field) {
    return QString::fromLatin1(field, int(strnlen(field, 16)));
}
inline QString Formatted(const std::string TDBase::*format, const char* def, double v) {
    const std::string& f = DBase ? DBase->*format : std::string(def);
    return QString::fromStdString(TDBase::FormatValue(f.empty() ? def : f, v));
}
inline QString Torque(double v) {
    return Formatted(&TDBase::TorqueFormat, "%1.2f", v);
}
inline QString Speed(double v) {
    return Formatted(&TDBase::SpeedFormat, "%1.0f", v);
}
inline QString Angle(double v) {
    return Formatted(&TDBase::AngleFormat, "%1.1f", v);
}
// As "%1.<decimals>f" writes it (an exact tie such as 12.625 gives "12.62"), with ".".
inline QString Fixed(double v, int decimals) {
    std::string out;
    TValueFormat::CLocale c;
    AppendFixed(out, false, 0, decimals, v);
    return QString::fromStdString(out);
}

}  // namespace tooltext
