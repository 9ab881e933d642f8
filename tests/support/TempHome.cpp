#include "support/TempHome.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/Home.h"

TempHome::TempHome() {
    static std::atomic<int> counter{0};
    char name[96];
    std::snprintf(name, sizeof name, "ostelin-test-%d-%d", int(getpid()), counter++);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    home::set(path_);
}

TempHome::~TempHome() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string uniqueLoopbackBase() {
    int pid = int(getpid());
    char b[48];
    // 127.(100..227).(0..199).* : the third octet plus a group index stays below 255.
    std::snprintf(b, sizeof b, "127.%d.%d.*", 100 + (pid / 200) % 128, pid % 200);
    return b;
}

int uniquePortBase() {
    int pid = int(getpid());
    // 10000..29999: below the kernel's ephemeral range, so no client socket holds them.
    return 10000 + (pid % 5000) * 4;
}
