/*
 * Runs zlib's CRC-32 over one buffer, seeded by its Z_NULL call.
 */
#include "fuzz/zlibcrc.h"

#include <zlib.h>

std::uint32_t zlibCrc32(const unsigned char* data, std::size_t size) {
    return static_cast<std::uint32_t>(
        crc32_z(crc32_z(0L, Z_NULL, 0), data, static_cast<z_size_t>(size)));
}
