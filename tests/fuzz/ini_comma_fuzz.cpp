// Settings text and comma text: the ini reader (every read of every key and section it holds,
// then a write and a save), and the comma text reader and writer.
//   input: the ini file's bytes; the same bytes as comma text
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/CommaText.h"
#include "platform/IniFile.h"
#include "support/TempHome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempHome* home = new TempHome;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto path = home->file("f.zin");
    writeFile(path, text);
    IniFile ini(path);
    for (const std::string& section : ini.sections()) {
        for (const std::string& key : ini.keys(section)) {
            ini.readString(section, key, "d");
            ini.readInteger(section, key, 7);
            ini.readFloat(section, key, 1.5);
            ini.readBool(section, key, true);
        }
    }
    if (ini.writeInteger("Fuzz", "Key", 1)) {  // a write saves the file
        IniFile again(path);
        if (again.readInteger("Fuzz", "Key", 0) != 1) __builtin_trap();
    }

    // Items read back as they were written (an empty last item is never read back).
    auto fields = commatext::split(text);
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    if (!fields.empty() && commatext::split(commatext::join(fields)) != fields) __builtin_trap();
    commatext::item(text, int(size % 7));
    return 0;
}
