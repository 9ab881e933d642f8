/*
 * Answers the command exchanges of a simulated unit: a command word, a page mailbox, an MCU
 * request block, a port apply word and a voltage recording. The write hook finds a request in the
 * unit's memory and either answers it at once or starts a countdown in State; the read and tick
 * hooks run the countdowns and finish the answer. Setters choose delays and failures, getters
 * return what was logged, and all of them share State with the hooks under its mutex.
 */
#include "sim/SimCommands.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

namespace {
// The recording a simulated unit holds from the start (our assumption of a plausible one): 1 ms
// apart, 200 samples flat at 48 V, then 800 samples of a capacitor discharging with a time
// constant of 150 ms; recorded 2024-05-12 10:30:00.
std::vector<uint16_t> DefaultVoltageWaveHeader() {
    // Words 2 to 4 are the recording time as BCD pairs: 24/05, 12/10, 30/00.
    return {1, 1000, 0x2405, 0x1210, 0x3000, 0, 0, 0};
}
std::vector<int32_t> DefaultVoltageWave() {
    std::vector<int32_t> q16;
    for (int i = 0; i < 1000; ++i) {
        // Counting from 199 makes sample 200 the first to fall, to about 47.68 V; at sample 349
        // one time constant has passed and about 17.66 V is left.
        const double volts = i < 200 ? 48.0 : 48.0 * std::exp(-double(i - 199) / 150.0);
        q16.push_back(int32_t(std::lround(volts * 65536.0)));
    }
    return q16;
}
}  // namespace

struct SimCommands::State {
    std::mutex mutex;
    CommandMode commandMode = CommandMode::Prompt;
    uint16_t failCode = 99;
    // busyReads is the setting; busyLeft is the countdown that each new command loads from it.
    int busyReads = 0;
    int busyLeft = 0;
    std::vector<uint16_t> commands;
    std::vector<uint16_t> portApplies;

    // A page comes into being, filled with zeros, when a mailbox request or setPage first names
    // it.
    std::map<int, std::array<uint8_t, 16>> pages;
    bool mailboxFail = false;
    int mailboxRequests = 0;

    McuResponder responder;
    int notReadyReads = 0;
    int mismatchReads = 0;
    // Kept apart from the unit's memory so that a read can restore word 417 after a mismatch was
    // shown there.
    uint16_t reply[6] = {};
    bool silent = false;  // the responder gave no reply: the block never becomes ready
    int mcuRequests = 0;
    int mcuResyncs = 0;

    std::vector<uint16_t> waveHeader = DefaultVoltageWaveHeader();
    std::vector<int32_t> waveQ16 = DefaultVoltageWave();
    int waveTicks = 2;
    int waveLeft = -1;  // ticks until the running recording ends; -1 none running
};

namespace {

// The range ends before word + count: 2 words from 323 cover 324, 1 word from 323 does not.
bool Covers(uint32_t word, int count, uint32_t target) {
    return target >= word && target < word + uint32_t(count);
}

// The header must hold at least 8 words. Each sample takes two words after it, so sample 5 starts
// at 536018.
void PutVoltageWave(SimUnit& u, const std::vector<uint16_t>& header,
                    const std::vector<int32_t>& q16) {
    u.writeBlock('R', 536000, header.data(), 8);
    for (size_t i = 0; i < q16.size(); ++i)
        u.write32('R', 536008 + 2 * uint32_t(i), uint32_t(q16[i]));
}

// The ports take bytes 6 to 13 of the page; 5000 (0x1388) is stored as 0x13, 0x88.
void PutPorts(std::array<uint8_t, 16>& page, const std::array<int, 4>& ports) {
    for (int i = 0; i < 4; ++i) {
        // Each port travels with its two bytes swapped: high byte first in the page.
        page[size_t(6 + 2 * i)] = uint8_t(ports[size_t(i)] >> 8);
        page[size_t(7 + 2 * i)] = uint8_t(ports[size_t(i)]);
    }
}

}  // namespace

SimCommands::SimCommands(SimUnit& unit) : state_(std::make_shared<State>()) {
    std::shared_ptr<State> s = state_;
    {
        // Page 3: the unit's own address parts 1..3, master 1, ports 5000..5003.
        auto& page = s->pages[3];
        page.fill(0);
        unsigned a[4] = {};
        // An address that is not four dotted numbers leaves the three address bytes at 0.
        if (std::sscanf(unit.address().c_str(), "%u.%u.%u.%u", &a[0], &a[1], &a[2], &a[3]) == 4)
            for (int i = 0; i < 3; ++i) page[size_t(i)] = uint8_t(a[i]);
        page[4] = 1;
        PutPorts(page, {5000, 5001, 5002, 5003});
    }
    // The unit has recorded once already, so a receive finds a wave without a start.
    PutVoltageWave(unit, s->waveHeader, s->waveQ16);
    // Requests are read back from the unit's memory rather than passed in, so the hook relies on
    // the written words being stored already.
    unit.addWriteHook([s](SimUnit& u, char area, uint32_t word, int count) {
        if (area == 'C' && Covers(word, count, 324)) {
            const uint16_t code = u.read('C', 324);
            // Zero is the idle value, so writing it is neither logged nor answered.
            if (code != 0) {
                std::lock_guard<std::mutex> l(s->mutex);
                s->commands.push_back(code);
                // Fail replaces the command with the fail code, and Prompt clears it now or after
                // some reads. In another mode the word stays as written, so the command never
                // looks finished.
                if (s->commandMode == CommandMode::Fail) {
                    u.write('C', 324, s->failCode);
                } else if (s->commandMode == CommandMode::Prompt) {
                    s->busyLeft = s->busyReads;
                    if (s->busyLeft == 0) u.write('C', 324, 0);
                }
            }
        }
        if (area == 'C' && word == 214 && count >= 2) {
            std::lock_guard<std::mutex> l(s->mutex);
            ++s->mailboxRequests;
            // The request is counted but word 214 keeps it, so to the client it stays pending.
            if (s->mailboxFail) return;
            const uint16_t request = u.read('C', 214);
            const int page = u.read('C', 215);
            auto& data = s->pages[page];
            if (request == 1) {
                // Words are packed low byte first: page bytes 0x13, 0x88 become 0x8813.
                for (int k = 0; k < 8; ++k)
                    u.write('C', 216 + uint32_t(k), uint16_t(data[2 * k] | (data[2 * k + 1] << 8)));
                // Cleared last, because 0 in word 214 marks the request as done and the page words
                // must be there by then.
                u.write('C', 214, 0);
            } else if (request == 2 && count >= 10) {
                for (int k = 0; k < 8; ++k) {
                    const uint16_t w = u.read('C', 216 + uint32_t(k));
                    data[2 * k] = uint8_t(w);
                    data[2 * k + 1] = uint8_t(w >> 8);
                }
                u.write('C', 214, 0);
            }
        }
        // Fifteen words from 410 reach word 424, so one write carries the request, the reply area
        // and the status word.
        if (area == 'C' && word == 410 && count >= 15) {
            std::lock_guard<std::mutex> l(s->mutex);
            ++s->mcuRequests;
            uint8_t request[12], reply[12];
            for (int k = 0; k < 6; ++k) {
                const uint16_t w = u.read('C', 410 + uint32_t(k));
                request[2 * k] = uint8_t(w);
                request[2 * k + 1] = uint8_t(w >> 8);
            }
            // The responder runs with the mutex held, so it must not call this object's methods,
            // which would lock it again. Without a responder the request is echoed.
            if (s->responder)
                s->responder(request, reply);
            else
                std::copy(request, request + 12, reply);
            for (int k = 0; k < 6; ++k) {
                s->reply[k] = uint16_t(reply[2 * k] | (reply[2 * k + 1] << 8));
                u.write('C', 417 + uint32_t(k), s->reply[k]);
            }
            // A reply whose first word is 0 stands for no reply; reads of the block then keep
            // finding status 1.
            s->silent = s->reply[0] == 0;
            u.write('C', 423, 0);
            u.write('C', 424, s->silent ? 1 : 0);
        } else if (area == 'C' && word == 424 && count == 1 && u.read('C', 424) == 2) {
            std::lock_guard<std::mutex> l(s->mutex);
            ++s->mcuResyncs;
            u.write('C', 424, 0);
        }
        if (area == 'D' && Covers(word, count, 149)) {
            std::lock_guard<std::mutex> l(s->mutex);
            s->portApplies.push_back(u.read('D', 149));
        }
        // A new start while a recording runs begins the countdown again.
        if (area == 'D' && Covers(word, count, 8594) && u.read('D', 8594) == 1) {
            std::lock_guard<std::mutex> l(s->mutex);
            s->waveLeft = s->waveTicks;
        }
    });
    unit.addReadHook([s](SimUnit& u, char area, uint32_t word, int count) {
        if (area == 'C' && Covers(word, count, 324)) {
            std::lock_guard<std::mutex> l(s->mutex);
            // With busyReads 3, the third read that covers the word clears it.
            if (s->commandMode == CommandMode::Prompt && s->busyLeft > 0 && --s->busyLeft == 0)
                u.write('C', 324, 0);
        }
        // Only a read of the whole block, reply and status together, moves the countdowns on. Word
        // 417 is restored first, since an earlier mismatch may have changed it.
        if (area == 'C' && word == 417 && count >= 8) {
            std::lock_guard<std::mutex> l(s->mutex);
            u.write('C', 417, s->reply[0]);
            if (s->silent) {
                u.write('C', 424, 1);
            } else if (s->notReadyReads > 0) {
                --s->notReadyReads;
                u.write('C', 424, 1);
            } else {
                u.write('C', 424, 0);
                // Mismatches are used up only once the block is ready: with 2 not-ready reads and
                // 1 mismatch, the fourth read is the first to show the true reply.
                if (s->mismatchReads > 0) {
                    --s->mismatchReads;
                    u.write('C', 417, uint16_t(s->reply[0] ^ 0x2000));  // another command
                }
            }
        }
    });
    unit.addTickHook([s](SimUnit& u) {
        std::lock_guard<std::mutex> l(s->mutex);
        if (s->waveLeft < 0) return;
        // With waveTicks 2, two ticks count down to 0 and the third stores the wave.
        if (s->waveLeft > 0) {
            --s->waveLeft;
            return;
        }
        // The wave is stored before word 8594 is cleared, so a client that waits for the 0 finds
        // the complete recording.
        PutVoltageWave(u, s->waveHeader, s->waveQ16);
        u.write('D', 8594, 0);
        s->waveLeft = -1;
    });
}

void SimCommands::setCommandMode(CommandMode mode, uint16_t failCode) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->commandMode = mode;
    state_->failCode = failCode;
}

void SimCommands::setCommandBusyReads(int reads) {
    std::lock_guard<std::mutex> l(state_->mutex);
    // Used from the next command on; a countdown already running is not changed.
    state_->busyReads = reads;
}

std::vector<uint16_t> SimCommands::commands() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->commands;
}

void SimCommands::clearCommands() {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->commands.clear();
}

void SimCommands::setPage(int page, const uint8_t data[16]) {
    std::lock_guard<std::mutex> l(state_->mutex);
    std::copy(data, data + 16, state_->pages[page].begin());
}

std::array<uint8_t, 16> SimCommands::page(int page) const {
    std::lock_guard<std::mutex> l(state_->mutex);
    // find() is used because operator[] would create the page, which a const method cannot do; an
    // unknown page reads as zeros.
    auto it = state_->pages.find(page);
    return it == state_->pages.end() ? std::array<uint8_t, 16>{} : it->second;
}

void SimCommands::setMailboxFail(bool fail) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->mailboxFail = fail;
}

void SimCommands::setNetworkPorts(const std::array<int, 4>& ports) {
    std::lock_guard<std::mutex> l(state_->mutex);
    // Only the port bytes of page 3 change; its address and master bytes stay.
    PutPorts(state_->pages[3], ports);
}

int SimCommands::mailboxRequests() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->mailboxRequests;
}

void SimCommands::setMcuResponder(McuResponder responder) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->responder = std::move(responder);
}

void SimCommands::setMcuNotReadyReads(int reads) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->notReadyReads = reads;
}

void SimCommands::setMcuMismatchReads(int reads) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->mismatchReads = reads;
}

int SimCommands::mcuRequests() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->mcuRequests;
}

int SimCommands::mcuResyncs() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->mcuResyncs;
}

std::vector<uint16_t> SimCommands::portApplies() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->portApplies;
}

// Changes only the stored recording; the unit's memory shows it when the next recording ends.
void SimCommands::setVoltageWave(const std::vector<uint16_t>& header8,
                                 const std::vector<int32_t>& q16) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->waveHeader = header8;
    // Cut or filled with zeros to the eight words that PutVoltageWave reads.
    state_->waveHeader.resize(8, 0);
    state_->waveQ16 = q16;
}

void SimCommands::setVoltageWaveTicks(int ticks) {
    std::lock_guard<std::mutex> l(state_->mutex);
    // A negative count gives a recording that practically never ends. It cannot be kept as it is,
    // because a negative waveLeft means that none is running.
    state_->waveTicks = ticks < 0 ? 1 << 30 : ticks;
}

// The first byte of each pair becomes the high byte: "ABC" gives 0x4142, 0x4300. An odd count is
// filled up with a zero byte, and a count of 0 writes nothing.
void SimPutSwappedText(SimUnit& unit, char area, uint32_t word, const uint8_t* bytes, int count) {
    for (int k = 0; 2 * k < count; ++k) {
        const uint8_t hi = bytes[2 * k];
        const uint8_t lo = 2 * k + 1 < count ? bytes[2 * k + 1] : 0;
        unit.write(area, word + uint32_t(k), uint16_t((hi << 8) | lo));
    }
}
