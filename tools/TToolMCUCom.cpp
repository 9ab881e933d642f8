/*
 * Carries out operations on a tool's microcontroller as short request and reply frames passed
 * through the controller link. The record transfer calls one group method per item, these call the
 * read or write request, and both end in Request, which builds the frame, exchanges it and checks
 * the reply. A failure at any level comes back as false, and the record transfer condenses its
 * groups into one code. The spindle has to be set first, because its initial 0 makes every request
 * fail.
 */
#include "tools/TToolMCUCom.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/TWinComms.h"

namespace {

// Item writes go out in this mode too; only the store request uses the other one.
const short kModeRequest = 1;
const short kModeStore = 21;

bool Printable(char c) {
    return c >= 0x20 && c <= 0x7E;
}

// A whole decimal text read as a number; anything else (also out of range) reads as 0.
long long DecimalValue(const std::string& text, long long low, long long high) {
    if (text.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Leading blanks are accepted by strtoll, trailing ones are not: "  42" gives 42, "42 " gives
    // 0. A caller cannot tell a real 0 from unreadable text.
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < low || v > high) return 0;
    return v;
}

// Upper-case hexadecimal text read as a number; anything else reads as 0.
long HexValue(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 16);
    return *end == '\0' ? v : 0;
}

// A decimal value in exactly width characters ("%w.wd"); false when it does not fit.
bool FixedDecimal(long long value, int width, std::string& out) {
    char b[32];
    // The width is a minimum for snprintf, so a longer result betrays a value that does not fit.
    // The sign counts: at width 6, -5 becomes "-00005" and 1234567 is refused.
    const int n = std::snprintf(b, sizeof b, "%0*lld", width, value);
    if (n != width) return false;
    out = b;
    return true;
}

// A text blank-padded and cut to width ("%-w.ws").
std::string PaddedText(const char* text, int width) {
    std::string s(text, strnlen(text, size_t(width)));
    s.resize(size_t(width), ' ');
    return s;
}

}  // namespace

TToolMCUCom::TToolMCUCom(TWinComms* comms) : comms_(comms) {}

void TToolMCUCom::SetSpindle(int spindle) {
    spindle_ = spindle;
}

TWinComms* TToolMCUCom::Comms() const {
    return comms_ ? comms_ : WinComms;
}

int TToolMCUCom::FrameLength(const char* frame) {
    for (int i = 0; i < kFrameMax; ++i) {
        if (frame[i] == '\0') return i;
        if (frame[i] == '\n') return i + 1;
    }
    // Without an LF or NUL the full length is returned; the checksum test then rejects the frame,
    // as its last character is no LF.
    return kFrameMax;
}

bool TToolMCUCom::FrameChecksum(char* frame, bool make) {
    auto sumOf = [&](int n) {
        unsigned sum = 0;
        for (int i = 0; i < n; ++i) sum += uint8_t(frame[i]);
        return uint8_t(sum);
    };
    if (make) {
        // At most 9 characters may precede the checksum. Example: "@GA" sums to 0x40 + 0x47 + 0x41
        // = 0xC8, so '<' ('0' + 12) and '8' are appended, then the LF.
        const int n = int(strnlen(frame, kFrameMax + 1));
        if (n + 3 > kFrameMax) return false;
        const uint8_t sum = sumOf(n);
        frame[n] = char('0' + (sum >> 4));
        frame[n + 1] = char('0' + (sum & 0x0F));
        frame[n + 2] = '\n';
        frame[n + 3] = '\0';
        return true;
    }
    const int length = FrameLength(frame);
    // '@', the command letter, two checksum characters and the LF at least.
    if (length < 5 || frame[length - 1] != '\n') return false;
    const uint8_t sum = sumOf(length - 3);
    return frame[length - 3] == char('0' + (sum >> 4)) &&
           frame[length - 2] == char('0' + (sum & 0x0F));
}

// Sends one frame and succeeds only when a reply with a matching checksum returns. replyData is
// written only on success.
bool TToolMCUCom::Request(char command, char item, const std::string& data, short mode,
                          std::string* replyData) {
    TWinComms* comms = Comms();
    if (!comms || spindle_ < 1 || spindle_ > TWinComms::kUnits) return false;
    // An LF or NUL inside the data would end the frame early for the length and checksum code.
    for (char c : data)
        if (!Printable(c)) return false;
    char frame[24] = {};
    int n = 0;
    frame[n++] = '@';
    frame[n++] = command;
    if (item != 0) frame[n++] = item;
    // The head and the three closing characters leave room for 6 data characters with an item
    // letter, 7 without.
    if (n + int(data.size()) + 3 > kFrameMax) return false;
    std::memcpy(frame + n, data.data(), data.size());
    if (!FrameChecksum(frame, true)) return false;

    short words[6] = {};
    if (!comms->ExchangeToolMcuFrame(spindle_, frame, mode, words)) return false;
    // Two characters to a word, the earlier one in the low byte.
    char reply[kFrameMax + 1] = {};
    // Six words fill 12 characters; the thirteenth byte of reply stays NUL.
    for (int k = 0; k < 6; ++k) {
        reply[2 * k] = char(uint16_t(words[k]) & 0xFF);
        reply[2 * k + 1] = char(uint16_t(words[k]) >> 8);
    }
    if (!FrameChecksum(reply, false)) return false;
    if (replyData) {
        const int start = item != 0 ? 3 : 2;
        const int end = FrameLength(reply) - 3;  // the checksum characters
        // A minimal 5-character reply to an item request has end 2 below start 3, which must give
        // empty data rather than a negative length.
        replyData->assign(end > start ? std::string(reply + start, size_t(end - start)) : "");
    }
    return true;
}

bool TToolMCUCom::SendReadRequest(char command, char item, bool nibble, std::string& text) {
    std::string data;
    if (!Request(command, item, "", kModeRequest, &data)) return false;
    // The tool's nibble characters run from '0' to '?', so ':' (0x3A) becomes 'A' and the text can
    // be read as hexadecimal.
    if (nibble)
        for (char& c : data) c = "0123456789ABCDEF"[uint8_t(c) & 0x0F];
    text = data;
    return true;
}

bool TToolMCUCom::SendWriteRequest(char command, char item, int digits, const char* data) {
    std::string out;
    short mode = kModeRequest;
    // Negative digits are tested first, so the store request ignores any data passed.
    if (digits < 0) {
        mode = kModeStore;
    } else if (data && digits == 0) {
        out = data;
    } else if (data) {
        // Only the low 4 x digits bits travel.
        const uint64_t v = uint64_t(DecimalValue(data, INT64_MIN, INT64_MAX));
        // High nibble first: 500 with 3 digits is 0x1F4 and goes out as "1?4".
        for (int i = digits - 1; i >= 0; --i) out += char('0' + ((v >> (4 * i)) & 0x0F));
    }
    return Request(command, item, out, mode, nullptr);
}

// ---- item groups ----

bool TToolMCUCom::TransferText(char item, char* field, int fieldSize, int width, int dir) {
    if (dir == 0) {
        std::string text;
        if (!SendReadRequest('G', item, false, text)) return false;
        // The field is cleared only after a good reply, so a failed read leaves it as it was;
        // copying at most fieldSize - 1 characters keeps the closing NUL.
        std::memset(field, 0, size_t(fieldSize));
        std::memcpy(field, text.data(), std::min(text.size(), size_t(fieldSize - 1)));
        return true;
    }
    const std::string text = width > 0 ? PaddedText(field, width)
                                       : std::string(field, strnlen(field, size_t(fieldSize)));
    return SendWriteRequest('D', item, 0, text.c_str());
}

// The type travels as three parts of six characters, placed at offsets 0, 6 and 12. The first
// failed part ends the transfer, so earlier parts may already be in the field or in the tool.
bool TToolMCUCom::TransferToolType(char* field, int dir) {
    static const char kItems[3] = {'B', 'H', 'I'};
    const int size = int(sizeof ToolMcuRecord::toolType);
    if (dir == 0) {
        std::memset(field, 0, size_t(size));
        for (int part = 0; part < 3; ++part) {
            std::string text;
            if (!SendReadRequest('G', kItems[part], false, text)) return false;
            const int at = 6 * part;
            std::memcpy(field + at, text.data(), std::min(text.size(), size_t(size - 1 - at)));
        }
        field[16] = '\0';  // the tool reads back 16 characters
        return true;
    }
    const std::string text = PaddedText(field, 18);
    for (int part = 0; part < 3; ++part)
        if (!SendWriteRequest('D', kItems[part], 0, text.substr(size_t(6 * part), 6).c_str()))
            return false;
    return true;
}

bool TToolMCUCom::TransferDecimal(char item, int32_t& value, int width, int dir) {
    if (dir == 0) {
        std::string text;
        if (!SendReadRequest('G', item, false, text)) return false;
        // A reply that is not a number still counts as a successful read, with value 0.
        value = int32_t(DecimalValue(text, INT32_MIN, INT32_MAX));
        return true;
    }
    std::string text;
    if (!FixedDecimal(value, width, text)) return false;  // it would not fit its width
    return SendWriteRequest('D', item, 0, text.c_str());
}

bool TToolMCUCom::TransferNibbles(char item, int16_t& value, int dir) {
    if (dir == 0) {
        std::string text;
        if (!SendReadRequest('G', item, true, text)) return false;
        value = int16_t(HexValue(text));
        return true;
    }
    // Decimal text is what the write request parses when digits is positive; it does the nibble
    // coding itself.
    const std::string text = std::to_string(value);
    return SendWriteRequest('D', item, 3, text.c_str());
}

bool TToolMCUCom::TransferTotalOperations(int32_t& count, int dir) {
    if (dir == 0) {
        std::string first, last;
        if (!SendReadRequest('G', 'J', false, first) || !SendReadRequest('G', 'K', false, last))
            return false;
        // The halves are joined as text before conversion, so the zeros leading the second half
        // keep their place: "000001" and "000005" give 1000005.
        count = int32_t(DecimalValue(first + last, INT32_MIN, INT32_MAX));
        return true;
    }
    if (dir != 1) return true;
    std::string text;
    if (!FixedDecimal(count, 12, text)) return false;
    if (!SendWriteRequest('D', 'J', 0, text.substr(0, 6).c_str()) ||
        !SendWriteRequest('D', 'K', 0, text.substr(6, 6).c_str()))
        return false;
    TWinComms* comms = Comms();
    // Reached only after the tool has taken both halves. A count of 70000 is 0x11170, giving the
    // words 1 and 0x1170.
    short words[2] = {short(uint16_t(uint32_t(count) >> 16)), short(uint16_t(uint32_t(count)))};
    return comms && comms->WriteWords(spindle_, 1, words, "R047236", 2);
}

int TToolMCUCom::TransferToolRecord(ToolMcuRecord& record, int dir, bool commit) {
    if (dir == 0) record = ToolMcuRecord{};
    int32_t coefficient = record.torqueCoefficient;
    // A braced list is evaluated left to right, which fixes the order of the groups. Every call
    // runs because the results are stored, not chained with &&.
    const bool done[8] = {
        TransferText('A', record.toolId, int(sizeof record.toolId), 6, dir),
        TransferToolType(record.toolType, dir),
        TransferDecimal('C', record.fullScale, 6, dir),
        TransferNibbles('D', record.fullScaleOut, dir),
        TransferNibbles('E', record.calVoltage, dir),
        TransferText('F', record.date, int(sizeof record.date), 0, dir),
        TransferDecimal('G', coefficient, 5, dir),
        TransferTotalOperations(record.totalOperations, dir),
    };
    if (dir == 0) record.torqueCoefficient = uint16_t(coefficient);
    // The outcome of the store request is not part of the returned code, which counts the eight
    // groups only.
    if (commit) CommitToolRecord();
    int good = 0;
    for (bool d : done) good += d ? 1 : 0;
    if (dir != 0) return good == 8 ? 0 : 2;
    return good == 8 ? 0 : good > 0 ? 1 : 2;
}

void TToolMCUCom::CommitToolRecord() {
    if (!SendWriteRequest('E', 0, -1, nullptr)) return;
    TWinComms* comms = Comms();
    short code = 12;
    if (comms) comms->WriteWords(spindle_, 1, &code, "C000324", 1);
}

bool TToolMCUCom::ReadToolAd(int16_t& value, int16_t& zeroOffset) {
    std::string text;
    if (!SendReadRequest('A', 0, true, text)) return false;
    TWinComms* comms = Comms();
    short zero = 0, toolWord = 0;
    if (!comms->ReadWords(spindle_, 1, &zero, "C000466", 1)) return false;
    if (!comms->ReadWords(spindle_, 1, &toolWord, "R000212", 1)) return false;
    // Example: "8A0" is 2208, less 2048 is 160; with a zero offset of 10 the value is 150, or -150
    // when bit 1 is set. Both outputs are assigned only after all reads have succeeded.
    int v = int(HexValue(text)) - 2048 - zero;
    if (toolWord & 2) v = -v;
    value = int16_t(v);
    zeroOffset = zero;
    return true;
}

bool TToolMCUCom::SetToolCal(bool on) {
    // The item letter alone carries the state, so the frame has no data.
    return SendWriteRequest('H', on ? 'C' : 'D', 0, nullptr);
}
