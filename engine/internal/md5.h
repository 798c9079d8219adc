// Built-in MD5 (RFC 1321), used when the crypto library is not loaded.
#pragma once

#include "engine/internal/blockfeeder.h"

#include <array>
#include <cstddef>
#include <cstdint>

class Md5 {
public:
    using Digest = std::array<unsigned char, 16>;

    void update(const void* data, std::size_t size);
    // Pads, appends the bit length and returns the digest. The object is then
    // spent; make a new one for the next input.
    Digest finish();

private:
    void compress(const unsigned char* blocks, std::size_t count);

    std::uint32_t state_[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    BlockFeeder input_;
};
