/*
 * Keeps one process-wide folder path behind a mutex and resolves file names against it. Start-up
 * code can fix the path through set or initFromArgs; otherwise the first call of dir chooses it.
 */
#include "platform/Home.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/THistoryWriter.h"

namespace home {
namespace {
std::mutex g_mutex;
std::filesystem::path g_dir;

std::filesystem::path executableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

std::filesystem::path fromEnvironment() {
    const char* env = std::getenv("OSTELIN_HOME");
    if (env && *env) return std::filesystem::path(env);
    return executableDir();
}
}  // namespace

void set(const std::filesystem::path& d) {
    // History lines handed in go to the files of the folder they were meant for first.
    THistoryWriter::FlushAll();
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    std::lock_guard lock(g_mutex);
    // Stored absolute, so a later change of working directory does not move the folder.
    g_dir = std::filesystem::absolute(d, ec);
    if (ec) g_dir = d;
}

void initFromArgs(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // A --home with nothing after it is passed over, and the environment decides.
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
            set(argv[i + 1]);
            return;
        }
        if (std::strncmp(argv[i], "--home=", 7) == 0) {
            set(argv[i] + 7);
            return;
        }
    }
    set(fromEnvironment());
}

std::filesystem::path dir() {
    {
        // The inner block releases the lock before set, which takes the same non-recursive mutex.
        std::lock_guard lock(g_mutex);
        if (!g_dir.empty()) return g_dir;
    }
    set(fromEnvironment());
    std::lock_guard lock(g_mutex);
    return g_dir;
}

std::filesystem::path file(const std::string& name) {
    return dir() / name;
}

}  // namespace home
