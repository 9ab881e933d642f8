/*
 * Holds one list that serves two layouts of the same tool record, the grids of the motor view and
 * the two blocks of the printout. Each row carries both places, both labels and a function that
 * makes the text when it is called, so the list keeps no record data and can be used with any
 * record. Rows of grids 1 to 3 that are printed go to the left block, those of grid 4 to the
 * right. List order is the order within each grid and block, so moving a row changes both layouts.
 */
#include "tools/ui/ToolFieldRows.h"

#include "tools/ui/ToolTexts.h"

namespace {
// For unsigned fields; narrower ones widen to unsigned without changing value. A signed field
// passed here would wrap when negative, -1 becoming 4294967295, so such fields go through s(). The
// unnamed namespace keeps this helper and the next local, so the helpers of the same names in
// TCToolM.cpp do not clash at link time.
QString u(unsigned v) {
    return QString::number(v);
}
// For signed fields such as enc_offset or in_position, where a negative value has to keep its
// sign: -5 gives "-5". When adding a row, choose between the two helpers by the type of the record
// field, since the compiler converts silently either way.
QString s(int v) {
    return QString::number(v);
}
using tooltext::Fixed;
using R = const ToolRecord&;
}  // namespace

// Built once on the first call and shared afterwards. Initialisers are positional, so Gear rate
// spells out gapAfter as false just to reach printValue: 12.3456 reads "12.35" in the view and
// "12.346" in print. Elsewhere printValue is empty and must be tested before use, because calling
// an empty std::function throws. The Lead and Maxmum stroke rows have block 0 and null print
// strings, so check block before touching printKey or printLabel. The gaps after Speed input limit
// and Target separate the printed groups of grids 1, 2 and 3. Print labels can differ from view
// labels, as Geta's does.
const std::vector<ToolFieldRow>& ToolFieldRows() {
    // clang-format off
    static const std::vector<ToolFieldRow> rows = {
        {1, "MAX torque", 1, "Print_Trq", "Tool MAX torque", [](R t) { return tooltext::Torque(t.Full_scale); }},
        {1, "Gear rate", 1, "Print_Ger", "Gear rate", [](R t) { return Fixed(t.Gear_rate, 2); }, false,
         [](R t) { return Fixed(t.Gear_rate, 3); }},
        {1, "CAL voltage", 1, "Print_Cvo", "CAL voltage", [](R t) { return Fixed(t.CAL_voltage * 0.01, 2); }},
        {1, "CAL alowance", 1, "Print_Cal", "CAL alowance", [](R t) { return u(t.CAL_alowance); }},
        {1, "ZERO alowance", 1, "Print_Zer", "ZERO alowance", [](R t) { return u(t.ZERO_alowance); }},
        {1, "Lead(SP)", 0, nullptr, nullptr, [](R t) { return tooltext::Angle(t.Lead * 0.01); }},
        {1, "Maxmum stroke(SP)", 0, nullptr, nullptr, [](R t) { return tooltext::Angle(t.Maxmum_stroke); }},
        {1, "Override rate", 1, "Print_Ove", "Override rate", [](R t) { return Fixed(t.Override_rate * 0.1, 1); }},
        {1, "Full scale out", 1, "Print_Tfs", "Full scale out", [](R t) { return Fixed(t.Full_scale_out * 0.01, 2); }},
        {1, "Offset Gear", 1, "Print_Off", "Offset Gear", [](R t) { return u(t.Offset_gear); }},
        {1, "CAL mode", 1, "Print_Cmo", "CAL mode", [](R t) { return u(t.CAL_mode); }},
        {1, "ZERO mode", 1, "Print_Zmo", "ZERO mode", [](R t) { return u(t.ZERO_mode); }},
        {1, "Origin mode", 1, "Print_Gmo", "Origin mode", [](R t) { return u(t.Origin_mode); }},
        {1, "Motor capacity EEPROM position", 1, "Print_Mca", "Motor capacity EEPROM position", [](R t) { return u(t.Motor_EEPROM_pos); }},
        {1, "Acceleration time", 1, "Print_acc_time", "-Acceleration time", [](R t) { return u(t.acc_time); }},
        {1, "Tool type name", 1, "Print_ToolType", "Tool type name", [](R t) { return tooltext::Name(t.Tool_type_name); }},
        {1, "Motor type name", 1, "Print_MotorType", "Motor type name", [](R t) { return tooltext::Name(t.Motor_type_name); }},
        {1, "Model number", 1, "Print_ModelNo", "Model number", [](R t) { return tooltext::Name(t.Model_number); }},
        {1, "Revision coefficient", 1, "Print_Hose", "Trq-Curnt_Gain", [](R t) { return Fixed(t.Trq_Curnt_Gain, 2); }},
        {1, "Geta", 1, "Print_Geta", "Trq-Curnt_Offset", [](R t) { return Fixed(t.Trq_Curnt_Offset, 2); }},
        {1, "Encoder plus", 1, "Print_EncPulse", "Encoder plus", [](R t) { return s(t.Encoder_Pulse); }},
        {1, "Override use flag", 1, "Print_Ofl", "Override use flag", [](R t) { return u(t.OverrideUuseFlag); }},
        {1, "TDKind", 1, "Print_TDKind", "TDKind", [](R t) { return u(t.TDKind); }},
        {1, "Torque input limit", 1, "Print_TrqInpMax", "Torque input limit", [](R t) { return tooltext::Torque(t.TrqInpMax); }},
        {1, "Torque coefficient", 1, "Print_TrqCoef", "Torque coefficient", [](R t) { return Fixed(t.TrqCoef * 0.01, 2); }},
        {1, "Speed input limit", 1, "Print_SpdInpMax", "Speed input limit", [](R t) { return u(t.SpdInpMax); }, true},
        {2, "Starting point return direction", 1, "Print_orgn_drct", "Starting point return direction", [](R t) { return s(t.orgn_drct); }},
        {2, "Starting point return speed", 1, "Print_orgn_spd_Q16", "Starting point return speed", [](R t) { return Fixed(t.orgn_spd_Q16, 2); }},
        {2, "Creep speed", 1, "Print_creep_spd_Q16", "Creep speed", [](R t) { return Fixed(t.creep_spd_Q16, 2); }},
        {2, "Starting point sensor logic", 1, "Print_orgn_snsr_lgic", "Starting point sensor logic", [](R t) { return u(t.orgn_snsr_lgic); }},
        {2, "Target", 1, "Print_target", "Target", [](R t) { return u(t.target); }, true},
        {3, "d current PI proportion gain", 1, "Print_kp_id_Q16", "d current PI proportion gain", [](R t) { return Fixed(t.kp_id_Q16, 3); }},
        {3, "d current PI integration gain", 1, "Print_ki_id_Q16", "d current PI integration gain", [](R t) { return Fixed(t.ki_id_Q16, 3); }},
        {3, "q current PI proportion gain", 1, "Print_kp_iq_Q16", "q current PI proportion gain", [](R t) { return Fixed(t.kp_iq_Q16, 3); }},
        {3, "q current PI integration gain", 1, "Print_ki_iq_Q16", "q current PI integration gain", [](R t) { return Fixed(t.ki_iq_Q16, 3); }},
        {3, "Current gain delay", 1, "Print_crnt_gain_dly", "Current gain delay", [](R t) { return u(t.crnt_gain_dly); }},
        {3, "Speed gain delay", 1, "Print_spd_gain_dly", "Speed gain delay", [](R t) { return u(t.spd_gain_dly); }},
        {3, "Speed PI control proportion gain", 1, "Print_kp_omega_Q16", "Speed PI control proportion gain", [](R t) { return Fixed(t.kp_omega_Q16, 3); }},
        {3, "Speed PI control integration gain", 1, "Print_ki_omega_Q16", "Speed PI control integration gain", [](R t) { return Fixed(t.ki_omega_Q16, 3); }},
        {3, "Stop acceleration switch speed 1", 1, "Print_stp_spd1_Q16", "Stop acceleration switch speed 1", [](R t) { return Fixed(t.stp_spd1_Q16, 2); }},
        {3, "Stop acceleration switch speed 2", 1, "Print_stp_spd_rate_Q16", "Stop acceleration switch speed 2", [](R t) { return Fixed(t.stp_spd_rate_Q16, 2); }},
        {3, "Stop acceleration speed 1", 1, "Print_acc_rps_stp1_Q16", "Stop acceleration speed 1", [](R t) { return Fixed(t.acc_rps_stp1_Q16, 2); }},
        {3, "Stop acceleration speed 2", 1, "Print_acc_rps_rate_Q16", "Stop acceleration speed 2", [](R t) { return Fixed(t.acc_rps_rate_Q16, 2); }},
        {3, "Position control integration gain", 1, "Print_ki_pos_Q16", "Position control integration gain", [](R t) { return Fixed(t.ki_pos_Q16, 2); }},
        {3, "Position control integration time", 1, "Print_pos_itg_time", "Position control integration time", [](R t) { return u(t.pos_itg_time); }},
        {3, "Position control limit", 1, "Print_itg_pos_lmt", "Position control limit", [](R t) { return s(t.itg_pos_lmt); }},
        {3, "In position range", 1, "Print_in_position", "In position range", [](R t) { return s(t.in_position); }},
        {3, "Electronic thermal sensitivity", 1, "Print_thrs_ipm_thrm", "Electronic thermal sensitivity", [](R t) { return u(t.E_thrmal_snstv); }},
        {3, "Resistance thermistor threshhold level", 1, "Print_thrs_rgn_thrm", "Resistance thermistor threshhold level", [](R t) { return u(t.thrs_rgn_thrm); }},
        {3, "Foundation thermistor threshhold level", 1, "Print_thrs_pb_thrm", "Foundation thermistor threshhold level", [](R t) { return u(t.thrs_pb_thrm); }},
        {3, "Soft servo off time", 1, "Print_SSoff", "Soft servo off time", [](R t) { return u(t.SoftServoOffTime); }},
        {4, "Motor type", 2, "Print_Encoder_type", "Motor type", [](R t) { return u(t.Encoder_type); }},
        {4, "Pole logarithm", 2, "Print_mag_pole_N", "Pole logarithm", [](R t) { return u(t.mag_pole_N); }},
        {4, "Encoder Z phase offset", 2, "Print_enc_offset", "Encoder Z phase offset", [](R t) { return s(t.enc_offset); }},
        {4, "Rating current", 2, "Print_ratd_crnt_Q16", "Rating current", [](R t) { return Fixed(t.ratd_crnt_Q16, 2); }},
        {4, "Max rating current", 2, "Print_max_ratd_crnt_Q16", "Max rating current", [](R t) { return Fixed(t.max_ratd_crnt_Q16, 2); }},
        {4, "Biggest rating turn number", 2, "Print_max_spd_Q16", "Biggest rating turn number", [](R t) { return Fixed(t.max_spd_Q16, 2); }},
        {4, "Self inductance", 2, "Print_Ke_Q16", "Self inductance", [](R t) { return Fixed(t.Ke_Q16, 4); }},
        {4, "Electromotive force number line", 2, "Print_La_Q16", "Electromotive force number line", [](R t) { return Fixed(t.La_Q16, 5); }},
        {4, "Encoder basis resolving ability", 2, "Print_enc_base_reso", "Encoder basis resolving ability", [](R t) { return u(t.enc_base_reso); }},
        {4, "Encoder multiple", 2, "Print_enc_magnify", "Encoder multiple", [](R t) { return u(t.enc_magnify); }},
        {4, "Max spped limit", 2, "Print_spd_Imax_Q16_if", "Max spped limit", [](R t) { return Fixed(t.spd_Imax_Q16_if, 2); }},
        {4, "Max turn motor limit", 2, "Print_i_Smax_Q16_if", "Max turn motor limit", [](R t) { return Fixed(t.i_Smax_Q16_if, 2); }},
    };
    // clang-format on
    return rows;
}
