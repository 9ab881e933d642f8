/*
 * Packs the settings into a flat buffer and unpacks them again, each part at its fixed offset.
 * Decode checks the length before it touches a member, so short input changes nothing. Names pass
 * through Name and SetName in both directions, which keep them within their slots.
 */
#include "shell/SettingBundle.h"

#include <algorithm>
#include <cstring>

#include "shell/TUtils.h"

void SettingBundle::SetName(int n, const std::string& name) {
    if (n < 0 || n >= 32) return;
    // Cut within the field at a character boundary: no half character is stored.
    const std::string cut = TUtils::CutText(name, int(NameSize) - 1);
    // Clearing the whole slot supplies the terminator and removes the tail of a longer earlier
    // name.
    std::memset(Names[n], 0, NameSize);
    std::memcpy(Names[n], cut.data(), cut.size());
}

std::string SettingBundle::Name(int n) const {
    if (n < 0 || n >= 32) return {};
    return std::string(Names[n], strnlen(Names[n], NameSize - 1));
}

std::vector<uint8_t> SettingBundle::Encode() const {
    std::vector<uint8_t> out(Size, 0);
    for (int n = 0; n < 32; ++n) {
        // Only the text and its terminator: the slot's tail stays zero.
        const std::string name = Name(n);
        std::memcpy(out.data() + NamesOffset + size_t(n) * NameSize, name.data(), name.size());
    }
    std::copy(Wave.begin(), Wave.end(), out.begin() + WaveOffset);
    std::copy(WaveView.begin(), WaveView.end(), out.begin() + WaveViewOffset);
    std::copy(WaveMulti.begin(), WaveMulti.end(), out.begin() + WaveMultiOffset);
    // Each record takes 288 bytes, so index 1 starts at 4168 + 288 = 4456.
    for (int u = 0; u < 32; ++u)
        Receive[u].toBytes(out.data() + ReceiveOffset + size_t(u) * SpindleReceiveSetting::Size);
    return out;
}

bool SettingBundle::Decode(const uint8_t* data, size_t size) {
    if (!data || size < Size) return false;
    for (int n = 0; n < 32; ++n) {
        const char* slot = reinterpret_cast<const char*>(data + NamesOffset + size_t(n) * NameSize);
        // Bytes behind a name's terminator are dropped here, so encoding again can give other
        // bytes than those read.
        SetName(n, std::string(slot, strnlen(slot, NameSize - 1)));
    }
    std::copy(data + WaveOffset, data + WaveOffset + WaveSize, Wave.begin());
    std::copy(data + WaveViewOffset, data + WaveViewOffset + WaveSize, WaveView.begin());
    std::copy(data + WaveMultiOffset, data + WaveMultiOffset + WaveMultiSize, WaveMulti.begin());
    for (int u = 0; u < 32; ++u)
        Receive[u].fromBytes(data + ReceiveOffset + size_t(u) * SpindleReceiveSetting::Size);
    return true;
}
