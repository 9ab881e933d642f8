/*
 * Holds the started flag that derived transports test before working, and finds the local IPv4
 * address by resolving the machine's own host name.
 */
#include "library/TWinSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace crelmo {

TWinSocket::TWinSocket() : started_(true) {}

TWinSocket::~TWinSocket() = default;

bool TWinSocket::GetHostIP(char* text) {
    if (text == nullptr) return false;
    char name[257] = {};
    // The array has one byte more than gethostname may fill, so the name stays terminated even at
    // full length.
    if (gethostname(name, 256) != 0) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || list == nullptr) return false;
    bool ok = false;
    for (addrinfo* a = list; a != nullptr && !ok; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addr == nullptr) continue;
        const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        char dotted[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &sin->sin_addr, dotted, sizeof dotted) != nullptr) {
            // Text is written only here, so a failed lookup leaves it untouched.
            std::memcpy(text, dotted, std::strlen(dotted) + 1);
            ok = true;
        }
    }
    freeaddrinfo(list);
    return ok;
}

}  // namespace crelmo
