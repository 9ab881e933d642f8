// The library's socket layer base: on this platform sockets need no start-up, so the started
// flag is always true; it also looks up the local host's own address.
#pragma once

namespace crelmo {

class TWinSocket {
public:
    TWinSocket();
    virtual ~TWinSocket();
    TWinSocket(const TWinSocket&) = delete;
    TWinSocket& operator=(const TWinSocket&) = delete;

    bool Started() const { return started_; }
    // The local host name, its host entry and the first IPv4 address of that entry as dotted
    // text (text holds at least 16 characters); false when a lookup fails.
    bool GetHostIP(char* text);

protected:
    bool started_ = false;
};

}  // namespace crelmo
