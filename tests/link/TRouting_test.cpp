// Route tests run only inside a private user + network namespace made by the test itself: the
// machine's own routing table is never touched. Where namespaces are not permitted the tests
// are skipped.
#include "link/TRouting.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "link/LinkTestRig.h"
#include "link/TWinComms.h"

namespace {

constexpr int kNoNamespace = 77;

void writeFile(const char* path, const std::string& text) {
    std::ofstream f(path);
    f << text;
}

// Runs body in a child process inside a fresh network namespace; the child's exit code is the
// number of the first failed check (0 all passed). -1 when no namespace could be made.
int inPrivateNetwork(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(kNoNamespace);
        // Root inside the namespace, so that programs started there keep its rights.
        writeFile("/proc/self/setgroups", "deny");
        writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        int r = 0;
        try {
            r = body();
        } catch (...) {
            r = 99;
        }
        _exit(r);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return 98;
    return WEXITSTATUS(status) == kNoNamespace ? -1 : WEXITSTATUS(status);
}

#define RUN_IN_PRIVATE_NETWORK(body)                                                          \
    do {                                                                                      \
        int r_ = inPrivateNetwork(body);                                                      \
        if (r_ == -1)                                                                         \
            GTEST_SKIP() << "network namespaces are not permitted here: route tests skipped"; \
        EXPECT_EQ(r_, 0) << "check number " << r_ << " failed inside the namespace";          \
    } while (0)

bool bringUp(const char* name) {
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq r{};
    std::snprintf(r.ifr_name, IFNAMSIZ, "%s", name);
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &r) == 0;
    r.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &r) == 0;
    ::close(s);
    return ok;
}

// Lines of the namespace's IPv4 routing table: "iface dest(hex) metric mask(hex)".
std::string routeOf(const char* destHex) {
    std::ifstream f("/proc/net/route");
    std::string line;
    std::getline(f, line);
    std::string out;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string iface, dest, gw, flags, ref, use, metric, mask;
        in >> iface >> dest >> gw >> flags >> ref >> use >> metric >> mask;
        if (dest == destHex) out += iface + " " + metric + " " + mask + ";";
    }
    return out;
}

}  // namespace

TEST(Routing, AdaptersNeedAnIPv4AddressAndAreCappedAtEight) {
    RUN_IN_PRIVATE_NETWORK([] {
        TRouting r;
        AdapterList list;
        // A fresh namespace has only lo, down and without an address.
        if (!r.ListAdapters(&list)) return 1;
        if (list.Count != 0) return 2;
        if (!bringUp("lo")) return 3;
        if (!r.ListAdapters(&list) || list.Count != 1) return 4;
        const AdapterEntry& lo = list.Entries[0];
        if (std::strcmp(lo.Description, "lo") != 0) return 5;
        if (std::strcmp(lo.IpAddress, "127.0.0.1") != 0) return 6;
        if (lo.InterfaceIndex != int(if_nametoindex("lo"))) return 7;
        if (lo.MacAddress[0] != '\0') return 8;  // all-zero hardware address
        // Nine more interfaces with addresses and nine without (veth pairs), when the tool
        // for making them is there.
        if (std::system("command -v ip >/dev/null 2>&1") != 0) return 0;
        for (int i = 0; i < 9; ++i) {
            char cmd[200];
            std::snprintf(cmd, sizeof cmd,
                          "ip link add va%d type veth peer name vb%d && "
                          "ip addr add 198.18.%d.1/24 dev va%d",
                          i, i, i, i);
            if (std::system(cmd) != 0) return 0;  // no veth here: the cap is not checked
        }
        if (!r.ListAdapters(&list) || list.Count != 8) return 10;
        int last = 0;
        for (int i = 0; i < list.Count; ++i) {
            const AdapterEntry& e = list.Entries[i];
            if (e.InterfaceIndex <= last) return 11;  // interface order
            last = e.InterfaceIndex;
            if (std::strncmp(e.Description, "vb", 2) == 0) return 12;  // no address: not listed
            if (i > 0 && std::strlen(e.MacAddress) != 17) return 13;
        }
        return 0;
    });
}

TEST(Routing, HostRouteWithMetricAddedAndDeleted) {
    RUN_IN_PRIVATE_NETWORK([] {
        if (!bringUp("lo")) return 1;
        TRouting r;
        int lo = int(if_nametoindex("lo"));
        if (!r.AddRoute("198.51.100.7", "255.255.255.255", "127.0.0.1", 5, lo)) return 2;
        // 198.51.100.7 (a documentation address) in the kernel's little-endian hex.
        if (routeOf("076433C6") != "lo 5 FFFFFFFF;") return 3;
        if (r.AddRoute("198.51.100.7", "255.255.255.255", "127.0.0.1", 5, lo)) return 4;  // exists
        if (!r.DeleteRoute("198.51.100.7", "255.255.255.255", "127.0.0.1", lo)) return 5;
        if (!routeOf("076433C6").empty()) return 6;
        if (r.DeleteRoute("198.51.100.7", "255.255.255.255", "127.0.0.1", lo)) return 7;  // gone
        // Malformed input and loopback destinations are refused.
        if (r.AddRoute("198.51.100", "255.255.255.255", "127.0.0.1", 1, lo)) return 8;
        if (r.AddRoute("198.51.100.7", "255.0.255.0", "127.0.0.1", 1, lo)) return 9;
        if (r.AddRoute("127.1.2.3", "255.255.255.255", "127.0.0.1", 1, lo)) return 10;
        return 0;
    });
}

TEST(Routing, MetricZeroTriesTheNextMetric) {
    RUN_IN_PRIVATE_NETWORK([] {
        if (!bringUp("lo")) return 1;
        TRouting r;
        int lo = int(if_nametoindex("lo"));
        if (!r.AddRoute("198.51.100.1", "255.255.255.255", "127.0.0.1", 1, lo)) return 2;
        // Metric 1 is refused (taken): the route gets metric 2.
        if (!r.AddRoute("198.51.100.1", "255.255.255.255", "127.0.0.1", 0, lo)) return 3;
        if (r.LastMetric() != 2) return 4;
        if (routeOf("016433C6") != "lo 1 FFFFFFFF;lo 2 FFFFFFFF;") return 5;
        // Every metric from 1 to 499 refused: false.
        for (int m = 1; m < 500; ++m)
            if (!r.AddRoute("198.51.100.2", "255.255.255.255", "127.0.0.1", m, lo)) return 6;
        if (r.AddRoute("198.51.100.2", "255.255.255.255", "127.0.0.1", 0, lo)) return 7;
        return 0;
    });
}

TEST(Routing, FindAdapterByExactName) {
    TRouting r;
    char ip[24] = "unchanged";
    int index = -5;
    EXPECT_FALSE(r.FindAdapter("", ip, &index));
    EXPECT_FALSE(r.FindAdapter("l", ip, &index));
    EXPECT_STREQ(ip, "unchanged");
    RUN_IN_PRIVATE_NETWORK([] {
        if (!bringUp("lo")) return 1;
        TRouting r;
        char ip[24] = {};
        int index = 0;
        if (!r.FindAdapter("lo", ip, &index)) return 2;
        if (std::strcmp(ip, "127.0.0.1") != 0 || index != int(if_nametoindex("lo"))) return 3;
        if (r.FindAdapter("LO", ip, &index)) return 4;  // case-sensitive
        if (r.FindAdapter("eth-none", ip, &index)) return 5;
        return 0;
    });
}

TEST(Routing, UnitRouteGoesToTheAddressFramesUse) {
    LinkRig rig;
    // The unit's address with the group index, outside loopback (a benchmark-range address; the
    // route lives only in the test's own network namespace and nothing is sent).
    IniFile(home::file("Ostelin.zin")).writeString("Communication", "LAN_IPAddress", "198.18.5.*");
    RUN_IN_PRIVATE_NETWORK([] {
        if (!bringUp("lo")) return 1;
        TRouting r;
        if (!r.AddUnitRoute(7, 3, "lo")) return 2;
        // 198.18.8.7 (third octet 5 + group 3)
        if (routeOf("070812C6") != "lo 1 FFFFFFFF;") return 3;
        if (!r.DeleteUnitRoute(7, 3, "lo")) return 4;
        if (!routeOf("070812C6").empty()) return 5;
        if (r.AddUnitRoute(33, 0, "lo")) return 6;
        if (r.AddUnitRoute(7, 0, "")) return 7;
        return 0;
    });
}
