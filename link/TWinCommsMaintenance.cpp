// Maintenance, backup and settings operations of TWinComms: backup and restore of a unit's
// parameter image with the protected ranges of BackupException.zls, maintenance information
// and memo through the page mailbox "C000214", amplifier calibration, version class, fieldbus,
// port and "Others" settings, index, alarm history, collection flags and work setting.
#include <cstring>
#include <fstream>
#include <vector>

#include "link/ControllerDate.h"
#include "link/LinkStore.h"
#include "link/LinkUi.h"
#include "link/OpsWords.h"
#include "link/TWinComms.h"
#include "platform/CommaText.h"
#include "platform/Endian.h"
#include "platform/Home.h"

using namespace opswords;

namespace {

// The first area is covered without gaps: 200 words, then 100 blocks of 469 words up to word 47099
// (200 + 46900), then 900 words from 47100. The 131 progress steps are the 100 small and 31 large
// blocks; the 200-word and 900-word transfers move no bar. Change a block count and kBackupSteps
// must follow.
const int kSmallBlock = 469;
const int kSmallBlocks = 100;
const int kLargeBlock = 518;
const int kLargeBlocks = 31;
const int kBackupSteps = 131;

// Index words of a received image that are cleared (ring and history positions).
void ClearIndexWords(BackupImage& image) {
    // Words 47193 to 47195 and 47210 to 47215 are the index registers of the wave and numerical
    // rings, 47233 the alarm history index. An image holding zeros there restores a unit with its
    // rings at position 0 and not wrapped, instead of pointing at entries from the time of the
    // backup.
    for (int w = 47193; w <= 47195; ++w) image.words[w] = 0;
    for (int w = 47210; w <= 47215; ++w) image.words[w] = 0;
    image.words[47233] = 0;
}

// A whole number of 1 to 9 decimal digits; false when the text is none.
bool Digits(const std::string& s, long& out) {
    // Nine digits give at most 999999999, which fits even a 32-bit long, so the sum below cannot
    // overflow. A sign or a blank also fails, and out is then left as it was.
    if (s.empty() || s.size() > 9) return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// The controller address and the image word are kept apart because they differ in the second area:
// a transfer needs both, the address for the unit and the image word for the buffer.
struct ExceptionRange {
    long address;  // controller word number
    int image;     // image word
    int count;
};

// The usable lines of BackupException.zls (none when the file is missing or unreadable). A
// line that counts (an "R" first and more than 10 characters) but whose address is not "R" and
// six digits, or whose count is no whole number, is skipped and handed back through bad: read
// as address 0 it would protect the unit's first words instead of the range meant.
std::vector<ExceptionRange> LoadExceptionRanges(std::vector<std::string>* bad = nullptr) {
    std::vector<ExceptionRange> out;
    std::ifstream in(home::file("BackupException.zls"), std::ios::binary);
    if (!in) return out;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.size() <= 10 || line[0] != 'R') continue;
        const std::string item0 = commatext::item(line, 0);
        long d = 0, count = 0;
        if (item0.size() != 7 || !Digits(item0.substr(1), d) ||
            !Digits(commatext::item(line, 1), count)) {
            if (bad) bad->push_back(line);
            continue;
        }
        // A count of 0 is a well-formed number, so the line is dropped without being reported
        // through bad.
        if (count <= 0) continue;
        // In the first area the image word equals the controller address. A range that would run
        // past the area's end is dropped whole, not shortened; otherwise it would spill into the
        // image words of the second area.
        if (d <= 47999) {
            if (d + count > BackupImage::SecondArea) continue;
            out.push_back({d, int(d), int(count)});
        } else if (d >= 503000 && d <= 519575) {
            // Addresses from 503000 on are moved down to follow the first area in the image. An
            // address between 48000 and 502999 has no place in the image, matches neither branch
            // and is passed over without being reported.
            const long image = d - BackupImage::SecondAreaOffset;
            if (image + count > BackupImage::Words) continue;
            out.push_back({d, int(image), int(count)});
        }
    }
    return out;
}

// Mailbox page bytes: word k holds bytes 2k (low half) and 2k + 1.
void PageToWords(const unsigned char data[16], short words[8]) {
    // The bytes 0x34, 0x12 become the word 0x1234. Going through the endian helper keeps the
    // result the same whatever the byte order of the host.
    for (int k = 0; k < 8; ++k) words[k] = short(endian::getU16LE(data + 2 * k));
}
void WordsToPage(const short words[8], unsigned char data[16]) {
    for (int k = 0; k < 8; ++k) endian::putU16LE(data + 2 * k, uint16_t(words[k]));
}
// A 32-bit field inside a page: two words, high half first.
int32_t PageGet32(const unsigned char* p) {
    // Only the bytes inside each word are little endian: the bytes 01 00 02 00 are the words 1 and
    // 2 and give 0x00010002, that is 65538. Reading the four bytes as one little endian number
    // would swap the halves.
    return int32_t((uint32_t(endian::getU16LE(p)) << 16) | endian::getU16LE(p + 2));
}
void PagePut32(unsigned char* p, int32_t v) {
    endian::putU16LE(p, uint16_t(uint32_t(v) >> 16));
    endian::putU16LE(p + 2, uint16_t(uint32_t(v)));
}

// Reads (restore false) or writes the whole image of a unit block by block, the wait window's
// progress bar `bar` moving one step per block; the blocks stop at the first failure or when
// Cancel is pressed (cancelled set). False when a block failed.
bool TransferImageBlocks(TWinComms& c, TLinkUi& ui, int unit, short* w, bool restore, int bar,
                         bool& cancelled) {
    // Both directions share this one walk, so a restore puts each block back to the address the
    // backup took it from. Block numbers count from 1.
    auto transfer = [&](int block, short* at, const char* address, int count) {
        return restore ? c.WriteWords(unit, block, at, address, count)
                       : c.ReadWords(unit, block, at, address, count);
    };
    bool failed = !transfer(1, w, "R000000", 200);
    // The cancel state is asked before each block and only while nothing has failed, so after a
    // failure cancelled keeps its last value and the caller can tell the two apart.
    for (int k = 0; k < kSmallBlocks && !failed && !(cancelled = ui.WaitCancelled()); ++k) {
        // The last round, k = 99, starts at 200 + 46431 = 46631 and ends at word 47099, just
        // before the 900-word stretch that follows.
        const int first = 200 + kSmallBlock * k;
        failed = !transfer(1, w + first, Address('R', first).c_str(), kSmallBlock);
        ui.ProcessMessages();
        ui.WaitStep(bar);
    }
    // This stretch is transferred even when the loop above ended early. The result is therefore
    // only ever set to failed here, so that a good transfer does not hide an earlier failure.
    if (!transfer(1, w + 47100, "R047100", 900)) failed = true;
    for (int b = 1; b <= kLargeBlocks && !failed && !(cancelled = ui.WaitCancelled()); ++b) {
        // Here the address stays R503000 and the block number moves on, while the image pointer
        // advances by hand: b = 2 stands for R503518 and image word SecondArea + 518.
        failed = !transfer(b, w + BackupImage::SecondArea + kLargeBlock * (b - 1), "R503000",
                           kLargeBlock);
        ui.ProcessMessages();
        ui.WaitStep(bar);
    }
    return !failed;
}

void AddHistory(void* window, int unit) {
    // Without a store the history line is simply dropped; the transfer itself does not depend on
    // it.
    if (TLinkStore* store = LinkStore())
        store->AddOperationHistory(LinkUi().WindowCaption(window), unit, "WOH_TRANSMIT");
}

}  // namespace

// ---- backup ----

bool TWinComms::TransferBackupExceptions(int unit, short* buffer, bool restore) {
    // When reading, everything outside the listed ranges becomes 0, so buffer must hold a whole
    // image. When restoring, buffer is what an earlier read of the same unit filled.
    if (!restore) std::memset(buffer, 0, sizeof(short) * BackupImage::Words);
    // The list is loaded from the file again on each call, so the file must stay the same between
    // the read and the write-back of a unit. With no usable line nothing is transferred and the
    // result is true.
    for (const ExceptionRange& r : LoadExceptionRanges()) {
        const std::string address = Address('R', r.address);
        const bool ok = restore ? WriteWords(unit, 1, buffer + r.image, address.c_str(), r.count)
                                : ReadWords(unit, 1, buffer + r.image, address.c_str(), r.count);
        // The first range that fails ends the call, and the ranges after it are not transferred.
        if (!ok) return false;
    }
    return true;
}

// Mode 0 reads the given unit into image; mode 1 writes image to each unit with a nonzero entry in
// targets and ignores unit. Any other mode does nothing and returns 0. The result is 0 for done, 1
// for cancelled and 2 for failed.
int TWinComms::TransferBackup(int unit, const int targets[32], void* owner, int mode,
                              BackupImage& image, int* restored) {
    if (restored) *restored = 0;
    TLinkUi& ui = LinkUi();
    short* const w = image.words;
    if (mode == 0) {
        // Starting from a fresh image means that blocks not reached after a failure or Cancel do
        // not keep data of an earlier backup.
        image = BackupImage{};
        ui.WaitOpen(owner, false, kBackupSteps);
        bool cancelled = false;
        const bool failed = !TransferImageBlocks(*this, ui, unit, w, false, 1, cancelled);
        ClearIndexWords(image);
        ui.WaitClose();
        // Cancel is reported ahead of a failure, here as at the end of the restore.
        return cancelled ? 1 : failed ? 2 : 0;
    }
    if (mode != 1) return 0;
    std::vector<std::string> bad;
    // This load serves only to collect the malformed lines, so the user is warned once before any
    // unit is written. The restore then goes on with the ranges that could be read.
    LoadExceptionRanges(&bad);
    if (!bad.empty()) {
        std::string lines;
        for (const std::string& l : bad) lines += (lines.empty() ? "" : "\n") + l;
        ui.ShowWarningDetail(195, lines);
    }
    // The first bar moves one step per unit, selected or not; the second is set anew for each
    // restored unit and moves per block.
    ui.WaitOpen(owner, true, kUnits);
    int result = 0;
    bool cancelled = false;
    // One buffer serves all units in turn, which works because TransferBackupExceptions clears it
    // before each read.
    std::vector<short> saved(BackupImage::Words);
    const LinkHistoryBatch history;  // the units' lines written at the end, in one go
    // A unit that fails sets result to 2 and ends the loop, so the units after it are not touched.
    for (int u = 1; u <= kUnits && result == 0; ++u) {
        // Cancel pressed while the last block of the previous unit was written still keeps
        // every further unit untouched.
        if (cancelled || (cancelled = ui.WaitCancelled())) break;
        if (targets[u - 1] != 0) {
            ui.WaitSetMax(2, kBackupSteps);
            // The protected ranges are kept from the unit; when they cannot be read, the unit
            // is left untouched rather than overwritten with the image's values there.
            if (!TransferBackupExceptions(u, saved.data(), false)) {
                result = 2;
                AddHistory(owner, u);
                ui.WaitStep(1);
                break;
            }
            // A stop asked by the program (not Cancel) lets this unit's restore finish.
            ui.WritingUnit(true);
            // The blocks overwrite the protected ranges as well, so saved has to be written back
            // afterwards whatever happened here. Skipping that after a failure or Cancel would
            // leave the unit with the image's values in words it should have kept.
            bool failed = !TransferImageBlocks(*this, ui, u, w, true, 2, cancelled);
            // A failed write-back of the protected ranges counts as a failed restore.
            if (!TransferBackupExceptions(u, saved.data(), true)) failed = true;
            // This word goes out after the blocks and the write-back, also when one of them
            // failed, and its own failure counts against the unit.
            short one = 1;
            if (!WriteWords(u, 1, &one, "D008601", 1)) failed = true;
            ui.WritingUnit(false);
            AddHistory(owner, u);
            result = failed ? 2 : 0;
            if (!failed && restored) ++*restored;
        }
        ui.WaitStep(1);
    }
    ui.WaitClose();
    return cancelled ? 1 : result;
}

// ---- page mailbox, maintenance information, memo ----

bool TWinComms::TransferMailboxRaw(int unit, int page, unsigned char data[16], int dir) {
    // Direction 0 fills data from the page and 1 writes data to it; any other direction returns
    // true with nothing done. Word 0 carries the command (1 read, 2 write) and later the status,
    // word 1 the page, words 2 to 9 the 16 data bytes.
    if (dir == 0) {
        short req[2] = {1, short(page)};
        if (!WriteWords(unit, 1, req, "C000214", 2)) return false;
        // The status is read once after this wait, not polled: a unit that has not set word 0 to 0
        // by then counts as failed.
        Pause(Timing.MailboxWait);
        short w[10] = {};
        if (!ReadWords(unit, 1, w, "C000214", 10)) return false;
        // Checked before the copy, so a refused request leaves data as it was.
        if (w[0] != 0) return false;
        WordsToPage(w + 2, data);
        return true;
    }
    if (dir == 1) {
        short w[10] = {2, short(page)};
        PageToWords(data, w + 2);
        if (!WriteWords(unit, 1, w, "C000214", 10)) return false;
        Pause(Timing.MailboxWait);
        short status = 0;
        if (!ReadWords(unit, 1, &status, "C000214", 1)) return false;
        return status == 0;
    }
    return true;
}

bool TWinComms::TransferMailbox(int unit, int page, unsigned char data[16], int dir) {
    return TransferMailboxRaw(unit, page, data, dir);
}

bool TWinComms::TransferMaintenanceInfo(int unit, MaintenanceInfoRecord& r, int dir) {
    if (dir != 0 && dir != 1) return true;
    // Only writing asks for the unit type; reading is possible for a unit of either class.
    if (dir == 1 && !CheckUnitType(unit)) return false;
    // The unit must answer code 15 by setting the register to 0. When it does not, the call ends
    // before C000232 and the pages are touched.
    short code = 15;
    if (!WriteWords(unit, 1, &code, "C000324", 1)) return false;
    Pause(Timing.CheckCommandWait);
    short answer = 0;
    if (!ReadWords(unit, 1, &answer, "C000324", 1) || answer != 0) return false;

    bool ok = true;
    short one = 1;
    // The register is set to one before the pages and registers are transferred and returned to
    // zero at the end of the call. Both writes must succeed, otherwise the transfer is skipped.
    ok = WriteWords(unit, 1, &one, "C000232", 1) && WriteWords(unit, 1, &one, "C000232", 1);
    unsigned char pages[3][16] = {};
    if (ok && dir == 1) {
        // The backup time travels in minutes, in the register and in page 2 alike.
        r.backupMinutes = r.backupHours * 60;
        // The three date bytes fill the word from the top and the lowest byte stays 0: 0x18, 0x05,
        // 0x11 give 0x18051100.
        r.batteryDateWord =
            int32_t((uint32_t(r.batteryDate[0]) << 24) | (uint32_t(r.batteryDate[1]) << 16) |
                    (uint32_t(r.batteryDate[2]) << 8));
        // The four words go to R000132 in one write: the backup minutes in the first two, the
        // battery date in the last two.
        short reg[4];
        Split32(r.backupMinutes, reg);
        Split32(r.batteryDateWord, reg + 2);
        short hw = short(uint16_t(r.hardwareVersion[0] | (r.hardwareVersion[1] << 8)));
        short format = r.dateFormat;
        short total[2];
        Split32(r.totalOperations, total);
        // Each page is filled to exactly 16 bytes, page 0 as 2 + 10 + 4. The read branch below
        // picks the fields from the same offsets, so a change here must be made there too.
        unsigned char* p0 = pages[0];
        p0[0] = r.hardwareVersion[0];
        p0[1] = r.hardwareVersion[1];
        std::memcpy(p0 + 2, r.serialNumber, 10);
        PagePut32(p0 + 12, r.acOnHours);
        unsigned char* p1 = pages[1];
        std::memcpy(p1, r.productionDate, 3);
        p1[3] = r.reserved35;
        PagePut32(p1 + 4, r.totalOperations);
        std::memcpy(p1 + 8, r.correctionDate, 3);
        p1[11] = r.reserved43;
        PagePut32(p1 + 12, r.fanHours);
        unsigned char* p2 = pages[2];
        std::memcpy(p2, r.batteryDate, 3);
        p2[3] = r.reserved51;
        PagePut32(p2 + 4, r.backupMinutes);
        std::memcpy(p2 + 8, r.reserved56, 8);
        // The chain stops at the first failing write; the pages are then not written, while
        // registers already written keep their new values.
        ok = WriteWords(unit, 1, reg, "R000132", 4) && WriteWords(unit, 1, &hw, "R000011", 1) &&
             WriteWords(unit, 1, &format, "R000008", 1) && WriteWords(unit, 1, total, "R047236", 2);
        for (int p = 0; p < 3 && ok; ++p) ok = TransferMailboxRaw(unit, p, pages[p], 1);
    } else if (ok) {
        for (int p = 0; p < 3 && ok; ++p) ok = TransferMailboxRaw(unit, p, pages[p], 0);
        short sw = 0, fpga = 0, format = 0, total[2] = {};
        // All reads come before the first assignment to r, so a failed read leaves the caller's
        // record unchanged.
        ok = ok && ReadWords(unit, 1, &sw, "R000010", 1) &&
             ReadWords(unit, 1, &fpga, "C000007", 1) && ReadWords(unit, 1, &format, "R000008", 1) &&
             ReadWords(unit, 1, total, "R047236", 2);
        if (ok) {
            r.softwareVersion = sw;
            r.fpgaVersion = fpga;
            r.dateFormat = format;
            const unsigned char* p0 = pages[0];
            r.hardwareVersion[0] = p0[0];
            r.hardwareVersion[1] = p0[1];
            std::memcpy(r.serialNumber, p0 + 2, 10);
            r.acOnHours = PageGet32(p0 + 12);
            const unsigned char* p1 = pages[1];
            std::memcpy(r.productionDate, p1, 3);
            r.reserved35 = p1[3];
            // Taken from the register R047236, not from bytes 4 to 7 of page 1, although writing
            // stores the number in both places.
            r.totalOperations = Join32(total);
            std::memcpy(r.correctionDate, p1 + 8, 3);
            r.reserved43 = p1[11];
            r.fanHours = PageGet32(p1 + 12);
            const unsigned char* p2 = pages[2];
            std::memcpy(r.batteryDate, p2, 3);
            r.reserved51 = p2[3];
            // Whole hours only: 125 minutes read back as 2 hours, and writing that record again
            // sends 120.
            r.backupHours = PageGet32(p2 + 4) / 60;
            std::memcpy(r.reserved56, p2 + 8, 8);
        }
    }
    // Sent in both directions and also after a failure, as the counterpart of the ones written
    // above. If this write fails the result is false, even though r may already be filled.
    short zero = 0;
    if (!WriteWords(unit, 1, &zero, "C000232", 1)) ok = false;
    return ok;
}

bool TWinComms::TransferMemo(int unit, std::string& text, int dir) {
    // The memo takes pages 13 to 31, right after pages 4 to 12 of the amplifier calibration.
    const int kFirst = 13, kPages = 19, kBytes = kPages * 16;  // 304 bytes
    unsigned char memo[kBytes] = {};
    if (dir == 1) {
        // Text beyond 304 bytes is cut off. Shorter text is followed by zeros, and since all 19
        // pages are written, nothing of a longer earlier memo remains.
        std::memcpy(memo, text.data(), std::min<size_t>(text.size(), kBytes));
        for (int p = 0; p < kPages; ++p)
            if (!TransferMailboxRaw(unit, kFirst + p, memo + 16 * p, 1)) return false;
        return true;
    }
    if (dir != 0) return true;
    for (int p = 0; p < kPages; ++p)
        if (!TransferMailboxRaw(unit, kFirst + p, memo + 16 * p, 0)) return false;
    // A memo that fills all 304 bytes has no closing zero, so the search is bounded by the size
    // and not by the zero alone.
    size_t n = 0;
    while (n < size_t(kBytes) && memo[n] != 0) ++n;
    text.assign(reinterpret_cast<const char*>(memo), n);
    return true;
}

// ---- amplifier calibration ----

bool TWinComms::TransferAmpProofreading(int unit, AmpCalibrationRecord& record, int mode, int b) {
    // Fixed point with 16 fraction bits: the 32-bit value 98304 gives 1.5.
    auto q16 = [](const short* w) { return float(double(Join32(w)) / 65536.0); };
    // A pair is not a number in fixed point but two raw words, low word first: 0x5678, 0x1234 give
    // 0x12345678.
    auto pair = [](const short* w) {
        return uint32_t(uint16_t(w[0])) | (uint32_t(uint16_t(w[1])) << 16);
    };
    short one = 1, zero = 0;
    // Modes 0 and 6 read the values from registers, mode 2 writes them to registers, modes 3 and 4
    // read and write them through mailbox pages. In mode 2, b is an extra word to send; in modes 3
    // and 4 it selects the pages.
    switch (mode) {
        case 0: {
            if (!WriteWords(unit, 1, &one, "C000365", 1)) return false;
            Pause(Timing.AmpLatchWait);
            short w[38] = {};
            if (!ReadWords(unit, 1, w, "C000366", 38)) return false;
            AmpCalibrationRecord r;
            for (int i = 0; i < 19; ++i) {
                // Two words belong to each of the 19 values. Numbers 8, 11, 14 and 17 are raw
                // pairs and must not pass through q16; the others are fixed point.
                if (i == 8 || i == 11 || i == 14 || i == 17)
                    r.e[i] = pair(w + 2 * i);
                else
                    r.setValue(i, q16(w + 2 * i));
            }
            if (!WriteWords(unit, 1, &zero, "C000365", 1)) return false;
            record = r;
            return true;
        }
        case 6: {
            if (!WriteWords(unit, 1, &one, "C000365", 1)) return false;
            short w[8] = {};
            // Only values 0 to 3 are read, with no wait after the latch word. The caller's record
            // is still replaced as a whole, so its other values return to their defaults.
            if (!ReadWords(unit, 1, w, "C000366", 8)) return false;
            AmpCalibrationRecord r;
            for (int i = 0; i < 4; ++i) r.setValue(i, q16(w + 2 * i));
            record = r;
            return WriteWords(unit, 1, &zero, "C000365", 1);
        }
        case 2: {
            short w[26] = {};
            // Each group takes six words: a value, a raw pair and a value. Group 0 holds the
            // numbers 7, 8 and 9, group 3 the numbers 16, 17 and 18.
            for (int g = 0; g < 4; ++g) {
                float a = record.value(7 + 3 * g), c = record.value(9 + 3 * g);
                ConvertQ16(&a, w + 6 * g, 1);
                w[6 * g + 2] = short(record.firstWord(8 + 3 * g));
                w[6 * g + 3] = short(record.secondWord(8 + 3 * g));
                ConvertQ16(&c, w + 6 * g + 4, 1);
            }
            // With b nonzero it travels as word 24 in the same write and nothing more is sent.
            // With b zero only the 24 words go out, followed by the group numbers 1 to 4, one at a
            // time.
            if (b != 0) {
                w[24] = short(b);
                return WriteWords(unit, 1, w, "C000380", 25);
            }
            if (!WriteWords(unit, 1, w, "C000380", 24)) return false;
            for (short g = 1; g <= 4; ++g)
                if (!WriteWords(unit, 1, &g, "C000404", 1)) return false;
            return true;
        }
        case 3: {
            // The pages are 2b + 5 and 2b + 6: 5 and 6 for b = 0, 11 and 12 for b = 3. A larger b
            // would reach the memo, which begins at page 13.
            if (b < 0 || b > 3) return false;
            unsigned char a[16], c[16], d[16];
            if (!TransferMailboxRaw(unit, 2 * b + 5, a, 0) ||
                !TransferMailboxRaw(unit, 2 * b + 6, c, 0) || !TransferMailboxRaw(unit, 4, d, 0))
                return false;
            short wa[8], wc[8], wd[8];
            PageToWords(a, wa);
            PageToWords(c, wc);
            PageToWords(d, wd);
            // The pages carry only the numbers 7, 8, 10, 11, 13, 14, 16, 17 and 18; all other
            // values of the returned record are defaults.
            AmpCalibrationRecord r;
            r.setValue(7, q16(wa));
            r.e[8] = pair(wa + 2);
            r.setValue(10, q16(wa + 4));
            r.e[11] = pair(wa + 6);
            r.setValue(13, q16(wc));
            r.e[14] = pair(wc + 2);
            r.setValue(16, q16(wd));
            r.e[17] = pair(wd + 2);
            r.setValue(18, q16(wd + 4));
            record = r;
            return true;
        }
        case 4: {
            if (b < 0 || b > 3) return false;
            // Fills four words: the fixed-point value and then the raw pair. The low byte of the
            // pair's second word is replaced by check, so check has to run after put.
            auto put = [&](short* w, int qIndex, int pairIndex) {
                float v = record.value(qIndex);
                ConvertQ16(&v, w, 1);
                w[2] = short(record.firstWord(pairIndex));
                w[3] = short(record.secondWord(pairIndex));
            };
            // The low byte of word 3 checks the bytes 0 to 5 before it (and word 7 bytes 8 to 13).
            auto check = [](short* w, int first) {
                // The words 0x0102, 0x0304, 0x0506 sum to 21, so a following word 0xAB00 becomes
                // 0xAB15. Only the low 8 bits of the sum are kept.
                unsigned sum = 0;
                for (int k = first; k < first + 3; ++k)
                    sum += (uint16_t(w[k]) & 0xFF) + (uint16_t(w[k]) >> 8);
                w[first + 3] = short((uint16_t(w[first + 3]) & 0xFF00) | (sum & 0xFF));
            };
            short wa[8] = {};
            put(wa, 7, 8);
            put(wa + 4, 10, 11);
            check(wa, 0);
            check(wa, 4);
            // The second page starts as a copy of the first, so its words 4 to 7 repeat the values
            // 10 and 11 with a check byte that still fits. Only the first half is new and needs
            // its check again.
            short wc[8];
            std::memcpy(wc, wa, sizeof wc);
            put(wc, 13, 14);
            check(wc, 0);
            short wd[8];
            std::memcpy(wd, wc, sizeof wd);
            put(wd, 16, 17);
            float v18 = record.value(18);
            ConvertQ16(&v18, wd + 4, 1);
            check(wd, 0);
            unsigned char a[16], c[16], d[16];
            WordsToPage(wa, a);
            WordsToPage(wc, c);
            WordsToPage(wd, d);
            // Page 4 goes last and is the same for each b, so every write in this mode replaces
            // the values 16 to 18 stored there.
            return TransferMailboxRaw(unit, 2 * b + 5, a, 1) &&
                   TransferMailboxRaw(unit, 2 * b + 6, c, 1) && TransferMailboxRaw(unit, 4, d, 1);
        }
        default:
            return false;
    }
}

// ---- versions ----

int TWinComms::ReadVersionClass(int unit) {
    // A result of 0 means that the read failed; it is not a class.
    short v = 0;
    if (!ReadWords(unit, 1, &v, "R000010", 1)) return 0;
    // The third and fourth digits from the right decide: 10244 gives 102 and then 2, so class 1,
    // while 10312 gives 3, so class 2. The unsigned cast keeps versions above 32767 from turning
    // negative.
    const unsigned minor = (unsigned(uint16_t(v)) / 100) % 100;
    return minor == 2 || minor == 99 ? 1 : 2;
}

// True only for a unit of class 1; otherwise the user has already been warned when the call
// returns false. Unit 0 checks nothing but forgets the remembered classes, so that the next check
// asks each unit again.
bool TWinComms::CheckUnitType(int unit) {
    if (unit == 0) {
        for (int& c : ControllerClass) c = 0;
        return true;
    }
    if (unit < 1 || unit > kUnits) return false;
    int& cls = ControllerClass[unit - 1];
    // The class is read once and then remembered. A failed read leaves 0 behind, so the next call
    // tries again.
    if (cls == 0) cls = ReadVersionClass(unit);
    if (cls == 0) {
        LinkUi().ShowWarning(6);
        return false;
    }
    if (cls == 2) {
        LinkUi().ShowWarning(137);
        return false;
    }
    return true;
}

bool TWinComms::ReadConnectedTool(int unit, std::string& toolType, int& softwareVersion) {
    short w[8] = {};
    if (!ReadWords(unit, 1, w, "R000218", 8)) return false;
    char text[16];
    // The 8 words hold 16 characters with the two bytes of each word exchanged. A name of full
    // length has no closing zero, hence the bounded search below.
    std::memcpy(text, w, 16);
    SwapBytes(text, 16);
    size_t n = 0;
    while (n < 16 && text[n] != '\0') ++n;
    // Set before the version is read, so toolType can be new although the call returns false.
    toolType.assign(text, n);
    int fpga = 0;
    return ReadVersionWords(*this, unit, fpga, softwareVersion);
}

// ---- fieldbus ----

bool TWinComms::TransferAnybusSettings(int unit, AnybusSettingsBlock& s, int dir) {
    if (dir == 0) {
        short r13[3], ip[2], mask[2], gw[2], r22[2], r28[2], name[8];
        if (!ReadWords(unit, 1, r13, "R000013", 3) || !ReadWords(unit, 1, ip, "R000016", 2) ||
            !ReadWords(unit, 1, mask, "R000018", 2) || !ReadWords(unit, 1, gw, "R000020", 2) ||
            !ReadWords(unit, 1, r22, "R000022", 2) || !ReadWords(unit, 1, r28, "R000028", 2) ||
            !ReadWords(unit, 1, name, "R000030", 8))
            return false;
        // For device type 5 the three addresses read above are replaced by those in C000800 to
        // C000805, which are valid only once the unit has set C000114 back to 0.
        if (r13[0] == 5) {
            short one = 1;
            if (!WriteWords(unit, 1, &one, "C000114", 1)) return false;
            bool done = false;
            // Gives up after Timing.AnybusPolls reads, with a pause after each one that still
            // finds the register nonzero.
            for (int i = 0; i < Timing.AnybusPolls && !done; ++i) {
                short v = 0;
                if (!ReadWords(unit, 1, &v, "C000114", 1)) return false;
                done = v == 0;
                if (!done) Pause(Timing.AnybusPoll);
            }
            if (!done) return false;
            if (!ReadWords(unit, 1, ip, "C000800", 2) || !ReadWords(unit, 1, mask, "C000802", 2) ||
                !ReadWords(unit, 1, gw, "C000804", 2))
                return false;
        }
        // The block is filled only from here on, so a failed read or an expired wait leaves s
        // unchanged.
        s.deviceType = r13[0];
        s.stopSignal = r13[1];
        s.typeSelection = r13[2];
        s.extension = r22[0];
        s.commCheck = r22[1];
        s.useIpAddress = r28[0];
        s.useStationName = r28[1];
        std::memcpy(s.ipAddress, ip, 4);
        std::memcpy(s.subnetMask, mask, 4);
        std::memcpy(s.gateway, gw, 4);
        std::memcpy(s.stationName, name, 16);
        SwapBytes(reinterpret_cast<char*>(s.ipAddress), 4);
        SwapBytes(reinterpret_cast<char*>(s.subnetMask), 4);
        SwapBytes(reinterpret_cast<char*>(s.gateway), 4);
        SwapBytes(s.stationName, 16);
        return true;
    }
    if (dir != 1) return true;
    short r13[3] = {short(s.deviceType), short(s.stopSignal), short(s.typeSelection)};
    short r22[2] = {short(s.extension), short(s.commCheck)};
    short r28[2] = {short(s.useIpAddress), short(s.useStationName)};
    // The bytes are exchanged in copies because SwapBytes works in place; the caller's block must
    // keep its readable order.
    char ip[4], mask[4], gw[4], name[16];
    std::memcpy(ip, s.ipAddress, 4);
    std::memcpy(mask, s.subnetMask, 4);
    std::memcpy(gw, s.gateway, 4);
    std::memcpy(name, s.stationName, 16);
    SwapBytes(ip, 4);
    SwapBytes(mask, 4);
    SwapBytes(gw, 4);
    SwapBytes(name, 16);
    short wip[2], wmask[2], wgw[2], wname[8];
    std::memcpy(wip, ip, 4);
    std::memcpy(wmask, mask, 4);
    std::memcpy(wgw, gw, 4);
    std::memcpy(wname, name, 16);
    // The zeros for R000050 and R000040 end the chain below, so they are sent only when all the
    // settings before them were written.
    short zero = 0;
    return WriteWords(unit, 1, r13, "R000013", 3) && WriteWords(unit, 1, r22, "R000022", 2) &&
           WriteWords(unit, 1, r28, "R000028", 2) && WriteWords(unit, 1, wip, "R000016", 2) &&
           WriteWords(unit, 1, wmask, "R000018", 2) && WriteWords(unit, 1, wgw, "R000020", 2) &&
           WriteWords(unit, 1, wname, "R000030", 8) && WriteWords(unit, 1, &zero, "R000050", 1) &&
           WriteWords(unit, 1, &zero, "R000040", 1);
}

// Returns 0 when done, 1 when the unit's software is below 10244 and 2 when a transfer failed.
// Some blocks may already be transferred when 2 is returned.
int TWinComms::TransferAnybusItems(int unit, AnybusItemsRecord& record, bool transmit) {
    int fpga = 0, software = 0;
    if (!ReadVersionWords(*this, unit, fpga, software)) return 2;
    if (software < 10244) return 1;
    if (!transmit) {
        // The device type and extension are only read; transmitting sends the item words alone.
        short type = 0, ext = 0;
        if (!ReadWords(unit, 1, &type, "R000013", 1) || !ReadWords(unit, 1, &ext, "R000022", 1))
            return 2;
        record.deviceType = type;
        record.extension = ext;
        // Words 0 to 127 of the record belong to R000400 and words 128 to 255 to R000530, 16 per
        // block: k = 8 fills 112 to 127 and 240 to 255.
        for (int k = 1; k <= 8; ++k) {
            if (!ReadWords(unit, k, record.words + 16 * (k - 1), "R000400", 16) ||
                !ReadWords(unit, k, record.words + 128 + 16 * (k - 1), "R000530", 16))
                return 2;
        }
        return 0;
    }
    for (int k = 1; k <= 8; ++k) {
        if (!WriteWords(unit, k, record.words + 16 * (k - 1), "R000400", 16) ||
            !WriteWords(unit, k, record.words + 128 + 16 * (k - 1), "R000530", 16))
            return 2;
    }
    return 0;
}

bool TWinComms::ReadAnybusMonitor(int unit, AnybusMonitorRecord& record) {
    AnybusMonitorRecord r;
    short in[32], out[32], type = 0;
    if (!ReadWords(unit, 1, in, "C000026", 32) || !ReadWords(unit, 1, out, "C000070", 32) ||
        !ReadWords(unit, 1, &type, "R000022", 1))
        return false;
    for (int i = 0; i < 32; ++i) {
        r.area[0][i] = uint16_t(in[i]);
        r.area[1][i] = uint16_t(out[i]);
    }
    // Exchanges two neighbouring words. Which pairs need it depends on the type in R000022, since
    // only some words of an area belong together as 32-bit values.
    auto swap = [&](int area, int k) { std::swap(r.area[area][k], r.area[area][k + 1]); };
    if (type == 0 || type == 2) {
        for (int a = 0; a < 2; ++a) {
            swap(a, 0);
            swap(a, 4);
        }
    } else if (type == 1) {
        // The low byte of word 4 gives each area one of two layouts: 1 or 2 for area 0, 4 or 8 for
        // area 1. With low bytes 1 and 3 the sum is 1 + 8 = 9, and both choices can be told from
        // it.
        int bits = ((r.area[0][4] & 0xFF) < 2 ? 1 : 2) + ((r.area[1][4] & 0xFF) < 2 ? 4 : 8);
        for (int a = 0; a < 2; ++a) {
            swap(a, 0);
            swap(a, 2);
            const int first = a == 0 ? 1 : 4, second = a == 0 ? 2 : 8;
            // The first layout exchanges the pairs from word 8 to 17, the second leaves words 8
            // and 9 alone and starts at 10.
            if (bits & first) {
                for (int k = 8; k <= 16; k += 2) swap(a, k);
            } else if (bits & second) {
                for (int k = 10; k <= 16; k += 2) swap(a, k);
            }
        }
        // The caller receives the layout bits (5, 6, 9 or 10) in place of type 1, so it can show
        // each area in its own layout.
        type = short(bits);
    } else {
        for (int a = 0; a < 2; ++a)
            for (int k = 0; k < 32; k += 2) swap(a, k);
    }
    // The upper half of each area repeats the 32 words after their exchange, so this copy must
    // come last.
    for (int a = 0; a < 2; ++a)
        for (int k = 0; k < 32; ++k) r.area[a][32 + k] = r.area[a][k];
    r.type = type;
    record = r;
    return true;
}

// ---- port, "Others", index ----

bool TWinComms::TransferPortSettings(int unit, PortSettingsBlock& block, int dir) {
    if (dir == 0) {
        short w[16] = {};
        // The second read replaces words 12 to 14 of the first and has to follow it. Word 15 keeps
        // what R000115 held and is not written back in the other direction.
        if (!ReadWords(unit, 1, w, "R000100", 16) || !ReadWords(unit, 1, w + 12, "R000685", 3))
            return false;
        // The first two words of each port's group of four are exchanged here and exchanged back
        // when writing, so block.words has its own order.
        for (int i = 0; i < 3; ++i) std::swap(w[4 * i], w[4 * i + 1]);
        for (int k = 0; k < 16; ++k) block.words[k] = uint16_t(w[k]);
        return true;
    }
    if (dir != 1) return true;
    for (short i = 0; i < 3; ++i) {
        short w[4] = {short(block.words[4 * i + 1]), short(block.words[4 * i]),
                      short(block.words[4 * i + 2]), short(block.words[4 * i + 3])};
        if (!WriteWords(unit, 1, w, Address('R', 100 + 4 * i).c_str(), 4)) return false;
        // Each port is announced by its number, 1 to 3, right after its four words, and given time
        // before the next one. If a port fails, those before it have already been set.
        short n = short(i + 1);
        if (!WriteWords(unit, 1, &n, "D000149", 1)) return false;
        Pause(Timing.PortApplyWait);
    }
    short tail[3] = {short(block.words[12]), short(block.words[13]), short(block.words[14])};
    return WriteWords(unit, 1, tail, "R000685", 3);
}

bool TWinComms::TransferOtherSettings(int unit, short values[5], int dir) {
    // The position in this table is the position in values; the registers are not adjacent, so
    // each takes its own transfer. A failed read may leave values partly filled.
    static const char* const kAddress[5] = {"R047246", "R047244", "R000688", "R000694", "R000024"};
    if (dir == 0) {
        for (int i = 0; i < 5; ++i)
            if (!ReadWords(unit, 1, &values[i], kAddress[i], 1)) return false;
        return true;
    }
    if (dir != 1) return true;
    for (int i = 0; i < 5; ++i)
        if (!WriteWords(unit, 1, &values[i], kAddress[i], 1)) return false;
    // The command is sent only after all five words were written, and an answer other than 0
    // counts as a failure.
    return SendCommand(unit, 18) == 0;
}

bool TWinComms::TransferIndex(int unit, int& index, int dir) {
    short w = 0;
    if (dir == 0) {
        if (!ReadWords(unit, 1, &w, "D000220", 1)) return false;
        index = uint16_t(w);
        return true;
    }
    if (dir != 1) return true;
    // Only 16 bits are sent, so the index must lie within 0 to 65535; 70000 would arrive as 4464.
    w = short(index);
    return WriteWords(unit, 1, &w, "D000220", 1) && WriteWords(unit, 1, &w, "R047251", 1);
}

// ---- alarm history ----

bool TWinComms::TransferAlarmHistory(int unit, AlarmHistoryRecord& record, int dir) {
    const int n = AlarmHistoryRecord::Entries;
    if (dir == 0) {
        short index = 0;
        if (!ReadWords(unit, 1, &index, "R047233", 1)) return false;
        // The index names the next entry the unit writes (100 as 0: the walk starts at entry
        // 99); anything else is not trusted.
        if (index < 0 || index > n) return false;
        // An entry has six words: the code, three of date and two of value.
        std::vector<short> w(6 * n);
        if (!ReadWords(unit, 1, w.data(), "R500000", 6 * n)) return false;
        // Cleared only after both reads succeeded, so a failure leaves the caller's record alone
        // while a short history leaves no old entries behind.
        record = AlarmHistoryRecord{};
        int pos = index;
        for (int k = 0; k < n; ++k) {
            // The walk goes backwards from the write position, which puts the newest alarm in
            // entries[0]: index 3 visits 2, 1, 0 and then 99.
            pos = pos == 0 ? n - 1 : pos - 1;
            const short* e = w.data() + 6 * pos;
            // An entry without a code or first date word was not written, so the walk ends there;
            // in a ring not yet full all older places are empty too.
            if (e[0] == 0 || e[1] == 0) break;
            AlarmHistoryEntry& out = record.entries[k];
            out.code = uint16_t(e[0]);
            // An entry whose date does not decode is kept with flag 2, so its code and value are
            // not lost.
            out.dateFlag = ControllerDateToDateTime(e + 1, out.date) ? 1 : 2;
            out.value = Join32(e + 4);
        }
        return true;
    }
    // Only 2 clears the history; any other direction, 1 included, returns true with nothing done.
    if (dir != 2) return true;
    // One buffer of zeros serves all three writes. The index is cleared first, then C000140, then
    // the ring, and the chain stops at the first failure.
    std::vector<short> zeros(6 * n, 0);
    return WriteWords(unit, 1, zeros.data(), "R047233", 1) &&
           WriteWords(unit, 1, zeros.data(), "C000140", 4) &&
           WriteWords(unit, 1, zeros.data(), "R500000", 6 * n);
}

// ---- collection flags, work setting ----

bool TWinComms::TransferCollectFlags(int flags[32], int dir, void* window, int* written,
                                     int* toWrite) {
    if (written) *written = 0;
    if (toWrite) *toWrite = 0;
    if (dir != 0 && dir != 1) return true;
    // A unit that fails makes the result false but does not stop the loop, so the units after it
    // are still handled.
    bool ok = true;
    const LinkHistoryBatch history;  // the units' lines written at the end, in one go
    for (int u = 1; u <= kUnits; ++u) {
        // When reading, a unit with setting 70 at zero gets flag 0 without being asked; when
        // writing it is skipped. An enabled unit that cannot be read keeps the flag the caller
        // passed in.
        const bool enabled = LinkReceiveValue(u, 70) != 0;
        if (dir == 0) {
            if (!enabled) {
                flags[u - 1] = 0;
                continue;
            }
            short v = 0;
            if (ReadWords(u, 1, &v, "R000190", 1))
                flags[u - 1] = uint16_t(v);
            else
                ok = false;
        } else if (enabled) {
            short v = short(flags[u - 1]);
            // Counted before the attempt, so toWrite minus written is the number of units that
            // failed.
            if (toWrite) ++*toWrite;
            if (!WriteWords(u, 1, &v, "R000190", 1))
                ok = false;
            else if (written)
                ++*written;
            // The history line is added for a failed write as well.
            AddHistory(window, u);
        }
    }
    return ok;
}

bool TWinComms::TransferWorkSetting(int unit, WorkSettingRecord& record, bool transmit) {
    if (!transmit) {
        WorkSettingRecord r;
        short model[8], serial[8], pos[4], util[2];
        if (!ReadWords(unit, 1, model, "D009200", 8) || !ReadWords(unit, 1, serial, "D009208", 8) ||
            !ReadWords(unit, 1, pos, "D009221", 4) || !ReadWords(unit, 1, util, "D009216", 2)) {
            // Unlike most reads here, a failure resets the record to its defaults, so the caller
            // cannot go on with old values.
            record = r;
            return false;
        }
        std::memcpy(r.ModelType, model, 16);
        std::memcpy(r.SerialNo, serial, 16);
        std::memcpy(r.WorkPosition, pos, 8);
        SwapBytes(r.ModelType, 16);
        SwapBytes(r.SerialNo, 16);
        SwapBytes(r.WorkPosition, 8);
        r.Utility = Join32(util);
        record = r;
        return true;
    }
    // Zeroed buffers and strnlen send the text only up to its first zero; whatever stands behind
    // it in the record goes out as zeros. A field of full length needs no closing zero.
    char model[16] = {}, serial[16] = {}, pos[8] = {};
    std::memcpy(model, record.ModelType, strnlen(record.ModelType, 16));
    std::memcpy(serial, record.SerialNo, strnlen(record.SerialNo, 16));
    std::memcpy(pos, record.WorkPosition, strnlen(record.WorkPosition, 8));
    SwapBytes(model, 16);
    SwapBytes(serial, 16);
    SwapBytes(pos, 8);
    short wm[8], ws[8], wp[4], wu[2];
    std::memcpy(wm, model, 16);
    std::memcpy(ws, serial, 16);
    std::memcpy(wp, pos, 8);
    Split32(record.Utility, wu);
    // The four writes go in this order and stop at the first failure; fields already sent stay
    // changed in the unit.
    return WriteWords(unit, 1, wm, "D009200", 8) && WriteWords(unit, 1, ws, "D009208", 8) &&
           WriteWords(unit, 1, wp, "D009221", 4) && WriteWords(unit, 1, wu, "D009216", 2);
}
