// Whether a value a window is about to write fits the controller words it travels in.
//
// The value codecs of TWinComms turn a scaled value (x 100 or x 1000 in two words) or a 16.16
// fixed-point value that does not fit 32 bits into 0. That is right for reading, never for a
// write: a window that sends such values checks them here first and refuses the whole write
// with a message naming the field and its range (see TWinComms::TransferTool and friends,
// which refuse the same records as a last guard and write nothing).
#pragma once

#include <string>
#include <vector>

struct ProgramImage;
struct ToolRecord;
struct TorqueAdjustTable;

namespace wordfit {

// A value that does not fit: the field's name and the range its words can hold.
struct Unfit {
    std::string field;
    std::string range;  // e.g. "-21474836.48 to 21474836.47"
};

// A value sent as (value +- 0.0001) x divisor cut toward zero in two words (32-bit signed).
bool ScaledFits(double value, int divisor);
// A value sent as value x 65536 cut toward zero in two words.
bool Q16Fits(double value);
// A value sent in one word as a signed or unsigned 16-bit whole number.
bool WordFits(double value, bool isSigned);

std::string ScaledRange(int divisor);
std::string Q16Range();
std::string WordRange(bool isSigned);

// The scaled and 16.16 fields of a tool record that a transmit would not send as they are.
std::vector<Unfit> ToolRecordValues(const ToolRecord& record);
// The torque rows and curve points of a torque-adjust table send; rows are named as the
// editor shows them ("No 3 ZEV Torque", "No 3 Def Torque").
std::vector<Unfit> TorqueAdjustValues(const TorqueAdjustTable& table);

// The scaled values of a program image (limit blocks and steps), named as "Final 4" (block,
// item 1 to 21 of its seven triples) and "Step 5 Speed".
std::vector<Unfit> ProgramImageValues(const ProgramImage& image);

// "field: range" lines, one per value, for a message's detail.
std::string Describe(const std::vector<Unfit>& values);

}  // namespace wordfit
