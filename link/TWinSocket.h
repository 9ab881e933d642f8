// One controller channel: the framed word-block write and read over a UDP socket.
//
// Request frame (big-endian fields):
//   0  SYN SYN SYN | 3 STX | 4 unit | 5 ip3 + group | 6 sequence | 7 length L (2 bytes)
//   9  'W' or 'R' | 10 area letter | 11 word number (4 bytes) | 15 word count n (2 bytes)
//   17 data words (write only) | ETX | checksum (sum of STX..ETX modulo 256)
// Write answer: ACK (0x06) + sequence byte, or NAK (0x15). Read reply: SYN SYN SYN STX unit
// x sequence L=2n data ETX checksum.
//
// One object serves one call at a time: the caller (the command layer) keeps the GUI thread and
// the channel's receive thread apart with its per-channel lock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "link/UnitStatus.h"
#include "platform/TUdp.h"

class TWinSocket : public TUdp {
public:
    // Result codes of a framed write or read.
    enum : int {
        kDone = 0,         // every frame done
        kSendFailed = 1,   // socket not open, bad destination or sendto failed
        kNoReply = 2,      // read: nothing within the time-out, or the receive failed
        kBadFrame = 3,     // read: header, length, ETX or checksum wrong
        kBadSequence = 4,  // the answer's sequence byte differs from the request's
        kOtherUnit = 5,    // read: the reply names another unit
        kNak = 6,          // write: the unit refused the frame
        kNothingYet = 7,   // nothing succeeded yet
    };
    static constexpr int kMaxFrameWords = 502;
    static constexpr int kFrameBufferSize = 1048;
    static constexpr int kAnswerBufferSize = 22;
    static constexpr int kDrainBufferSize = 256;
    static constexpr int kDrainCount = 20;

    TWinSocket();
    ~TWinSocket() override;

    // attempts per frame (at least 1) and the reply time-out in ms.
    void SetRetryTimeout(int attempts, int timeoutMs);
    void SetAddress(int group, int ip1, int ip2, int ip3);
    int Attempts() const { return attempts_; }
    int TimeoutMs() const { return timeout_; }
    // Called about every IdleSliceMs while a call waits for an answer (nullptr: none). Set only
    // by the one holding the channel, for its own call (the window thread keeps its events
    // going while a unit is silent).
    static constexpr int IdleSliceMs = 5;
    void SetIdleHook(void (*hook)(void*), void* context) {
        idle_ = hook;
        idleContext_ = context;
    }

    // Writes count words of data to the unit (255: directed broadcast to ip1.ip2.255.255, no
    // answer awaited) as block `block` (1-based) of the address text ("R047210"). Returns the
    // result code.
    int WriteWords(int unit, int group, int block, const short* data, const char* address,
                   int count);
    // Reads count words into the first count elements of buffer. Returns the result code.
    int ReadWords(int unit, int group, int block, short* buffer, const char* address, int count);

    // Checks (set false) or sets and checks (set true) the checksum of the frame in the buffer,
    // which must hold at least 11 + L bytes when the header is valid. False when the header,
    // the length (1 to 1012) or the ETX is wrong, or the checksum does not match.
    static bool FrameChecksum(char* frame, bool set);
    bool FrameChecksum(bool set) { return FrameChecksum(frame_, set); }

    // Drops up to 20 waiting datagrams. Calls do not drain: a late or foreign datagram that
    // arrives while a call waits is passed over there and the wait goes on.
    void DrainInput();

    uint8_t WriteSequence() const { return writeSequence_; }
    uint8_t ReadSequence() const { return readSequence_; }
    // The destination of the last call ("a.b.c.d").
    const char* Destination() const { return destination_; }

    // Builds the destination text of a unit; false (nothing built) when an octet would leave
    // 0..255 or the unit is neither 1..254 nor 255.
    static bool MakeDestination(char* out, int size, int unit, int group, int ip1, int ip2,
                                int ip3);
    // Builds a request frame into out (at least 19 + 2n bytes); returns its length.
    static int BuildFrame(uint8_t* out, char command, int unit, int octet3, uint8_t sequence,
                          char area, uint32_t word, const short* data, int n);

    // ---- BEGIN collection (TWinSocketCollect.cpp) ----
    // Words of a collected raw result and of the layout-1 wave buffer.
    static constexpr int kCollectedWords = 8140;
    static constexpr int kLayout1Words = 8130;
    // Poll results.
    enum : int { kPollFailed = -1, kPollNothing = 0, kPollNewData = 1 };

    // Brings a layout-1 record (54 numerical words, or an 8130-word wave record) into the
    // places of a collected raw result; raw (8140 words) must be zero.
    static void PackRawResult(short* raw, const short* layout1);

    // One poll of one unit (1..32) of this channel by its receive thread: updates the unit's
    // entry of status (32 entries), reads at most one new record into raw (8140 words) and
    // writes the advanced read indices back. layout is the unit's ring layout (0, 1), mode its
    // collect mode (0 nothing, 1 numerical, 2 with two-channel waves, 3 with four channels).
    // Returns kPollNewData (an index was advanced; raw holds the record or is all zero when
    // only passed-over entries were consumed), kPollNothing or kPollFailed. Ring indices
    // outside their rings make the poll fail; a sample count above 1000 is taken as 1000 when
    // the record is decoded. When the write-back of the read
    // indices fails after a record was read, the record is still delivered and the write-back
    // is completed at the unit's next poll (the unit moves no read index itself), once the entry
    // still at the old read index is seen to hold the delivered result, so the entry is neither
    // lost nor collected twice. In modes 2 and 3 a wave whose numerical entry was already
    // delivered alone (the unit named the wave late) is passed over: its result is in the queue.
    //
    // handOver (when given) is called with a record just read (raw filled) before the read
    // indices are written back, so the result reaches its safe place while the unit still holds
    // it; when it returns kHandRefused (false) nothing is written back and the poll returns
    // kPollNothing (the unit keeps the entry and it is read again later). kHandLater: the
    // record is on its way to its safe place; the write-back is kept back (as an unfinished
    // one) and done at the unit's next poll, which the caller starts only once the record is
    // safe, or drops with DropDeferredWriteBack when it could not be made safe. Passed-over
    // entries are not handed.
    enum : int { kHandRefused = 0, kHandDone = 1, kHandLater = 2 };
    using HandOver = std::function<int(const short* raw)>;
    int CollectStep(int unit, int group, UnitStatus* status, short* raw, int layout, int mode,
                    const HandOver* handOver = nullptr);
    // Ring sizes the poll wraps at: layout-0 numerical and wave rings, layout-1 numerical and
    // wave rings (defaults 2700, 25, 4000, 25).
    void SetRingSizes(int numerical0, int wave0, int numerical1, int wave1);
    // After a unit's read indices were moved by other means (0: all units): forgets what the
    // poll knew of ring positions and of results delivered without their wave. Unfinished
    // write-backs are kept: each is finished only when the entry at its old read index still
    // holds the result that was delivered. A restart of the receive thread calls nothing here.
    void ResetCollectState(int unit = 0);
    // A unit (1..32) now served by this channel takes along what the other channel object knew
    // of its rings; the other forgets it. Nothing happens when the other knows nothing of the
    // unit. The caller holds both channels' locks.
    void AdoptCollectState(TWinSocket& from, int unit);
    // Forgets a write-back kept back for a record that could not be made safe: the unit keeps
    // the entry and it is read again.
    void DropDeferredWriteBack(int unit);

private:
    struct PendingWriteBack {
        bool active = false;
        int layout = 0;
        bool numericalMoved = false, waveMoved = false;
        int numericalFrom = 0, numericalTo = 0, waveFrom = 0, waveTo = 0;
        uint16_t runningIndex = 0;  // of the delivered result
        bool deferred = false;      // kept back on purpose: nothing was sent to the unit
        bool verify = false;        // indices moved by other means since: look at the entry
    };
    // Running indices of numerical entries delivered alone in modes 2 and 3 whose wave may
    // still show, oldest first.
    static constexpr int kAloneMemory = 32;
    struct DeliveredAlone {
        uint16_t index[kAloneMemory] = {};
        int count = 0;
    };
    void UpdateUnitStatus(int unit, int group, UnitStatus& st, bool indexReadOk, const short* block,
                          int layout);
    int CollectLayout0(int unit, int group, UnitStatus& st, short* raw, int mode,
                       const HandOver* handOver);
    int CollectLayout1(int unit, int group, UnitStatus& st, short* raw, int mode,
                       const HandOver* handOver);
    // What one poll takes: whether a record was read, and which read indices advance.
    struct Taken {
        bool read = false;
        bool numerical = false;
        bool wave = false;
    };
    int TakeEntries(int unit, int group, int layout, int mode, int r, int q, bool newNum,
                    bool newWave, short* dst, Taken& taken);
    bool ReadNumericalEntry(int unit, int group, int layout, int entry, short* dst);
    bool ReadWaveEntry(int unit, int group, int layout, int mode, int entry, short* dst);
    bool ConfirmNumericalAlone(int unit, int entry);
    bool DropIfWaveCameFirst(int unit, short* record);
    void NoteWave(int unit, const short* record, bool numericalToo);
    void NoteDeliveredAlone(int unit, const short* record);
    bool WaveAlreadyDelivered(int unit, const short* record);
    // Reads the running index of a ring entry; false when the read failed.
    bool ReadEntryIndex(int unit, int group, int layout, bool wave, int entry, uint16_t& index);
    // Before a write-back left over from an earlier poll is finished: whether the entry at the
    // old read index still holds the delivered result. -1 when the read failed.
    int StillHoldsDelivered(int unit, int group, int layout, bool wave, int entry);
    std::atomic<int> ringSize_[2][2] = {{2700, 25}, {4000, 25}};
    PendingWriteBack pending_[32];
    // Pairing of the two rings in modes 2 and 3 (a unit advances its two write indices one
    // after the other): the numerical entry seen last poll with no wave waiting, and
    // the running index of a wave collected before its numerical entry showed; both kept + 1,
    // 0 for none.
    int numericalAlone_[32] = {};
    int waveAheadIndex_[32] = {};
    DeliveredAlone deliveredAlone_[32];
    short layout1Buffer_[kLayout1Words] = {};

public:
    // ---- END collection ----

protected:
    // Waits until the deadline for one datagram of at most size bytes from the current
    // destination, each wait one receive with a time-out; datagrams from any other sender, and
    // our own request looped back, are dropped and the wait goes on for the time left. Returns
    // the byte count, 0 when nothing came by the deadline, -1 on a receive error.
    int AwaitAnswer(char* buffer, int size, const char* sent, int sentLength,
                    std::chrono::steady_clock::time_point deadline);
    // The end of the wait for the answer to a request sent now (the reply time-out).
    std::chrono::steady_clock::time_point AnswerDeadline() const;
    // Whether the first received bytes of frame hold a whole frame by its own length field
    // (header, length, ETX and checksum right); bytes after it are not looked at.
    static bool WholeFrame(char* frame, int received);
    // Parses the address text; false when it is not a letter followed by digits.
    static bool ParseAddress(const char* address, char* area, uint32_t* word);
    // Opens a write or read of count words (data: the caller's words, needed when count > 0)
    // as block `block` of the address text: checks the arguments, sets the destination of unit
    // (255 only when broadcastAllowed), the area letter, the first word and the frame count.
    // False, with code_ kSendFailed and nothing sent, when any of them is wrong.
    bool StartCall(int unit, int group, int block, const void* data, const char* address, int count,
                   bool broadcastAllowed, char* area);

    void (*idle_)(void*) = nullptr;
    void* idleContext_ = nullptr;
    std::atomic<int> attempts_{3};
    std::atomic<int> timeout_{50};
    std::atomic<int> group_{0};
    std::atomic<int> ip1_{0};
    std::atomic<int> ip2_{0};
    std::atomic<int> ip3_{0};
    uint8_t writeSequence_ = 0;
    uint8_t readSequence_ = 0;
    uint8_t sequenceStep_ = 1;  // to the next frame's sequence byte: 2 after a frame sent again
    char frame_[kFrameBufferSize] = {};
    char destination_[24] = {};
    uint32_t destinationIp_ = 0;  // network byte order
    // Each unit's address (1..255), made once from the address parts and the group it was
    // made with, and made again only when one of them changes.
    struct UnitAddress {
        bool valid = false;
        int group = 0, ip1 = 0, ip2 = 0, ip3 = 0;
        uint32_t ip = 0;  // network byte order
        char text[24] = {};
    };
    UnitAddress unitAddresses_[256];
    char answer_[kAnswerBufferSize] = {};
    char drain_[kDrainBufferSize] = {};
    char request_[19] = {};  // the read request just sent (its reply lands in frame_)
    // Working state of the call in progress.
    int code_ = kNothingYet;
    uint32_t word_ = 0;
    int frames_ = 0;
    int remaining_ = 0;
    int frame_index_ = 0;
    int attempt_ = 0;
    int sendLength_ = 0;
};
