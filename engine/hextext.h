// Digest text: upper-case hex, two digits per byte, high nibble first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string hexText(const unsigned char* bytes, std::size_t size);
// A 32-bit value as one number: eight digits, most significant first.
std::string hexText32(std::uint32_t value);
