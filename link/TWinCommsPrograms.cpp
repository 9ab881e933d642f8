// Program and tool operations of TWinComms: the program list, dates and bodies, the tool
// record, the command register, motor parameters, calibration words, the torque-adjust table
// and the tunnel to a tool's microcontroller.
#include <algorithm>
#include <cstring>
#include <vector>

#include "link/ControllerDate.h"
#include "link/OpsWords.h"
#include "link/TWinComms.h"
#include "link/WordFit.h"
#include "platform/DateTime.h"

using namespace opswords;

namespace {

// Programs are numbered from 1, so arrays of this size are indexed with n - 1.
const int kPrograms = 31;
const int kProgramWords = ProgramImage::BodyWords;
// A whole tool record is the 140-word tool block followed by the 20-word motor block; the two are
// read and written at separate addresses but converted as one run of 160 words.
const int kToolWords = 160;
const int kToolBlockWords = 140;
const int kMotorBlockWords = 20;

// Address of the 8-word name of program n.
std::string ProgramNameAddress(int program) {
    // Names lie 8 words apart: program 1 is at 45704 + 8 = 45712, program 31 at 45952.
    return Address('R', 45704 + 8L * program);
}

}  // namespace

// ---- programs ----

void TWinComms::ConvertProgramImage(ProgramImage& image, short* words, int dir) {
    // Direction 0 turns words into the image, 1 the image into words; anything else leaves both
    // untouched.
    if (dir != 0 && dir != 1) return;
    // Work on a copy of the words, so that words may lie over the image itself.
    short w[kProgramWords];
    // With dir 1 the array starts out unset, so the field walk below has to fill each word that is
    // copied out at the end.
    if (dir == 0) std::memcpy(w, words, sizeof w);
    ProgramImage copy;
    std::memcpy(static_cast<void*>(&copy), &image, sizeof copy);
    WordCursor c(w, dir);
    // Two bytes share the first word, flags in the low half: flags 0x05 and reserved 0x01 travel
    // as 0x0105. With dir 0 the cursor replaces head, and the two lines after it split it again.
    uint16_t head = uint16_t(copy.flags | (copy.reserved << 8));
    c.Word(head);
    copy.flags = uint8_t(head);
    copy.reserved = uint8_t(head >> 8);
    c.Word(copy.accThreshold);
    c.Words(copy.extraWords);
    for (auto& block : copy.limits)
        for (float& v : block.values) c.Scaled(v, 100);
    // The order of the cursor calls is the word layout itself. Moving, adding or dropping one
    // shifts all the fields after it, in both directions.
    for (auto& s : copy.steps) {
        c.Word(s.judge);
        c.Word(s.filter);
        c.Scaled(s.speed, 100);
        // Pairs each value with its condition so that one loop can walk them; the order of the six
        // rows is the order on the unit.
        struct Group {
            float* value;
            ConditionCode* code;
        } groups[6] = {
            {&s.torque, &s.torqueCondition},   {&s.time, &s.timeCondition},
            {&s.angle, &s.angleCondition},     {&s.trStandard, &s.trStandardCondition},
            {&s.trFinal, &s.trFinalCondition}, {&s.trFinalPercent, &s.trFinalPercentCondition}};
        for (auto& g : groups) {
            c.Scaled(*g.value, 100);
            c.Word(g.code->number);
            c.Word(g.code->letters);
        }
        c.Bits(s.outCode);
        c.Bits(s.inCode);
        c.Word(s.inCondition.number);
        c.Word(s.inCondition.letters);
        c.Scaled(s.currentLimit, 100);
        c.Bits(s.extra1);
        c.Bits(s.extra2);
    }
    if (dir == 0) {
        // Only the first 2904 bytes belong to the words; the rest of the image stays.
        std::memcpy(static_cast<void*>(&image), &copy, offsetof(ProgramImage, toolType));
    } else {
        std::memcpy(words, w, sizeof w);
    }
}

// Direction 0 reads the date; any other value writes it. The program number serves as the block of
// the address.
bool TWinComms::TransferProgramDate(int unit, int program, double& date, int dir) {
    short w[2] = {};
    if (dir == 0) {
        if (!ReadWords(unit, program, w, "R047000", 2)) return false;
        // The low word comes first. The uint16_t casts stop a word with its top bit set from being
        // sign-extended over the other half: 0x8001 and 0x0012 join to 0x00128001.
        date = PackedProgramDateToDateTime(uint32_t(uint16_t(w[0])) |
                                           (uint32_t(uint16_t(w[1])) << 16));
        return true;
    }
    const uint32_t v = DateTimeToPackedProgramDate(date);
    w[0] = short(uint16_t(v));
    w[1] = short(uint16_t(v >> 16));
    return WriteWords(unit, program, w, "R047000", 2);
}

// Returns false with an empty list when the flags or a name cannot be read, because entries are
// added only after all names are in.
bool TWinComms::ReadProgramList(int unit, ProgramList& list) {
    list = ProgramList{};
    // One read through block 1 fetches the flags of all programs; TransferProgram instead asks for
    // a single flag with the program number as block.
    short flags[kPrograms] = {};
    if (!ReadWords(unit, 1, flags, "R047068", kPrograms)) return false;
    char names[kPrograms][16] = {};
    for (int n = 1; n <= kPrograms; ++n) {
        short w[8] = {};
        if (!ReadWords(unit, 1, w, ProgramNameAddress(n).c_str(), 8)) return false;
        std::memcpy(names[n - 1], w, 16);
        SwapBytes(names[n - 1], 16);
    }
    for (int n = 1; n <= kPrograms; ++n) {
        if (flags[n - 1] == 0) continue;
        // Entries are packed without gaps, so the index is not the program number: with programs 1
        // and 5 present, entries[1] has number 5.
        ProgramListEntry& e = list.entries[list.count++];
        e.number = n;
        std::memcpy(e.name, names[n - 1], 16);
        // A name may fill all 16 characters, so the terminator needs a place of its own. Trailing
        // blanks stay in the name here, unlike in TransferProgram.
        e.name[16] = '\0';
        double date = 0;
        // An unreadable date does not drop the program from the list; it is shown with date 0.
        if (!TransferProgramDate(unit, n, date, 0)) date = 0;
        e.date = date;
    }
    return true;
}

// Kind 0 reads, 1 writes and 2 deletes a program; other kinds do nothing and return 0. Results: 0
// done, 1 no such program on the unit, 2 a transfer failed, 3 the unit's software is too old for a
// condition in the program.
int TWinComms::TransferProgram(int unit, int program, ProgramImage& image, int kind) {
    if (kind == 0) {
        // The image is cleared before the first read, so after a result other than 0 the caller's
        // former content is gone and the image may be partly filled.
        image = ProgramImage{};
        short w = 0;
        if (!ReadWords(unit, program, &w, "R047068", 1)) return 2;
        if (w == 0) return 1;
        short name[8] = {};
        if (!ReadWords(unit, 1, name, ProgramNameAddress(program).c_str(), 8)) return 2;
        std::memcpy(image.toolType, name, 16);
        // The bytes must be swapped before the blanks are trimmed: "ABC " arrives as "BA C", where
        // the blank is not yet at the end.
        SwapBytes(image.toolType, 28);
        TrailingBlanksToNul(image.toolType, 16);
        if (!ReadWords(unit, 1, &w, "R000010", 1)) return 2;
        image.version = w;
        short two[2] = {};
        if (!ReadWords(unit, 1, two, "R000250", 2)) return 2;
        ConvertScaled(&image.maxTorque, two, 100, 0);
        if (!ReadWords(unit, 1, &w, "R000253", 1)) return 2;
        image.maxSpeed = w;
        short body[kProgramWords];
        if (!ReadWords(unit, program, body, "R000700", kProgramWords)) return 2;
        // The conversion starts from a copy of the image and writes back nothing from toolType
        // onwards, so the name set above survives.
        ConvertProgramImage(image, body, 0);
        return 0;
    }
    if (kind == 1) {
        int needGate = 0;
        // A step whose torque condition has 5 in its low four bits needs software 10233 or later.
        // The check comes before the first write, so a refusal leaves the unit's program as it
        // was.
        for (const auto& s : image.steps)
            if ((s.torqueCondition.letters & 0x0F) == 5) ++needGate;
        if (needGate > 0) {
            int fpga = 0, software = 0;
            if (!ReadVersionWords(*this, unit, fpga, software)) return 2;
            if (software < 10233) return 3;
        }
        char name[28];
        std::memcpy(name, image.toolType, sizeof name);
        // Padding comes before swapping so that the blanks pair with the right characters: "ABC"
        // becomes "ABC " and then "BA C". Only the first 16 bytes are sent.
        PadBlanks(name, 16);
        SwapBytes(name, 28);
        short nameWords[8];
        std::memcpy(nameWords, name, 16);
        ProgramImage copy = image;
        short body[kProgramWords];
        ConvertProgramImage(copy, body, 1);
        // The program's "exists" flag goes down before the first word of the new program and
        // up only after the last one: a transmit that breaks off leaves the program absent on
        // the unit, never a mix of the old and the new program that reads as present.
        short zero = 0;
        if (!WriteWords(unit, program, &zero, "R047068", 1)) return 2;
        if (!WriteWords(unit, 1, nameWords, ProgramNameAddress(program).c_str(), 8)) return 2;
        if (!WriteWords(unit, program, body, "R000700", kProgramWords)) return 2;
        // The program is stamped with the moment of transmission; no date is taken from the image.
        double now = datetime::now();
        if (!TransferProgramDate(unit, program, now, 1)) return 2;
        short one = 1;
        if (!WriteWords(unit, program, &one, "R047068", 1)) return 2;
        return 0;
    }
    // Deleting lowers the "exists" flag only. Name, date and body stay in the unit's memory, but
    // the read above then returns 1.
    if (kind == 2) {
        short zero = 0;
        return WriteWords(unit, program, &zero, "R047068", 1) ? 0 : 2;
    }
    return 0;
}

// The flags go down in one write before the bodies are wiped, so if a later write fails the
// programs already read as absent. The zero array serves both lengths. Names and dates are not
// touched.
bool TWinComms::ClearPrograms(int unit) {
    short zeros[kProgramWords] = {};
    if (!WriteWords(unit, 1, zeros, "R047068", kPrograms)) return false;
    for (int n = 1; n <= kPrograms; ++n)
        if (!WriteWords(unit, n, zeros, "R000700", kProgramWords)) return false;
    return true;
}

// ---- tools ----

void TWinComms::ConvertToolRecord(ToolRecord& record, short* words, int dir) {
    // The cursor calls below define the layout, and other methods rely on the resulting word
    // numbers: Offset_gear is word 12 (R000212), the tool type starts at word 18 (R000218),
    // Encoder_Pulse is at word 46 and OverrideUuseFlag is word 48 (R000248). Inserting or
    // reordering a call breaks those direct accesses too.
    if (dir != 0 && dir != 1) return;
    short w[kToolWords];
    if (dir == 0) std::memcpy(w, words, sizeof w);
    // Fields are converted in a copy, and the caller's record is replaced in one step at the end
    // when dir is 0.
    ToolRecord r = record;
    WordCursor c(w, dir);
    c.Scaled(r.Full_scale, 100);
    c.Scaled(r.Gear_rate, 100);
    c.Word(r.CAL_voltage);
    c.Word(r.CAL_alowance);
    c.Word(r.ZERO_alowance);
    c.Word(r.Lead);
    c.Scaled(r.Maxmum_stroke, 100);
    c.Word(r.Override_rate);
    c.Word(r.Full_scale_out);
    c.Word(r.Offset_gear);
    c.Word(r.CAL_mode);
    c.Word(r.ZERO_mode);
    c.Word(r.Origin_mode);
    c.Word(r.Motor_EEPROM_pos);
    c.Word(r.acc_time);
    // The tool type travels blank-padded with the bytes of each word swapped.
    char type[16];
    std::memcpy(type, r.Tool_type_name, 16);
    if (dir == 1) {
        PadBlanks(type, 16);
        SwapBytes(type, 16);
    }
    c.Text(type, 16);
    if (dir == 0) {
        SwapBytes(type, 16);
        TrailingBlanksToNul(type, 16);
        std::memcpy(r.Tool_type_name, type, 16);
    }
    // These two texts go through without the padding and byte swap that the tool type gets.
    c.Text(r.Motor_type_name, 16);
    c.Text(r.Model_number, 16);
    c.Scaled(r.Trq_Curnt_Gain, 100);
    c.Scaled(r.Trq_Curnt_Offset, 100);
    c.Bits(r.Encoder_Pulse);
    c.Word(r.OverrideUuseFlag);
    c.Word(r.TDKind);
    c.Scaled(r.TrqInpMax, 100);
    c.Word(r.TrqCoef);
    c.Word(r.SpdInpMax);
    c.Scaled(r.Gear_rate_fine, 1000);
    c.Word(r.reserved112);
    c.Word(r.LoadCorrectionFlg);
    c.Words(r.LoadCorrectionA);
    c.Words(r.LoadCorrectionB);
    c.Words(r.LoadCorrectionC);
    c.Words(r.reserved128);
    c.Word(r.orgn_drct);
    c.Word(r.reserved166);
    c.Q16(r.orgn_spd_Q16);
    c.Q16(r.creep_spd_Q16);
    c.Word(r.orgn_snsr_lgic);
    c.Word(r.target);
    c.Words(r.reserved180);
    c.Q16(r.kp_id_Q16);
    c.Q16(r.ki_id_Q16);
    c.Q16(r.kp_iq_Q16);
    c.Q16(r.ki_iq_Q16);
    c.Word(r.crnt_gain_dly);
    c.Word(r.spd_gain_dly);
    c.Q16(r.kp_omega_Q16);
    c.Q16(r.ki_omega_Q16);
    c.Q16(r.stp_spd1_Q16);
    c.Q16(r.stp_spd_rate_Q16);
    c.Q16(r.acc_rps_stp1_Q16);
    c.Q16(r.acc_rps_rate_Q16);
    c.Q16(r.ki_pos_Q16);
    c.Word(r.pos_itg_time);
    c.Word(r.reserved246);
    c.Bits(r.itg_pos_lmt);
    c.Bits(r.in_position);
    c.Word(r.E_thrmal_snstv);
    c.Word(r.thrs_rgn_thrm);
    c.Word(r.thrs_pb_thrm);
    c.Word(r.SoftServoOffTime);
    c.Words(r.reserved264);
    c.Word(r.Encoder_type);
    c.Word(r.mag_pole_N);
    c.Word(r.enc_offset);
    c.Word(r.reserved286);
    c.Q16(r.ratd_crnt_Q16);
    c.Q16(r.max_ratd_crnt_Q16);
    c.Q16(r.max_spd_Q16);
    c.Q16(r.Ke_Q16);
    c.Q16(r.La_Q16);
    c.Word(r.enc_base_reso);
    c.Word(r.enc_magnify);
    c.Q16(r.spd_Imax_Q16_if);
    c.Q16(r.i_Smax_Q16_if);
    if (dir == 0)
        record = r;
    else
        std::memcpy(words, w, sizeof w);
}

// Returns 0 when the names match, 1 when they differ and 2 when the unit cannot be read. The given
// name is padded with blanks first, since the unit's name is blank-padded: "T1" has to compare
// equal to "T1" plus 14 blanks.
int TWinComms::CompareToolType(int unit, int block, const char name[16]) {
    char mine[16];
    std::memcpy(mine, name, 16);
    PadBlanks(mine, 16);
    short w[8] = {};
    if (!ReadWords(unit, block, w, "R000218", 8)) return 2;
    char theirs[16];
    std::memcpy(theirs, w, 16);
    SwapBytes(theirs, 16);
    return std::memcmp(mine, theirs, 16) == 0 ? 0 : 1;
}

// Reading returns 0 done, 1 slot empty, 2 failed. Writing returns 0 done, 2 failed or a value that
// does not fit, 3 the command word took an unexpected value, 4 restart needed, 5 tool type changed
// while the torque-adjust table is in use. Directions other than 0 and 1 do nothing.
int TWinComms::TransferTool(int unit, int block, ToolRecord& record, int dir) {
    if (dir == 0) {
        short w = 0;
        if (!ReadWords(unit, block, &w, "R000680", 1)) return 2;
        if (w == 0) return 1;
        short words[kToolWords];
        if (!ReadWords(unit, block, words, "R000200", kToolBlockWords)) return 2;
        // The motor block is addressed through block 1 whatever tool block was asked for, both
        // here and when writing.
        if (!ReadWords(unit, 1, words + kToolBlockWords, "R000660", kMotorBlockWords)) return 2;
        ConvertToolRecord(record, words, 0);
        return 0;
    }
    if (dir != 1) return 0;
    ToolRecord copy = record;
    int result = 0;
    // The comparison has to run before the write, which overwrites the type stored on the unit.
    switch (CompareToolType(unit, block, copy.Tool_type_name)) {
        case 2:
            return 2;
        case 1: {
            short inUse = 0;
            if (!ReadWords(unit, 1, &inUse, "R503000", 1)) return 2;
            result = inUse == 1 ? 5 : 4;
            break;
        }
        default:
            break;
    }
    short oldWord12 = 0;
    // Word 12 holds Offset_gear. Its old value is fetched before the write so that a change can
    // still be noticed at the end.
    if (!ReadWords(unit, block, &oldWord12, "R000212", 1)) return 2;
    // Derived afresh from the two encoder fields, so the caller's Encoder_Pulse is ignored: 2048
    // times 4 gives 8192. The unsigned product wraps on overflow instead of being undefined.
    copy.Encoder_Pulse = int32_t(uint32_t(copy.enc_base_reso) * uint32_t(copy.enc_magnify));
    // The same ratio is sent at two scales, 100 and 1000: 12.5 goes out as 1250 and as 12500. Both
    // derived fields change only the copy, not the caller's record.
    copy.Gear_rate_fine = copy.Gear_rate;
    // A value its words cannot hold would go out as 0: nothing is written (windows check first).
    if (!wordfit::ToolRecordValues(copy).empty()) return 2;
    short words[kToolWords];
    ConvertToolRecord(copy, words, 1);
    short one = 1;
    if (!WriteWords(unit, block, words, "R000200", kToolBlockWords)) return 2;
    // This is the word the read direction checks; it marks the slot as filled once the tool block
    // is in place.
    if (!WriteWords(unit, block, &one, "R000680", 1)) return 2;
    if (!WriteWords(unit, 1, words + kToolBlockWords, "R000660", kMotorBlockWords)) return 2;
    // With an unchanged tool type, commands 3 and 12 are run at once. After a type change neither
    // is sent; C001400 is set instead and the caller gets 4 or 5.
    if (result == 0) {
        int d = SendCommand(unit, 3);
        // SendCommand's 1 and 2 are moved up to 2 and 3, because 1 already means an empty slot
        // when reading.
        if (d != 0) return d + 1;
        d = SendCommand(unit, 12);
        if (d != 0) return d + 1;
    } else {
        if (!WriteWords(unit, 1, &one, "C001400", 1)) return 2;
    }
    // A changed Offset_gear word asks for a restart (4), but never hides a changed tool type
    // whose torque-adjust table is in use (5): that table must still be cleared by the caller.
    if (uint16_t(words[12]) != uint16_t(oldWord12) && result == 0) result = 4;
    return result;
}

// Writes the code to the command register and polls until the unit sets it back to 0. Returns 0
// when that happens, 1 when the link fails or the polls run out, 2 when the register holds some
// other value.
int TWinComms::SendCommand(int unit, short code) {
    if (!WriteWords(unit, 1, &code, "C000324", 1)) return 1;
    Pause(Timing.CommandFirstWait);
    for (int i = 0; i < Timing.CommandPolls; ++i) {
        short v = 0;
        // One failed read is forgiven after a pause; a second in a row ends the wait.
        if (!ReadWords(unit, 1, &v, "C000324", 1)) {
            Pause(Timing.CommandPoll);
            if (!ReadWords(unit, 1, &v, "C000324", 1)) return 1;
        }
        if (v == 0) return 0;
        // The register should show the code until the unit is finished. After sending 3, reading
        // 12 means the outcome of this command can no longer be told.
        if (v != code) return 2;
        Pause(Timing.CommandPoll);
    }
    return 1;
}

bool TWinComms::WriteMotorParameters(int unit, const MotorParameterBlock& block) {
    // The cursor takes its fields by reference for both directions, so it works on a copy of the
    // const block.
    MotorParameterBlock b = block;
    short w[16] = {};
    WordCursor c(w, 1);
    c.Q16(b.SpeedCommand);
    c.Bits(b.TargetPosition);
    c.Bits(b.Reserved1);
    c.Q16(b.SpeedLimit);
    c.Q16(b.CurrentLimit);
    c.Scaled(b.Reserved2, 100);
    c.Word(b.OptionFlags);
    c.Word(b.OperationMode);
    // Six two-word fields and two single words come before this one, so CommandCode is word 14 and
    // lands on C000324, the register SendCommand uses. The block therefore carries its own
    // command, and nothing here waits for its completion.
    c.Word(b.CommandCode);
    w[15] = 0;
    return WriteWords(unit, 1, w, "C000310", 16);
}

bool TWinComms::SwitchCalSignal(int unit, const int& on, int dir) {
    if (dir != 1) return true;
    // Code 10 switches on and 11 off. It goes straight to the command register without
    // SendCommand's polling, so true means written, not carried out.
    short code = on != 0 ? 10 : 11;
    return WriteWords(unit, 1, &code, "C000324", 1);
}

// Mode 0 reads the live voltage and torque, 1 reads the settings, 2 writes them, 3 reads a torque
// value the unit holds ready, 4 writes just the two override words. Other modes do nothing and
// return true.
bool TWinComms::TransferToolProofread(int unit, ToolProofreadRecord& record, int mode,
                                      bool keepScale) {
    // Words of the 82-word block at "R000200" used here.
    enum {
        kFullScale = 0,
        kCalVoltage = 4,
        kCalAllowance = 5,
        kZeroAllowance = 6,
        kOverride = 10,
        kFullScaleOut = 11,
        kOffsetGear = 12,
        kOverrideUse = 48
    };
    short tool[82] = {};
    switch (mode) {
        case 0: {
            short ad[5] = {};
            if (!ReadWords(unit, 1, ad, "C000462", 5)) return false;
            if (!ReadWords(unit, 1, tool, "R000200", 82)) return false;
            float full = 0;
            ConvertScaled(&full, tool + kFullScale, 100, 0);
            double a = ad[0];
            // Raw 0 is the middle of the range and -2048 its bottom. With a full scale output of
            // 1000, raw 0 gives 0.5 * 10 = 5.0 and raw 1024 gives 7.5; the torque for 1024 is half
            // the full scale.
            record.voltage = float((a + 2048.0) / 4096.0 * (tool[kFullScaleOut] * 0.01));
            double torque = a / 2048.0 * full;
            // Bit 1 of Offset_gear reverses the sign of the torque; the voltage keeps its own.
            if (tool[kOffsetGear] & 2) torque = -torque;
            record.torque = float(torque);
            return true;
        }
        case 1: {
            if (!ReadWords(unit, 1, tool, "R000200", 82)) return false;
            short inUse = 0;
            if (!ReadWords(unit, 1, &inUse, "R503000", 1)) return false;
            ConvertScaled(&record.maxTorque, tool + kFullScale, 100, 0);
            record.fullScaleOut = tool[kFullScaleOut];
            record.calVoltage = tool[kCalVoltage];
            record.calAllowance = tool[kCalAllowance];
            record.zeroAllowance = tool[kZeroAllowance];
            record.overrideRate = tool[kOverride];
            record.overrideUse = tool[kOverrideUse];
            record.torqueAdjustUse = inUse;
            return true;
        }
        case 2: {
            // A full scale its words cannot hold would go out as 0: nothing is written.
            if (!keepScale && !wordfit::ScaledFits(record.maxTorque, 100)) return false;
            // The block is read, changed and written back whole, so words not set below keep the
            // unit's values. With keepScale that includes full scale, full scale output and
            // calibration voltage.
            if (!ReadWords(unit, 1, tool, "R000200", 82)) return false;
            if (!keepScale) {
                float full = record.maxTorque;
                ConvertScaled(&full, tool + kFullScale, 100, 1);
                tool[kFullScaleOut] = record.fullScaleOut;
                tool[kCalVoltage] = record.calVoltage;
            }
            tool[kCalAllowance] = record.calAllowance;
            tool[kZeroAllowance] = record.zeroAllowance;
            tool[kOverride] = record.overrideRate;
            tool[kOverrideUse] = record.overrideUse;
            if (!WriteWords(unit, 1, tool, "R000200", 82)) return false;
            // The use flag lies outside the tool block and needs its own write. Command 3 follows
            // only when both writes succeeded.
            short inUse = record.torqueAdjustUse;
            if (!WriteWords(unit, 1, &inUse, "R503000", 1)) return false;
            // A command that the unit does not complete fails the operation.
            return SendCommand(unit, 3) == 0;
        }
        case 3: {
            short w[2] = {};
            if (!ReadWords(unit, 1, w, "C000336", 2)) return false;
            ConvertScaled(&record.torque, w, 100, 0);
            return true;
        }
        case 4: {
            short v = record.overrideRate;
            // R000210 and R000248 are words 10 and 48 of the tool block, written singly so that
            // the rest of the block need not be read and sent back.
            if (!WriteWords(unit, 1, &v, "R000210", 1)) return false;
            v = record.overrideUse;
            if (!WriteWords(unit, 1, &v, "R000248", 1)) return false;
            // A command that the unit does not complete fails the operation.
            return SendCommand(unit, 3) == 0;
        }
        default:
            return true;
    }
}

bool TWinComms::TransferToolCalWords(int unit, short values[4], int dir) {
    // The caller's four values are, in order, override use, override rate, zero allowance and
    // calibration allowance.
    static const int kPlaces[4] = {48, 10, 6, 5};  // R000248, R000210, R000206, R000205
    short tool[82] = {};
    // The read serves both directions: it supplies the values for 0, and for 1 the other 78 words
    // that must go back unchanged.
    if (!ReadWords(unit, 1, tool, "R000200", 82)) return false;
    if (dir == 0) {
        for (int i = 0; i < 4; ++i) values[i] = tool[kPlaces[i]];
        return true;
    }
    if (dir != 1) return true;
    for (int i = 0; i < 4; ++i) tool[kPlaces[i]] = values[i];
    if (!WriteWords(unit, 1, tool, "R000200", 82)) return false;
    // A command that the unit does not complete fails the operation.
    return SendCommand(unit, 3) == 0;
}

bool TWinComms::WriteToolSwitch(int unit, int value, bool switchMode) {
    if (switchMode) {
        // In switch mode 0 is sent as 2 and anything else as 1. Otherwise the value itself goes,
        // cut to 16 bits, to the neighbouring word.
        short v = value == 0 ? 2 : 1;
        return WriteWords(unit, 1, &v, "C000467", 1);
    }
    short v = short(value);
    return WriteWords(unit, 1, &v, "C000466", 1);
}

// Kind 0 reads the table, 1 writes it, 2 clears it on the unit; other kinds return true. The table
// may be null for kind 2, while 0 and 1 then return false.
bool TWinComms::TransferTorqueAdjustTable(int unit, TorqueAdjustTable* table, int kind) {
    const int rows = TorqueAdjustTable::Rows;
    if (kind == 0) {
        if (!table) return false;
        *table = TorqueAdjustTable{};
        // Each torque takes two words. Between R503010 and R503050 there are 40 words, so more
        // than 20 rows would run one column into the next.
        short first[2 * rows], second[2 * rows], flags[rows], tool[2], ctrl[2];
        // The curve is not read back; its part of the table keeps the defaults set above.
        if (!ReadWords(unit, 1, first, "R503010", 2 * rows) ||
            !ReadWords(unit, 1, second, "R503050", 2 * rows) ||
            !ReadWords(unit, 1, flags, "R503090", rows) ||
            !ReadWords(unit, 1, tool, "R000200", 2) || !ReadWords(unit, 1, ctrl, "R000250", 2))
            return false;
        TorqueAdjustTable& t = *table;
        for (int i = 0; i < rows; ++i) {
            ConvertScaled(&t.first[i], first + 2 * i, 100, 0);
            ConvertScaled(&t.second[i], second + 2 * i, 100, 0);
            t.inUse[i] = flags[i];
        }
        ConvertScaled(&t.toolMaxTorque, tool, 100, 0);
        ConvertScaled(&t.controllerMaxTorque, ctrl, 100, 0);
        for (int i = 0; i < rows; ++i) {
            // The cast makes a negative flag count as too large as well (-1 becomes 65535), so
            // anything but 0 and 1 empties the row.
            if (uint16_t(t.inUse[i]) > 1) {
                t.inUse[i] = 0;
                t.first[i] = 0;
                t.second[i] = 0;
            }
            if (t.first[i] < 0 || t.first[i] > t.controllerMaxTorque) t.first[i] = 0;
            const float f = t.first[i];
            // The second torque must lie within 10 percent of the first: for 50 that is 45 to 55.
            // When the first was set to 0, the range shrinks to 0 and the second is dropped with
            // it.
            if (t.second[i] < f - f * 0.1f || t.second[i] > f * 1.1f) t.second[i] = 0;
        }
        return true;
    }
    if (kind == 1) {
        if (!table) return false;
        // A torque or curve value its words cannot hold would go out as 0: nothing is written.
        if (!wordfit::TorqueAdjustValues(*table).empty()) return false;
        TorqueAdjustTable t = *table;
        short count = 0;
        for (int i = 0; i < rows; ++i)
            if (t.inUse[i] != 0) ++count;
        short first[2 * rows], second[2 * rows], flags[rows];
        std::vector<short> curve(2 * TorqueAdjustTable::CurvePoints);
        for (int i = 0; i < rows; ++i) {
            ConvertScaled(&t.first[i], first + 2 * i, 100, 1);
            ConvertScaled(&t.second[i], second + 2 * i, 100, 1);
            flags[i] = t.inUse[i];
        }
        uint16_t sum = 0;
        for (int i = 0; i < TorqueAdjustTable::CurvePoints; ++i)
            ConvertScaled(&t.curve[i], curve.data() + 2 * i, 100, 1);
        // The checksum is the 16-bit sum of the curve words alone and wraps: 0xFFFF plus 2 gives
        // 1. The rows are not part of it.
        for (short w : curve) sum = uint16_t(sum + uint16_t(w));
        short checksum = short(sum);
        // The chain stops at the first failed write, and what went out before it stays on the
        // unit. The use flag at R503000 is not set here; TransferToolProofread writes it in mode
        // 2.
        return WriteWords(unit, 1, &checksum, "R503001", 1) &&
               WriteWords(unit, 1, &count, "R503002", 1) &&
               WriteWords(unit, 1, first, "R503010", 2 * rows) &&
               WriteWords(unit, 1, second, "R503050", 2 * rows) &&
               WriteWords(unit, 1, flags, "R503090", rows) &&
               WriteWords(unit, 1, curve.data(), "R503110", 2 * TorqueAdjustTable::CurvePoints);
    }
    if (kind == 2) {
        short zeros[2 * rows] = {};
        // Three words from R503000 cover the use flag, the checksum and the row count. The curve
        // at R503110 is left as it is.
        return WriteWords(unit, 1, zeros, "R503000", 3) &&
               WriteWords(unit, 1, zeros, "R503010", 2 * rows) &&
               WriteWords(unit, 1, zeros, "R503050", 2 * rows) &&
               WriteWords(unit, 1, zeros, "R503090", rows);
    }
    return true;
}

// ---- tool microcontroller ----

bool TWinComms::SetToolLinkFlag(int unit, short value) {
    return WriteWords(unit, 1, &value, "D008616", 1);
}

bool TWinComms::SetToolLinkMode(int unit, short value) {
    return WriteWords(unit, 1, &value, "C000425", 1);
}

// Sends a 12-byte frame up to three times and looks for its reply up to three times after each
// send. The reply array is filled only when true is returned.
bool TWinComms::ExchangeToolMcuFrame(int unit, const char request[12], short option,
                                     short reply[6]) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        short req[16] = {};
        int length = 0;
        for (int k = 0; k < 12; ++k) {
            const uint8_t b = uint8_t(request[k]);
            // The length grows only while no zero byte has come before: 41 00 42 counts as 1,
            // although the 42 is still sent.
            if (length == k && b != 0) length = k + 1;
            // The first byte of each pair goes into the low half of the word: 0x01, 0x52 become
            // 0x5201.
            if (k % 2 == 0)
                req[k / 2] = short(uint16_t(req[k / 2]) | b);
            else
                req[k / 2] = short(uint16_t(req[k / 2]) | (b << 8));
        }
        req[6] = short(length);
        // The 15 words run from C000410 to C000424: frame, length, seven zeros over the reply area
        // at C000417, then the option. The zeros wipe an earlier reply before the new one is
        // awaited.
        req[14] = option;
        ++ToolMcuCounter[McuRequests];
        if (!WriteWords(unit, 1, req, "C000410", 15)) {
            ++ToolMcuCounter[McuWriteErrors];
            continue;
        }
        bool mismatch = false;
        for (int read = 0; read < 3; ++read) {
            short rep[8] = {};
            if (!ReadWords(unit, 1, rep, "C000417", 8)) {
                ++ToolMcuCounter[McuReplyReadErrors];
                continue;
            }
            // This is C000424, the word that took the option. The reply counts as ready only once
            // it reads 0.
            if (rep[7] != 0) {
                ++ToolMcuCounter[McuNotReady];
                continue;
            }
            // The high half of word 0 is the second byte of the frame; a reply belongs to this
            // request when it repeats that byte.
            if ((uint16_t(rep[0]) >> 8) == (uint16_t(req[0]) >> 8)) {
                std::memcpy(reply, rep, 6 * sizeof(short));
                // Counts a success that came after a mismatch within the same attempt; a new
                // attempt starts with the mark cleared.
                if (mismatch) ++ToolMcuCounter[McuLateSuccess];
                return true;
            }
            ++ToolMcuCounter[McuMismatches];
            mismatch = true;
            short resync = 2;
            // The resync goes into the same word that the ready check reads, so the next read
            // counts as not ready until that word is 0 again. A failed write is counted but does
            // not end the attempt.
            if (!WriteWords(unit, 1, &resync, "C000424", 1)) ++ToolMcuCounter[McuWriteErrors];
        }
    }
    return false;
}
