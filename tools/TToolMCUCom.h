// The link to a tool's own microcontroller. The program reaches it only through a mailbox of
// the spindle's unit (TWinComms::ExchangeToolMcuFrame): every request is a short ASCII frame
//   '@', command letter, [item letter], data, two checksum characters, LF
// of at most 12 characters, and the tool answers with a frame of the same layout repeating the
// command letter (and the item). The checksum is the 8-bit sum of the characters before it,
// written as two characters '0' + nibble, high nibble first ('0'..'?').
//
// Commands: 'G' read an item, 'D' write an item, 'E' store the written items in the tool
// (handed to the unit with mode 21), 'H' switch (item 'C' CAL on, 'D' CAL off), 'A' read the
// A/D value. Items: A tool ID, B/H/I the three parts of the tool type, C full scale, D
// full-scale output, E CAL voltage (D and E as three nibble characters), F proofreading date,
// G torque coefficient, J/K the first and last six digits of the total operations.
//
// The caller puts the spindle into the tool-link mode before the first request and takes it
// out afterwards (TWinComms::SetToolLinkMode / SetToolLinkFlag); this class does not. GUI
// thread only; every operation returns after its last controller access.
#pragma once

#include <cstdint>
#include <string>

#include "tools/ToolMcuRecord.h"

class TWinComms;

class TToolMCUCom {
public:
    static constexpr int kFrameMax = 12;  // characters of a frame, LF included

    // comms: the controller link to use; null uses the program's one (WinComms) at each call.
    explicit TToolMCUCom(TWinComms* comms = nullptr);

    // The spindle (unit 1..32) every following request goes to. Requests fail until one is set.
    void SetSpindle(int spindle);
    int Spindle() const { return spindle_; }

    // dir 0 reads the whole record (zeroed first), 1 writes it; the eight item groups go in
    // the order tool ID, tool type, full scale, full-scale output, CAL voltage, date, torque
    // coefficient, total operations, and a failed group does not stop the others. With commit
    // the store request follows whatever the groups gave. Read: 0 all groups, 1 some, 2 none.
    // Write: 0 all groups, 2 otherwise.
    int TransferToolRecord(ToolMcuRecord& record, int dir, bool commit);
    // The store request ('E', mode 21); when the tool answered, command 12 (tool save) is
    // written to the unit's command register without waiting for it to return to 0.
    void CommitToolRecord();
    // The tool's A/D value - 2048 - the unit's zero offset "C000466", negated when bit 1 of the
    // unit's "R000212" is set; zeroOffset receives the offset used. False at any failed step.
    bool ReadToolAd(int16_t& value, int16_t& zeroOffset);
    // The tool's CAL signal on or off.
    bool SetToolCal(bool on);
    // dir 0 reads the count (J then K); 1 writes it (J, K) and then to the unit's word pair
    // "R047236" (high word first); other directions do nothing and succeed.
    bool TransferTotalOperations(int32_t& count, int dir);

    // One request without data. On success text holds the reply's data characters, as they
    // stand or (nibble) each as the upper-case hexadecimal digit of its low 4 bits.
    bool SendReadRequest(char command, char item, bool nibble, std::string& text);
    // One request with data: digits 0 sends data as it stands; n > 0 reads data as a decimal
    // number and sends its low 4n bits as n nibble characters; -1 sends no data and hands the
    // frame over with mode 21. Null data sends no data. Data that holds a character other than
    // printable ASCII, or that would make the frame longer than 12 characters, fails.
    bool SendWriteRequest(char command, char item, int digits, const char* data);

    // make: appends the two checksum characters, LF and NUL after the frame's characters (the
    // buffer holds kFrameMax + 1 bytes; false when they would not fit). Otherwise checks a
    // received frame: false when it is too short to hold '@', a letter, the checksum and the
    // LF, or when the two characters before the LF do not match the sum of those before them.
    static bool FrameChecksum(char* frame, bool make);
    // Characters up to and including the LF, looking at no more than kFrameMax characters; a
    // NUL before any LF ends the frame there.
    static int FrameLength(const char* frame);

private:
    TWinComms* Comms() const;
    bool Request(char command, char item, const std::string& data, short mode,
                 std::string* replyData);
    bool TransferText(char item, char* field, int fieldSize, int width, int dir);
    bool TransferToolType(char* field, int dir);
    bool TransferDecimal(char item, int32_t& value, int width, int dir);
    bool TransferNibbles(char item, int16_t& value, int dir);

    TWinComms* comms_;
    int spindle_ = 0;
};
