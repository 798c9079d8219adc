// zlib's CRC-32, apart from the engine's headers: zlib's crc32() and the
// engine's crc32 namespace cannot share a translation unit.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint32_t zlibCrc32(const unsigned char* data, std::size_t size);
