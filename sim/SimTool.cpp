/*
 * Codes a tool record into a unit's R words and builds demo records to put there. Storing goes
 * through the link's own converter, so the program reads back the word layout it would write
 * itself. The demo record depends only on kind and seed, so equal arguments give equal records.
 */
#include "sim/SimTool.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "link/TWinComms.h"
#include "sim/SimUnit.h"

void SimStoreToolRecord(SimUnit& unit, const ToolRecord& record) {
    ToolRecord copy = record;  // coding pads the tool type of the record it is given
    short words[160];
    TWinComms::ConvertToolRecord(copy, words, 1);
    // The converter's 160 words are split here: the first 140 are the tool part, the last 20 the
    // motor part.
    unit.writeBlock('R', 200, reinterpret_cast<const uint16_t*>(words), 140);
    unit.writeBlock('R', 660, reinterpret_cast<const uint16_t*>(words) + 140, 20);
    // Written last, so a program that waits for the flag finds the whole record in place.
    unit.write('R', 680, 1);
}

ToolRecord SimDemoToolRecord(int kind, int seed) {
    // Values of a small nut runner as a unit might hold them (our assumption; no unit data).
    ToolRecord r{};
    static const char* const types[] = {"ZT-MCU50", "ZT-OLD30", "ZT-CUR20"};
    // The limited value selects the name and scales the numbers, keeping the table index in range:
    // kind 7 gives k = 2, hence a 400 W motor and full scale 30. TDKind below still stores the
    // kind as given.
    const int k = kind < 0 ? 0 : kind > 2 ? 2 : kind;
    // Copies no terminating zero; the zeroed record supplies it.
    std::memcpy(r.Tool_type_name, types[k], std::strlen(types[k]));
    std::snprintf(r.Motor_type_name, 16, "ZM-%dW", 200 + 100 * k);
    std::snprintf(r.Model_number, 16, "MN%04d", 1000 + seed);
    r.Full_scale = 50.0f - 10.0f * float(k);
    r.Gear_rate = 25.37f;
    r.CAL_voltage = 400;
    r.CAL_alowance = 5;
    r.ZERO_alowance = 3;
    r.Lead = 150;
    r.Maxmum_stroke = 30.0f;
    r.Override_rate = 0;
    r.Full_scale_out = 400;
    r.Offset_gear = 0;
    r.Motor_EEPROM_pos = uint16_t(k + 1);
    r.acc_time = 200;
    r.Trq_Curnt_Gain = 1.25f;
    r.Trq_Curnt_Offset = 0.05f;
    r.OverrideUuseFlag = 0;
    r.TDKind = uint16_t(kind);
    r.TrqInpMax = r.Full_scale;
    r.TrqCoef = 100;
    r.SpdInpMax = 1500;
    r.Gear_rate_fine = 25.370f;
    r.orgn_drct = -1;
    r.orgn_spd_Q16 = 60.0f;
    r.creep_spd_Q16 = 10.0f;
    r.kp_id_Q16 = 0.5f;
    r.ki_id_Q16 = 0.05f;
    r.kp_iq_Q16 = 0.5f;
    r.ki_iq_Q16 = 0.05f;
    r.crnt_gain_dly = 2;
    r.spd_gain_dly = 4;
    r.kp_omega_Q16 = 1.25f;
    r.ki_omega_Q16 = 0.125f;
    r.stp_spd1_Q16 = 100.0f;
    r.stp_spd_rate_Q16 = 50.0f;
    r.acc_rps_stp1_Q16 = 20.0f;
    r.acc_rps_rate_Q16 = 10.0f;
    r.ki_pos_Q16 = 0.25f;
    r.pos_itg_time = 10;
    r.itg_pos_lmt = 4000;
    r.in_position = 20;
    r.E_thrmal_snstv = 100;
    r.thrs_rgn_thrm = 80;
    r.thrs_pb_thrm = 90;
    r.SoftServoOffTime = 50;
    r.Encoder_type = 1;
    r.mag_pole_N = 4;
    r.enc_offset = int16_t(-12 - seed);
    r.ratd_crnt_Q16 = 3.5f;
    r.max_ratd_crnt_Q16 = 10.5f;
    r.max_spd_Q16 = 3000.0f;
    r.Ke_Q16 = 0.0125f;
    r.La_Q16 = 0.00125f;
    r.enc_base_reso = 2048;
    r.enc_magnify = 4;
    // Must stay the product of enc_base_reso and enc_magnify above.
    r.Encoder_Pulse = 2048 * 4;
    r.spd_Imax_Q16_if = 3500.0f;
    r.i_Smax_Q16_if = 12.0f;
    return r;
}
