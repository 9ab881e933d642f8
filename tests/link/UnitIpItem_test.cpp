// The unit IP item (page 3 of the page mailbox): its fields, the bytes it keeps, and the
// simulated unit's own page.
#include "link/UnitIpItem.h"

#include "OpsRig.h"
#include "platform/Endian.h"

namespace {
// Stores each word low byte first, so word k fills page bytes 2k and 2k+1: 0xA8C0 becomes C0 A8,
// read back as 192 and 168.
void wordsToPage(const uint16_t (&w)[8], uint8_t (&page)[16]) {
    for (int k = 0; k < 8; ++k) endian::putU16LE(page + 2 * k, w[k]);
}
}  // namespace

TEST(UnitIpItemCodec, FieldsAndKeptBytes) {
    // Words 1 and 2 hold a field only in their low byte (0x23 is 35, 0x01 is 1); their high bytes
    // and word 7 belong to no checked field. Ports are byte-swapped: 0x8813 becomes 0x1388, which
    // is 5000.
    const uint16_t words[8] = {0xA8C0, 0x7723, 0x5501, 0x8813, 0x8913, 0x8A13, 0x8B13, 0xBEEF};
    uint8_t page[16];
    wordsToPage(words, page);
    UnitIpItem item = UnitIpItem::FromPage(page);
    EXPECT_EQ(item.Address[0], 192);
    EXPECT_EQ(item.Address[1], 168);
    EXPECT_EQ(item.Address[2], 35);
    EXPECT_EQ(item.Master, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(item.Ports[i], 5000 + i);
    EXPECT_TRUE(item.AddressValid());
    EXPECT_TRUE(item.PortsValid());

    // ToPage is given no source page, so the bytes outside the fields must have travelled inside
    // the item since FromPage.
    item.Address[2] = 36;
    item.Master = 16;
    item.Ports[0] = 0x1234;
    uint8_t out[16];
    item.ToPage(out);
    EXPECT_EQ(endian::getU16LE(out + 2), 0x7724);   // high byte of word 1 kept
    EXPECT_EQ(endian::getU16LE(out + 4), 0x5510);   // high byte of word 2 kept
    EXPECT_EQ(endian::getU16LE(out + 6), 0x3412);   // bytes swapped
    EXPECT_EQ(endian::getU16LE(out + 14), 0xBEEF);  // word 7 kept
}

TEST(UnitIpItemCodec, RangeChecks) {
    // The rows sit on the limits: first octet 0 fails, third octet passes at 254 and fails at 255,
    // master passes at 1 and 16, ports at 1 and 65535.
    struct Case {
        int a1, a3, master, port;
        bool address, ports;
    } cases[] = {{1, 254, 1, 1, true, true},        {0, 35, 1, 5000, false, true},
                 {192, 255, 1, 5000, false, true},  {192, 35, 0, 5000, false, true},
                 {192, 35, 17, 65535, false, true}, {192, 35, 16, 0, true, false},
                 {192, 35, 16, 65536, true, false}};
    for (const Case& c : cases) {
        UnitIpItem item;
        item.Address[0] = c.a1;
        item.Address[1] = 168;
        item.Address[2] = c.a3;
        item.Master = c.master;
        // Valid ports everywhere else leave the verdict to the last one, so a check that stopped
        // early would show.
        for (int& p : item.Ports) p = 5000;
        item.Ports[3] = c.port;
        EXPECT_EQ(item.AddressValid(), c.address) << c.a1 << " " << c.a3 << " " << c.master;
        EXPECT_EQ(item.PortsValid(), c.ports) << c.port;
    }
}

class UnitIpItemOps : public OpsTest {};

TEST_F(UnitIpItemOps, SimulatedUnitShowsItsOwnAddressAndKeepsWhatIsWritten) {
    commands(2).setNetworkPorts({6000, 6001, 6002, 6003});
    UnitIpItem item;
    ASSERT_TRUE(item.Receive(*wc, 2));
    unsigned a[4] = {};
    ASSERT_EQ(std::sscanf(unit(2).address().c_str(), "%u.%u.%u.%u", &a[0], &a[1], &a[2], &a[3]), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(item.Address[i], int(a[i]));
    EXPECT_EQ(item.Master, 1);
    EXPECT_EQ(item.Ports[3], 6003);

    item.Master = 4;
    item.Ports[0] = 7000;
    ASSERT_TRUE(item.Transmit(*wc, 2));
    // A fresh item proves the values came back from the unit, not from the object that sent them.
    UnitIpItem again;
    ASSERT_TRUE(again.Receive(*wc, 2));
    EXPECT_EQ(again.Master, 4);
    EXPECT_EQ(again.Ports[0], 7000);
    EXPECT_EQ(again.Address[2], int(a[2]));

    commands(1).setMailboxFail(true);
    UnitIpItem failed;
    EXPECT_FALSE(failed.Receive(*wc, 1));
}
