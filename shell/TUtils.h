// Text helpers shared by the windows and the data store (global Utils).
#pragma once

#include <string>

class TUtils {
public:
    // Item index (from 0) of text read as comma text; "" when the text has fewer items.
    // Keeps no state, so any thread may call it.
    static std::string CommaItem(const std::string& text, int index);
    // Clears n + 1 bytes of destination, copies at most n characters of the zero-terminated
    // source and returns the length of the result (always zero-terminated). destination must
    // have room for n + 1 bytes.
    static int CopyText(char* destination, const char* source, int n);
    // Clears n bytes of destination and copies min(n, sourceLength) bytes of source. The result
    // is not terminated when the source fills the field.
    static void CopyBytes(char* destination, const void* source, int n, int sourceLength);
    // The longest beginning of a UTF-8 text that fits in n bytes without cutting a character.
    static std::string CutText(const std::string& text, int n);

    // ---- window helpers (text position, 3D box, folder dialog): see shell/ui ----
};

extern TUtils* Utils;
