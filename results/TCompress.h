// Deflate and inflate of a memory buffer as one zlib stream, through fixed 1024-byte windows.
// One instance, the global Compress, made and deleted by TDBModule.
#pragma once

#include <cstdint>

class TCompress {
public:
    // Size of the input and output windows.
    static constexpr int Window = 1024;

    // Compresses source (length bytes) at the default level into dest. The length of the zlib
    // stream written, or -1 on a zlib failure or when the stream would not fit in capacity.
    int Deflate(const uint8_t* source, int length, uint8_t* dest, int capacity);
    // Restores a zlib stream into dest. The number of bytes produced, or -1 on a damaged or
    // unfinished stream or when the output would not fit in capacity.
    int Inflate(const uint8_t* source, int length, uint8_t* dest, int capacity);
};

extern TCompress* Compress;
