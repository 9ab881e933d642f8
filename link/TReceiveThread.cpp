#include "link/TReceiveThread.h"

#include <pthread.h>

#include <chrono>
#include <string>

#include "link/LinkStore.h"
#include "link/SpindleReceiveSetting.h"
#include "link/TDataManager.h"
#include "link/TWinComms.h"

TReceiveThread* ReceiveThread[4] = {nullptr, nullptr, nullptr, nullptr};

TReceiveThread::TReceiveThread(int channel, void* mainWindow)
    : channel_(channel), mainWindow_(mainWindow), raw_(new short[TWinSocket::kCollectedWords]()) {
    thread_ = std::thread([this] { Execute(); });
}

TReceiveThread::~TReceiveThread() {
    terminated_ = true;
    {
        std::lock_guard<std::mutex> lock(sleepMutex_);
        wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

int TReceiveThread::NextUnit(int after) const {
    TLinkStore* store = LinkStore();
    if (!store) return -1;
    SpindleReceiveSetting block[kUnits];
    store->GetReceiveBlock(block);
    int start = after < 0 ? 0 : (after + 1) % kUnits;
    for (int i = 0; i < kUnits; ++i) {
        int u = (start + i) % kUnits;
        if (store->UnitChannel(u + 1) == channel_ && block[u][SpindleReceiveSetting::Enabled] != 0)
            return u;
    }
    return -1;
}

int TReceiveThread::CollectMode(int unitIndex) const {
    TLinkStore* store = LinkStore();
    if (unitIndex < 0 || unitIndex >= kUnits || !store) return 0;
    const SpindleReceiveSetting s = store->ReceiveSetting(unitIndex + 1);
    if (s[SpindleReceiveSetting::Wave] == 1) return 2;
    if (s[SpindleReceiveSetting::Wave] == 2) return 3;
    return s[SpindleReceiveSetting::Numerical] != 0 ? 1 : 0;
}

int TReceiveThread::ComputeInterval() {
    int n = 0;
    if (TLinkStore* store = LinkStore()) {
        SpindleReceiveSetting block[kUnits];
        store->GetReceiveBlock(block);
        for (int u = 0; u < kUnits; ++u)
            if (store->UnitChannel(u + 1) == channel_ &&
                block[u][SpindleReceiveSetting::Enabled] != 0)
                ++n;
    }
    interval_ = n >= 1 && n <= 9 ? 300 / n : 10;
    return interval_;
}

bool TReceiveThread::Prepare(bool activate) {
    {
        std::lock_guard<std::mutex> lock(statusMutex_);
        for (auto& s : status_) s = UnitStatus{};
    }
    lastDelivering_ = -1;
    if (WinComms && channel_ >= 0 && channel_ < TWinComms::kChannels) {
        WinComms->PrepareChannelAddress(channel_);
        std::lock_guard<std::mutex> lock(WinComms->ChannelMutex(channel_));
        for (auto& s : work_) s = UnitStatus{};
        TWinSocket* s = WinComms->Channel(channel_);
        s->SetRingSizes(WinComms->ZEVNumeCount[0], WinComms->ZEVWaveCount[0],
                        WinComms->ZEVNumeCount[1], WinComms->ZEVWaveCount[1]);
        // What the channel knows of its units' rings (a write-back still to be finished, the
        // results delivered without their wave) stays: a restart moves no read index, and
        // forgetting it would collect those results once more.
    }
    TLinkStore* store = LinkStore();
    if (WinComms && store && channel_ >= 0 && channel_ < TWinComms::kChannels) {
        // A unit moved here from another channel brings that knowledge along.
        TWinSocket* mine = WinComms->Channel(channel_);
        for (int u = 0; u < kUnits; ++u) {
            if (store->UnitChannel(u + 1) != channel_) continue;
            for (int c = 0; c < TWinComms::kChannels; ++c) {
                if (c == channel_) continue;
                std::scoped_lock lock(WinComms->ChannelMutex(channel_), WinComms->ChannelMutex(c));
                mine->AdoptCollectState(*WinComms->Channel(c), u + 1);
            }
        }
    }
    int first = NextUnit(-1);
    if (first < 0) return false;
    currentUnit_ = first;
    ComputeInterval();
    if (activate) active_ = true;
    return true;
}

bool TReceiveThread::Stop() {
    active_ = false;
    if (!WinComms) return true;
    return WinComms->WaitChannelFree(channel_);
}

void TReceiveThread::CopyStatus(UnitStatus (&out)[kUnits]) const {
    std::lock_guard<std::mutex> lock(statusMutex_);
    for (int i = 0; i < kUnits; ++i) out[i] = status_[i];
}

void TReceiveThread::Sleep(int ms) {
    std::unique_lock<std::mutex> lock(sleepMutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return terminated_.load(); });
}

void TReceiveThread::PollCurrentUnit() {
    const int unitIndex = currentUnit_;
    const int unit = unitIndex + 1;
    if (DataManager) {
        const int flight = DataManager->TakeFlight(unit);
        if (flight == TDataManager::Flying) {
            // Its last record is not on the disk yet: the unit is left alone until it is.
            result_ = TWinSocket::kPollNothing;
            return;
        }
        // A record that could not be made safe stays in the unit: it is read again.
        if (flight == TDataManager::Lost) WinComms->Channel(channel_)->DropDeferredWriteBack(unit);
    }
    mode_ = CollectMode(unitIndex);
    TLinkStore* store = LinkStore();
    const int layout = store->ReceiveValue(unit, SpindleReceiveSetting::RingLayout) == 1 ? 1 : 0;
    // Room in the queue first: an entry taken out of the unit must have a place to go.
    const bool reserved = mode_ != 0 && DataManager && DataManager->ReserveSlot();
    bool reservedLeft = reserved;
    if (mode_ != 0 && !reserved) {
        result_ = TWinSocket::kPollNothing;  // the unit keeps its entries until there is room
    } else {
        // A record read goes into the queue (and its journal) before its read index is written
        // back; when the journal cannot take it, the unit keeps it.
        bool handed = false;
        const TWinSocket::HandOver handOver = [&](const short* raw) {
            handed = true;
            const int outcome = DataManager->PushResult(raw, layout, true);
            if (outcome == TDataManager::NotJournaled) return int(TWinSocket::kHandRefused);
            return outcome == TDataManager::InFlight ? int(TWinSocket::kHandLater)
                                                     : int(TWinSocket::kHandDone);
        };
        result_ = WinComms->Channel(channel_)->CollectStep(unit, store->UnitGroupIndex(), work_,
                                                           raw_.get(), layout, mode_, &handOver);
        ++polls_;
        std::lock_guard<std::mutex> lock(statusMutex_);
        status_[unitIndex] = work_[unitIndex];
        if (handed) reservedLeft = false;  // it went with the hand-over, whatever came of it
    }
    if (result_ == TWinSocket::kPollNewData) {
        if (reservedLeft) DataManager->PushResult(raw_.get(), layout, true);
        lastDelivering_ = unitIndex;
    } else {
        if (reservedLeft) DataManager->ReleaseSlot();
        if (lastDelivering_ == unitIndex) lastDelivering_ = -1;
    }
}

void TReceiveThread::Execute() {
    // Named, so that a profiler or `top -H` tells the four channels apart.
    const std::string name = "receive " + std::to_string(channel_ + 1);
    pthread_setname_np(pthread_self(), name.c_str());
    while (!terminated_) {
        const int c = channel_;
        if (active_ && DataManager && currentUnit_ != -1 &&
            DataManager->FlightOf(currentUnit_ + 1) == TDataManager::Flying) {
            // The unit waits for its record's commit: the others of the channel go on.
            int next = currentUnit_;
            bool found = false;
            for (int i = 0; i < kUnits && !found; ++i) {
                next = NextUnit(next);
                if (next < 0) break;
                found = DataManager->FlightOf(next + 1) != TDataManager::Flying;
            }
            if (!found) {
                DataManager->WaitLanding(5);
                continue;
            }
            currentUnit_ = next;
        }
        if (active_ && WinComms && LinkStore() && c >= 0 && c < TWinComms::kChannels &&
            WinComms->RequestFlag[c] == 0 && currentUnit_ != -1) {
            std::lock_guard<std::mutex> lock(WinComms->ChannelMutex(c));
            WinComms->BusyFlag[c] = 1;
            // Checked again with the busy flag up: a Stop() or a transfer that began meanwhile
            // has either seen the flag or is seen here.
            if (active_ && WinComms->RequestFlag[c] == 0 && WinComms->Channel(c)->IsOpen()) {
                polling_ = 1;
                PollCurrentUnit();
                currentUnit_ = NextUnit(currentUnit_);
                polling_ = 0;
            }
            WinComms->BusyFlag[c] = 0;
        }
        Sleep(lastDelivering_ != -1 ? 1 : interval_.load());
    }
}
