/*
 * Plays a tool's microcontroller by answering request frames and by keeping the unit's live A/D
 * and torque words moving. The constructor installs a responder, a read hook and a tick hook,
 * which share one State with the public setters and getters. Ticks advance the swing, while reads
 * of the live words only recompute them, so a changed signal or zero offset shows at once. The
 * hooks hold the State by shared pointer and may outlive this object.
 */
#include "sim/SimToolMcu.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "sim/SimCommands.h"
#include "sim/SimUnit.h"

// The mutex guards every other field. Signal() does not lock, so its callers must already hold the
// mutex.
struct SimToolMcu::State {
    mutable std::mutex mutex;
    std::map<char, std::string> items;
    std::set<char> silent, badChecksum;
    int signal = 0, swing = 40;  // a small live swing around zero until a test sets one
    long ticks = 0;
    bool cal = false;
    int stores = 0;
    std::vector<Request> requests;

    int Signal() const {
        if (swing == 0) return signal;
        // One full swing takes about 251 ticks (2 pi x 40); with the defaults the signal runs
        // between -40 and 40.
        return signal + int(std::lround(swing * std::sin(double(ticks) / 40.0)));
    }
};

namespace {

// The demo tool's items (our own plausible values): full scale 50.00 Nm, full-scale output
// 2.25 V, CAL voltage 2.00 V, coefficient 100.00 %.
std::map<char, std::string> DefaultItems() {
    return {{'A', "T00001"}, {'B', "ZT-MCU"}, {'H', "50    "}, {'I', "      "},
            {'C', "005000"}, {'D', ">66"},    {'E', "<<<"},    {'F', "241201"},
            {'G', "10000"},  {'J', "000000"}, {'K', "012345"}};
}

// Codes the low 12 bits, high nibble first, as '0' plus the nibble, so 10 to 15 become ':' to '?'
// and not letters: 2048 (0x800) gives "800", 2748 (0xABC) gives ":;<".
std::string Nibbles(int value) {
    std::string s;
    for (int i = 2; i >= 0; --i) s += char('0' + ((value >> (4 * i)) & 0x0F));
    return s;
}

// Shows the signal as the unit would: corrected A/D and current torque.
void ShowLive(SimUnit& u, int signal) {
    // The cast makes the zero offset signed: a stored 65526 counts as -10 and raises the corrected
    // value by 10.
    const int corrected = signal - int16_t(u.read('C', 466));
    u.write('C', 462, uint16_t(corrected));
    const double full = double(int32_t(u.read32('R', 200)));  // x100
    // With full scale 5000 (50.00) a corrected value of 1024 gives 2500, that is 25.00.
    u.write32('C', 336, uint32_t(int32_t(std::lround(corrected / 2048.0 * full))));
}

}  // namespace

// The checksum is the low byte of the sum of all body characters, as two nibble characters: "@A"
// sums to 0x81, so the frame is "@A81" and LF.
std::string SimToolMcu::Frame(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum += uint8_t(c);
    sum &= 0xFF;
    return body + char('0' + (sum >> 4)) + char('0' + (sum & 0x0F)) + '\n';
}

SimToolMcu::SimToolMcu(SimUnit& unit, SimCommands& commands) : state_(std::make_shared<State>()) {
    state_->items = DefaultItems();
    std::shared_ptr<State> s = state_;
    // The responder keeps this plain pointer, so the unit must exist for as long as requests can
    // arrive.
    SimUnit* u = &unit;
    commands.setMcuResponder([s, u](const uint8_t request[12], uint8_t reply[12]) {
        // Silence is a reply of twelve zeros; each early return below relies on this clearing.
        std::memset(reply, 0, 12);
        std::string frame;
        for (int k = 0; k < 12 && request[k] != 0; ++k) {
            frame += char(request[k]);
            if (request[k] == '\n') break;
        }
        std::lock_guard<std::mutex> l(s->mutex);
        // Logged before any check, so requests that get no answer appear in requests() too.
        s->requests.push_back({frame, int16_t(u->read('C', 424))});
        if (u->read('C', 425) != 2 || u->read('D', 8616) != 1) return;
        // The shortest frame is '@', a command, two checksum characters and LF.
        if (frame.size() < 5 || frame[0] != '@' || frame.back() != '\n') return;
        if (Frame(frame.substr(0, frame.size() - 3)) != frame) return;  // bad checksum
        const char command = frame[1];
        const bool hasItem = command == 'G' || command == 'D' || command == 'H';
        const char item = hasItem ? frame[2] : 0;
        // Cuts off the three closing characters and the two or three leading ones: a 'D' frame of
        // 12 characters carries 6 of data.
        const std::string data = frame.substr(hasItem ? 3 : 2, frame.size() - (hasItem ? 6 : 5));
        if (item != 0 && s->silent.count(item)) return;
        // For 'D', 'E' and 'H' this is already the whole reply body; the data sent is not echoed.
        std::string body = std::string("@") + command + (item ? std::string(1, item) : "");
        switch (command) {
            case 'G': {
                auto it = s->items.find(item);
                if (it == s->items.end()) return;
                body += it->second;
                break;
            }
            case 'D':
                if (!s->items.count(item)) return;
                s->items[item] = data;
                break;
            case 'E':
                ++s->stores;
                break;
            case 'H':
                if (item != 'C' && item != 'D') return;
                s->cal = item == 'C';
                break;
            case 'A':
                body += Nibbles(2048 + s->Signal());
                break;
            default:
                return;
        }
        std::string out = Frame(body);
        if (item != 0 && s->badChecksum.count(item)) {
            char& c = out[out.size() - 2];
            // Changes the last checksum character but keeps it a nibble character, '?' going round
            // to '0', so only the sum is wrong.
            c = c == '?' ? '0' : char(c + 1);
        }
        // An item text of six characters fills the reply exactly: 3 leading, 6 text, 2 checksum
        // and LF. Longer texts are cut, losing the frame's end.
        std::memcpy(reply, out.data(), std::min<size_t>(out.size(), 12));
    });
    unit.addReadHook([s](SimUnit& u, char area, uint32_t word, int count) {
        if (area != 'C') return;
        const auto covers = [&](uint32_t w) { return w >= word && w < word + uint32_t(count); };
        if (!covers(462) && !covers(336) && !covers(337)) return;
        int signal;
        {
            std::lock_guard<std::mutex> l(s->mutex);
            signal = s->Signal();
        }
        // Runs before the frame read copies its words, so the answer already holds the refreshed
        // values.
        ShowLive(u, signal);
    });
    unit.addTickHook([s](SimUnit& u) {
        int signal;
        {
            std::lock_guard<std::mutex> l(s->mutex);
            ++s->ticks;
            signal = s->Signal();
        }
        ShowLive(u, signal);
    });
}

void SimToolMcu::setItem(char item, const std::string& text) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->items[item] = text;
}

std::string SimToolMcu::item(char item) const {
    std::lock_guard<std::mutex> l(state_->mutex);
    auto it = state_->items.find(item);
    return it == state_->items.end() ? std::string() : it->second;
}

void SimToolMcu::setSilentItem(char item, bool silent) {
    std::lock_guard<std::mutex> l(state_->mutex);
    if (silent)
        state_->silent.insert(item);
    else
        state_->silent.erase(item);
}

void SimToolMcu::setBadChecksumItem(char item, bool bad) {
    std::lock_guard<std::mutex> l(state_->mutex);
    if (bad)
        state_->badChecksum.insert(item);
    else
        state_->badChecksum.erase(item);
}

void SimToolMcu::setSignal(int signal, int swing) {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->signal = signal;
    state_->swing = swing;
}

bool SimToolMcu::calOn() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->cal;
}

int SimToolMcu::stores() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->stores;
}

std::vector<SimToolMcu::Request> SimToolMcu::requests() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->requests;
}

void SimToolMcu::clearRequests() {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->requests.clear();
}
