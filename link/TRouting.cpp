/*
 * Lists the host's IPv4 adapters and adds or deletes routes in the kernel's main table, so that a
 * unit's address is reached through a chosen adapter. The unit calls turn unit and group into an
 * address, look the adapter up by name and end in RouteRequest, which sends one rtnetlink message
 * and waits for the kernel's answer. The only state written here is lastMetric_, the metric of the
 * last route added. Changing routes needs the CAP_NET_ADMIN capability; without it the kernel
 * answers -EPERM.
 */
#include "link/TRouting.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "link/TWinComms.h"

namespace {

// inet_pton takes only the full four-part dotted form, so shortened addresses and host names fail
// just as null does.
bool parseIp(const char* text, in_addr* out) {
    return text != nullptr && inet_pton(AF_INET, text, out) == 1;
}

// Prefix length of a contiguous mask; -1 when the mask is not contiguous.
int prefixLength(in_addr mask) {
    uint32_t m = ntohl(mask.s_addr);
    int len = 0;
    while (len < 32 && (m & (0x80000000u >> len))) ++len;
    // Rebuilds the mask from its leading ones to find stray bits: 0xFFFFFF00 gives 24 and matches,
    // while 0xFF00FF00 stops at 8, expects 0xFF000000 and yields -1. Length 0 is handled apart
    // because shifting a 32-bit value by 32 is undefined.
    uint32_t expect = len == 0 ? 0 : (0xFFFFFFFFu << (32 - len));
    return m == expect ? len : -1;
}

// Both sides are compared in network byte order. When the adapters cannot be read the answer is
// false, and RouteRequest then treats the address as a gateway.
bool isLocalAddress(in_addr a) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET &&
            reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr == a.s_addr)
            found = true;
    }
    freeifaddrs(list);
    return found;
}

// nlmsg_len serves both as the message length and as the place of the next attribute, so it has to
// be set before the first call. A 4-byte value takes 8 bytes: a message of 28 grows to 36. An
// attribute that does not fit is left out without notice.
void addAttribute(nlmsghdr* h, size_t capacity, int type, const void* data, size_t len) {
    size_t rtaLen = RTA_LENGTH(len);
    size_t at = NLMSG_ALIGN(h->nlmsg_len);
    if (at + RTA_ALIGN(rtaLen) > capacity) return;
    rtattr* a = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(h) + at);
    a->rta_type = uint16_t(type);
    a->rta_len = uint16_t(rtaLen);
    std::memcpy(RTA_DATA(a), data, len);
    h->nlmsg_len = uint32_t(at + RTA_ALIGN(rtaLen));
}

}  // namespace

// True means that the adapters could be read, even if none has an IPv4 address and Count is 0.
bool TRouting::ListAdapters(AdapterList* list) {
    if (list == nullptr) return false;
    std::memset(list, 0, sizeof *list);
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return false;

    struct Found {
        std::string name;
        std::string ip;
        unsigned char mac[6] = {};
        bool hasIp = false;
    };
    // getifaddrs returns one entry per address, so the hardware address and the IPv4 address of an
    // interface arrive separately and are gathered here under its index.
    std::map<unsigned, Found> byIndex;  // interface index order
    for (ifaddrs* i = all; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr.
        if (!i->ifa_addr || !i->ifa_name) continue;
        unsigned index = if_nametoindex(i->ifa_name);
        // Index 0 means that the name no longer belongs to an interface, which can happen if it
        // vanished after the list was made.
        if (index == 0) continue;
        Found& f = byIndex[index];
        f.name = i->ifa_name;
        // Only the first IPv4 address of an interface is kept; further ones are passed over.
        if (i->ifa_addr->sa_family == AF_INET && !f.hasIp) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text,
                      sizeof text);
            f.ip = text;
            f.hasIp = true;
        } else if (i->ifa_addr->sa_family == AF_PACKET) {
            const sockaddr_ll* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
            if (ll->sll_halen >= 6) std::memcpy(f.mac, ll->sll_addr, 6);
        }
    }
    freeifaddrs(all);

    for (const auto& [index, f] : byIndex) {
        if (!f.hasIp) continue;
        // Adapters beyond the table's size are left out, and the call still succeeds.
        if (list->Count >= AdapterList::kMaxAdapters) break;
        AdapterEntry& e = list->Entries[list->Count++];
        std::snprintf(e.Description, sizeof e.Description, "%s", f.name.c_str());
        std::snprintf(e.IpAddress, sizeof e.IpAddress, "%s", f.ip.c_str());
        e.InterfaceIndex = int32_t(index);
        // An all-zero hardware address, as the loopback interface has, leaves the text empty from
        // the memset above.
        if (std::any_of(f.mac, f.mac + 6, [](unsigned char b) { return b != 0; }))
            std::snprintf(e.MacAddress, sizeof e.MacAddress, "%2.2X:%2.2X:%2.2X:%2.2X:%2.2X:%2.2X",
                          f.mac[0], f.mac[1], f.mac[2], f.mac[3], f.mac[4], f.mac[5]);
    }
    return true;
}

// Returns 0 or a negative errno value, whether the refusal comes from the checks here or from the
// kernel; AddRoute decides by that value whether to try again.
int TRouting::RouteRequest(bool add, const char* destination, const char* mask, const char* nextHop,
                           int metric, int interfaceIndex) {
    in_addr dst{}, msk{}, hop{};
    if (!parseIp(destination, &dst) || !parseIp(mask, &msk)) return -EINVAL;
    int len = prefixLength(msk);
    if (len < 0 || interfaceIndex <= 0) return -EINVAL;
    bool haveHop = nextHop != nullptr && nextHop[0] != '\0';
    if (haveHop && !parseIp(nextHop, &hop)) return -EINVAL;
    // The kernel refuses a destination with bits set beyond its prefix, so they are cut off: under
    // a 24-bit mask a last byte of 7 becomes 0.
    dst.s_addr &= msk.s_addr;
    // New routes into the loopback range are refused; deleting one is still let through.
    if (add && (ntohl(dst.s_addr) >> 24) == 127) return -EINVAL;

    alignas(nlmsghdr) char buf[512] = {};
    nlmsghdr* h = reinterpret_cast<nlmsghdr*>(buf);
    h->nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    h->nlmsg_type = add ? RTM_NEWROUTE : RTM_DELROUTE;
    // NLM_F_EXCL makes the kernel answer -EEXIST for a route that is already there instead of
    // accepting it, and the metric search in AddRoute depends on that.
    h->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | (add ? (NLM_F_CREATE | NLM_F_EXCL) : 0);
    h->nlmsg_seq = 1;
    rtmsg* r = static_cast<rtmsg*>(NLMSG_DATA(h));
    r->rtm_family = AF_INET;
    r->rtm_dst_len = uint8_t(len);
    r->rtm_table = RT_TABLE_MAIN;
    // For a delete, RTPROT_UNSPEC here and RT_SCOPE_NOWHERE below act as wildcards, so a route
    // matches whatever its protocol and scope.
    r->rtm_protocol = add ? RTPROT_STATIC : RTPROT_UNSPEC;
    r->rtm_type = RTN_UNICAST;
    // The adapter's own address as next hop means "directly on this adapter".
    bool direct = !haveHop || hop.s_addr == 0 || isLocalAddress(hop);
    r->rtm_scope = add ? (direct ? RT_SCOPE_LINK : RT_SCOPE_UNIVERSE) : RT_SCOPE_NOWHERE;
    addAttribute(h, sizeof buf, RTA_DST, &dst, 4);
    uint32_t oif = uint32_t(interfaceIndex);
    addAttribute(h, sizeof buf, RTA_OIF, &oif, 4);
    // A delete names only the destination and the adapter. The next hop and the metric play no
    // part in the match, though a next hop that is given must still parse.
    if (add) {
        // The adapter's own address cannot serve as a gateway, so it is passed as the preferred
        // source address of the direct route.
        if (direct && haveHop && hop.s_addr != 0) addAttribute(h, sizeof buf, RTA_PREFSRC, &hop, 4);
        if (!direct) addAttribute(h, sizeof buf, RTA_GATEWAY, &hop, 4);
        uint32_t priority = uint32_t(metric);
        addAttribute(h, sizeof buf, RTA_PRIORITY, &priority, 4);
    }

    int s = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (s < 0) return -errno;
    // Limits the wait for the answer to 2 seconds; after that recv fails and its errno is
    // returned.
    timeval tv{2, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // Stands when the reply holds no NLMSG_ERROR message.
    int result = -EIO;
    if (::sendto(s, buf, h->nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) >=
        0) {
        alignas(nlmsghdr) char reply[4096];
        ssize_t n = ::recv(s, reply, sizeof reply, 0);
        if (n > 0) {
            for (nlmsghdr* m = reinterpret_cast<nlmsghdr*>(reply); NLMSG_OK(m, size_t(n));
                 m = NLMSG_NEXT(m, n)) {
                // The acknowledgement asked for by NLM_F_ACK is itself an NLMSG_ERROR message,
                // with error 0 for success.
                if (m->nlmsg_type == NLMSG_ERROR) {
                    result = static_cast<nlmsgerr*>(NLMSG_DATA(m))->error;
                    break;
                }
            }
        } else {
            result = n < 0 ? -errno : -EIO;
        }
    } else {
        result = -errno;
    }
    ::close(s);
    return result;
}

// Metric 0 asks for the first free metric from 1 to 499. If the destination already has routes
// with metrics 1 and 2, both tries end in -EEXIST and the third sets lastMetric_ to 3. A failed
// call leaves lastMetric_ as it was.
bool TRouting::AddRoute(const char* destination, const char* mask, const char* nextHop, int metric,
                        int interfaceIndex) {
    if (metric != 0) {
        if (RouteRequest(true, destination, mask, nextHop, metric, interfaceIndex) != 0)
            return false;
        lastMetric_ = metric;
        return true;
    }
    for (int m = 1; m < 500; ++m) {
        int r = RouteRequest(true, destination, mask, nextHop, m, interfaceIndex);
        if (r == 0) {
            lastMetric_ = m;
            return true;
        }
        // Nothing another metric could mend: stop early.
        if (r == -EINVAL || r == -EPERM || r == -EACCES || r == -ENODEV) return false;
    }
    return false;
}

// A route that does not exist also gives false, since the kernel reports it as an error.
bool TRouting::DeleteRoute(const char* destination, const char* mask, const char* nextHop,
                           int interfaceIndex) {
    return RouteRequest(false, destination, mask, nextHop, 0, interfaceIndex) == 0;
}

// The description is the interface name as ListAdapters stores it, compared exactly; names shorter
// than two characters are refused. A non-null ipText must have room for 24 bytes.
bool TRouting::FindAdapter(const char* description, char* ipText, int* interfaceIndex) {
    if (description == nullptr || std::strlen(description) < 2) return false;
    AdapterList list;
    if (!ListAdapters(&list)) return false;
    for (int i = 0; i < list.Count; ++i) {
        if (std::strcmp(list.Entries[i].Description, description) == 0) {
            if (ipText) std::snprintf(ipText, 24, "%s", list.Entries[i].IpAddress);
            if (interfaceIndex) *interfaceIndex = list.Entries[i].InterfaceIndex;
            return true;
        }
    }
    return false;
}

// The full mask makes this a route to the one unit. Passing the adapter's own address as next hop
// turns it into a direct route with that address as source, and metric 0 lets AddRoute pick a free
// one.
bool TRouting::AddUnitRoute(int unit, int group, const char* adapter) {
    std::string address;
    char ip[24] = {};
    int index = 0;
    if (!TWinComms::UnitAddressText(unit, group, address)) return false;
    if (!FindAdapter(adapter, ip, &index)) return false;
    return AddRoute(address.c_str(), "255.255.255.255", ip, 0, index);
}

// The adapter must still be present with an IPv4 address, because FindAdapter sees no others;
// otherwise nothing is sent and the result is false.
bool TRouting::DeleteUnitRoute(int unit, int group, const char* adapter) {
    std::string address;
    char ip[24] = {};
    int index = 0;
    if (!TWinComms::UnitAddressText(unit, group, address)) return false;
    if (!FindAdapter(adapter, ip, &index)) return false;
    return DeleteRoute(address.c_str(), "255.255.255.255", ip, index);
}
