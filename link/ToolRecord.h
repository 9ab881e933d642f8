// One spindle's tool and motor parameters: a fixed 320-byte little-endian record mirroring the
// unit's 140 tool words ("R000200" on) and 20 motor words ("R000660" on); the field at record
// byte 2k belongs to controller word k. TWinComms::ConvertToolRecord moves it to and from words.
#pragma once

#include <cstddef>
#include <cstdint>

struct ToolRecord {
    float Full_scale = 0;      // R000200-201 x100, maximum torque
    float Gear_rate = 0;       // R000202-203 x100
    uint16_t CAL_voltage = 0;  // R000204
    uint16_t CAL_alowance = 0;
    uint16_t ZERO_alowance = 0;
    uint16_t Lead = 0;
    float Maxmum_stroke = 0;  // R000208-209 x100
    int16_t Override_rate = 0;
    int16_t Full_scale_out = 0;  // R000211
    uint16_t Offset_gear = 0;    // R000212
    uint16_t CAL_mode = 0;
    uint16_t ZERO_mode = 0;
    uint16_t Origin_mode = 0;
    uint16_t Motor_EEPROM_pos = 0;
    uint16_t acc_time = 0;
    char Tool_type_name[16] = {};   // R000218-225, swapped text
    char Motor_type_name[16] = {};  // R000226-233, stored text
    char Model_number[16] = {};     // R000234-241, stored text
    float Trq_Curnt_Gain = 0;       // x100
    float Trq_Curnt_Offset = 0;     // x100
    int32_t Encoder_Pulse = 0;      // R000246-247
    uint16_t OverrideUuseFlag = 0;  // R000248
    uint16_t TDKind = 0;
    float TrqInpMax = 0;  // R000250-251 x100
    uint16_t TrqCoef = 0;
    uint16_t SpdInpMax = 0;    // R000253
    float Gear_rate_fine = 0;  // R000254-255 x1000
    uint16_t reserved112 = 0;
    int16_t LoadCorrectionFlg = 0;
    int16_t LoadCorrectionA[2] = {};
    int16_t LoadCorrectionB[2] = {};
    int16_t LoadCorrectionC[2] = {};
    uint16_t reserved128[18] = {};
    int16_t orgn_drct = 0;  // R000282
    uint16_t reserved166 = 0;
    float orgn_spd_Q16 = 0;
    float creep_spd_Q16 = 0;
    uint16_t orgn_snsr_lgic = 0;
    uint16_t target = 0;
    uint16_t reserved180[8] = {};
    float kp_id_Q16 = 0;  // gain block from byte 196
    float ki_id_Q16 = 0;
    float kp_iq_Q16 = 0;
    float ki_iq_Q16 = 0;
    uint16_t crnt_gain_dly = 0;
    uint16_t spd_gain_dly = 0;
    float kp_omega_Q16 = 0;
    float ki_omega_Q16 = 0;
    float stp_spd1_Q16 = 0;
    float stp_spd_rate_Q16 = 0;
    float acc_rps_stp1_Q16 = 0;
    float acc_rps_rate_Q16 = 0;
    float ki_pos_Q16 = 0;
    uint16_t pos_itg_time = 0;
    uint16_t reserved246 = 0;
    int32_t itg_pos_lmt = 0;
    int32_t in_position = 0;
    uint16_t E_thrmal_snstv = 0;
    uint16_t thrs_rgn_thrm = 0;
    uint16_t thrs_pb_thrm = 0;
    uint16_t SoftServoOffTime = 0;
    uint16_t reserved264[8] = {};
    uint16_t Encoder_type = 0;  // motor block from byte 280 (R000660)
    uint16_t mag_pole_N = 0;
    int16_t enc_offset = 0;
    uint16_t reserved286 = 0;
    float ratd_crnt_Q16 = 0;
    float max_ratd_crnt_Q16 = 0;  // byte 292
    float max_spd_Q16 = 0;
    float Ke_Q16 = 0;
    float La_Q16 = 0;
    uint16_t enc_base_reso = 0;  // byte 308
    uint16_t enc_magnify = 0;    // byte 310
    float spd_Imax_Q16_if = 0;
    float i_Smax_Q16_if = 0;
};
static_assert(sizeof(ToolRecord) == 320);
static_assert(offsetof(ToolRecord, Tool_type_name) == 36);
static_assert(offsetof(ToolRecord, Encoder_Pulse) == 92);
static_assert(offsetof(ToolRecord, SpdInpMax) == 106);
static_assert(offsetof(ToolRecord, Gear_rate_fine) == 108);
static_assert(offsetof(ToolRecord, orgn_drct) == 164);
static_assert(offsetof(ToolRecord, kp_id_Q16) == 196);
static_assert(offsetof(ToolRecord, itg_pos_lmt) == 248);
static_assert(offsetof(ToolRecord, Encoder_type) == 280);
static_assert(offsetof(ToolRecord, max_ratd_crnt_Q16) == 292);
static_assert(offsetof(ToolRecord, enc_base_reso) == 308);
static_assert(offsetof(ToolRecord, i_Smax_Q16_if) == 316);
