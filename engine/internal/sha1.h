// Built-in SHA-1 (FIPS 180-4), used when the crypto library is not loaded.
#pragma once

#include "engine/internal/blockfeeder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class Sha1 {
public:
    using Digest = std::array<unsigned char, 20>;
    // Portable code everywhere; the SHA extensions where the CPU has them.
    enum class Path { Portable, ShaNi };

    static bool pathAvailable(Path path);
    static std::vector<Path> availablePaths();
    static Path bestPath();
    static std::string_view pathName(Path path);

    explicit Sha1(Path path = bestPath()) : path_(path) {}

    void update(const void* data, std::size_t size);
    // Pads, appends the bit length and returns the digest. The object is then
    // spent; make a new one for the next input.
    Digest finish();

private:
    void compress(const unsigned char* blocks, std::size_t count);

    Path path_;
    std::uint32_t state_[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    BlockFeeder input_;
};

namespace sha1detail {
void compressPortable(std::uint32_t state[5], const unsigned char* blocks, std::size_t count);
#if defined(__x86_64__) || defined(_M_X64)
void compressShaNi(std::uint32_t state[5], const unsigned char* blocks, std::size_t count);
#endif
}  // namespace sha1detail
