// Network adapters and host routes. Lists the machine's IPv4 adapters (the interface name
// stands for the adapter's description) and adds and deletes host routes in the main routing
// table through rtnetlink. Keeps no state; every failure is a false result.
#pragma once

#include <cstdint>

struct AdapterEntry {
    char Description[256];  // the interface name
    char IpAddress[24];     // first IPv4 address, dotted
    int32_t InterfaceIndex;
    char MacAddress[24];  // "XX:XX:XX:XX:XX:XX", empty when all six bytes are 0
};

struct AdapterList {
    static constexpr int kMaxAdapters = 8;
    AdapterEntry Entries[kMaxAdapters];
    int32_t Count;
};

class TRouting {
public:
    // Clears the list, then lists up to 8 interfaces that own an IPv4 address, in interface
    // index order. False only when the interfaces cannot be enumerated.
    bool ListAdapters(AdapterList* list);
    // Creates the route destination/mask on the interface (never for a loopback destination,
    // 127.0.0.0/8, which no adapter may take over). nextHop is either an address of
    // this machine (the adapter's own address: a direct route with that preferred source) or a
    // gateway. A metric other than 0 is tried alone; metric 0 tries 1, 2, ... 499 until one is
    // accepted. True when the route was created.
    bool AddRoute(const char* destination, const char* mask, const char* nextHop, int metric,
                  int interfaceIndex);
    // Deletes the route destination/mask on the interface. True on success.
    bool DeleteRoute(const char* destination, const char* mask, const char* nextHop,
                     int interfaceIndex);
    // The first listed adapter whose description equals the text (case-sensitive) gives its
    // IP text (at least 24 bytes) and interface index. False for a description shorter than
    // 2 characters (without listing), when the list cannot be made, or when none matches.
    bool FindAdapter(const char* description, char* ipText, int* interfaceIndex);

    // The host route of a unit (1..32) on the named adapter, to the address its frames go to:
    // ip1.ip2.(ip3 + group).unit of LAN_IPAddress. Next hop is the adapter's own address.
    bool AddUnitRoute(int unit, int group, const char* adapter);
    bool DeleteUnitRoute(int unit, int group, const char* adapter);

    // The metric the last successful AddRoute used (0 before any).
    int LastMetric() const { return lastMetric_; }

private:
    // One RTM_NEWROUTE / RTM_DELROUTE request; 0 on success, else the negative errno.
    int RouteRequest(bool add, const char* destination, const char* mask, const char* nextHop,
                     int metric, int interfaceIndex);

    int lastMetric_ = 0;
};
