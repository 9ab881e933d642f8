/*
 * Turns a 16-byte network-settings page into named fields and back, and carries it over the page
 * mailbox. ToPage lays the fields over Raw, so Receive comes before Transmit if the uncovered
 * bytes are to survive. The casts there keep only the low bits (300 becomes 44), so the range
 * checks belong before a Transmit.
 */
#include "link/UnitIpItem.h"

#include <cstring>

#include "link/TWinComms.h"
#include "platform/Endian.h"

UnitIpItem UnitIpItem::FromPage(const uint8_t page[16]) {
    UnitIpItem item;
    std::memcpy(item.Raw, page, sizeof item.Raw);
    item.Address[0] = page[0];
    item.Address[1] = page[1];
    item.Address[2] = page[2];
    item.Master = page[4];
    // High byte first: bytes 0x1F 0x90 give port 8080.
    for (int i = 0; i < 4; ++i) item.Ports[i] = endian::getU16BE(page + 6 + 2 * i);
    return item;
}

void UnitIpItem::ToPage(uint8_t page[16]) const {
    std::memcpy(page, Raw, sizeof Raw);
    page[0] = uint8_t(Address[0]);
    page[1] = uint8_t(Address[1]);
    page[2] = uint8_t(Address[2]);
    page[4] = uint8_t(Master);
    for (int i = 0; i < 4; ++i) endian::putU16BE(page + 6 + 2 * i, uint16_t(Ports[i]));
}

bool UnitIpItem::AddressValid() const {
    for (int a : Address)
        if (a < 1 || a > 254) return false;
    return Master >= 1 && Master <= 16;
}

bool UnitIpItem::PortsValid() const {
    for (int p : Ports)
        if (p < 1 || p > 65535) return false;
    return true;
}

bool UnitIpItem::Receive(TWinComms& comms, int unit) {
    unsigned char page[16] = {};
    // A failed transfer leaves the item as it was.
    if (!comms.TransferMailbox(unit, Page, page, 0)) return false;
    *this = FromPage(page);
    return true;
}

bool UnitIpItem::Transmit(TWinComms& comms, int unit) const {
    unsigned char page[16];
    ToPage(page);
    return comms.TransferMailbox(unit, Page, page, 1);
}
