// Text files from other PCs: the program writes UTF-8, older PCs wrote Windows-1252. A reader
// keeps valid UTF-8 as it is and takes anything else as Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace textenc {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// The Windows-1252 bytes as UTF-8 (the five unassigned bytes map to their C1 code points).
std::string Cp1252ToUtf8(std::string_view bytes);
// Valid UTF-8 unchanged, otherwise the bytes read as Windows-1252.
std::string ToUtf8(std::string_view bytes);
// The UTF-8 text with every letter in its lower case (one code point for one, so lengths in
// code points stay), for look-ups without regard to letter case: "ÄRGER.MDB" and "ärger.mdb"
// fold alike. Bytes that are no valid UTF-8 are kept as they are.
std::string FoldCase(std::string_view text);

}  // namespace textenc
