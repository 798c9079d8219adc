/*
 * Writes bytes or a 32-bit value as upper-case hex, one table look-up per nibble, into a string
 * that already has its final length.
 */
#include "engine/hextext.h"

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}

std::string hexText(const unsigned char* bytes, std::size_t size) {
    std::string text(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::string hexText32(std::uint32_t value) {
    std::string text(8, '0');
    // Fills from the right, lowest nibble first, so leading zeros stay: 0x1A gives "0000001A".
    for (int i = 7; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[value & 0x0F];
    return text;
}
