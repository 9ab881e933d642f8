// crelmo-words: reads (and optionally first writes) words of one controller unit through Crelmo.
//
//   crelmo-words [--port N] [--group N] INI UNIT ADDRESS COUNT [VALUE...]
//   crelmo-words --version
//
// INI is the settings file (section "Communication"; created with the settings in force). With
// VALUEs (exactly COUNT of them) they are written to ADDRESS first. The words read are printed
// one per line as "ADDRESS+i value". Exit status 0 on success, 1 on a failed link, 2 on usage.
#include <crelmo/Crelmo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: crelmo-words [--port N] [--group N] INI UNIT ADDRESS COUNT [VALUE...]\n"
                 "       crelmo-words --version\n");
    return 2;
}

bool toInt(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 0);
    return end != text && *end == '\0';
}

void printCounters(Crelmo& link) {
    COMERR e{};
    link.GetErrorInfo(e);
    std::fprintf(stderr, "counters:");
    for (int i = 0; i < COMERR::Count; ++i) std::fprintf(stderr, " %d", e.Counter[i]);
    std::fprintf(stderr, "\n");
}

}  // namespace

int main(int argc, char** argv) {
    Crelmo link;
    long port = 5000, group = 1;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            char version[16];
            link.Version(version);
            std::printf("Crelmo %s\n", version);
            return 0;
        }
        if ((std::strcmp(argv[i], "--port") == 0 || std::strcmp(argv[i], "--group") == 0) &&
            i + 1 < argc) {
            long v;
            if (!toInt(argv[i + 1], v)) return usage();
            (argv[i][2] == 'p' ? port : group) = v;
            ++i;
            continue;
        }
        args.push_back(argv[i]);
    }
    long unit, count;
    if (args.size() < 4 || !toInt(args[1], unit) || !toInt(args[3], count) || count < 0 ||
        count > 65535)
        return usage();
    const char* address = args[2];
    std::vector<short> words(size_t(count), 0);
    bool write = args.size() > 4;
    if (write) {
        if (long(args.size()) - 4 != count) return usage();
        for (long i = 0; i < count; ++i) {
            long v;
            if (!toInt(args[size_t(4 + i)], v)) return usage();
            words[size_t(i)] = short(v);
        }
    }

    if (!link.Open(int(port), int(group), args[0])) {
        std::fprintf(stderr, "cannot open the link (mode %d)\n", link.GetMode());
        printCounters(link);
        return 1;
    }
    if (write && !link.ZEVWrite(int(unit), 1, words.data(), address, int(count))) {
        std::fprintf(stderr, "write to unit %ld failed\n", unit);
        printCounters(link);
        link.Close();
        return 1;
    }
    std::vector<short> read(size_t(count), 0);
    if (!link.ZEVRead(int(unit), 1, read.data(), address, int(count))) {
        std::fprintf(stderr, "read from unit %ld failed\n", unit);
        printCounters(link);
        link.Close();
        return 1;
    }
    for (long i = 0; i < count; ++i) std::printf("%s+%ld %d\n", address, i, int(read[size_t(i)]));
    link.Close();
    return 0;
}
