// 32-bit loads and stores in a fixed byte order, for the digests' blocks.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace byteorder {

// Going through memcpy allows any alignment of p, which a cast to a 32-bit pointer would not. The
// bytes 78 56 34 12 load as 0x12345678 on either kind of host.
inline std::uint32_t loadLittle32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) {
        v = __builtin_bswap32(v);
    }
    return v;
}

inline void storeLittle32(unsigned char* p, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::big) {
        v = __builtin_bswap32(v);
    }
    std::memcpy(p, &v, sizeof v);
}

// Here it is the little-endian host that swaps: the bytes 12 34 56 78 load as 0x12345678.
inline std::uint32_t loadBig32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) {
        v = __builtin_bswap32(v);
    }
    return v;
}

// The swap comes before the copy, so the most significant byte lands at p[0].
inline void storeBig32(unsigned char* p, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        v = __builtin_bswap32(v);
    }
    std::memcpy(p, &v, sizeof v);
}

}  // namespace byteorder
