/*
 * Built-in MD5. update() passes bytes through input_, which hands whole 64-byte blocks to
 * compress() and keeps the remainder; compress() folds each block into the four words of state_.
 * finish() sends the padding and the message length down the same route, then writes out the
 * state. It does not reset anything, so each message needs a fresh object.
 */
#include "engine/internal/md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/internal/byteorder.h"

namespace {

using namespace byteorder;

// The round functions in forms with short dependency chains: F and G add
// their two disjoint terms separately, so the adds that do not depend on b
// can start before b is known.
#define MD5_STEP_F(a, b, c, d, x, s, t)           \
    a += (x) + (t) + ((d) ^ ((b) & ((c) ^ (d)))); \
    a = std::rotl(a, s) + (b)
// The two terms never share a set bit, as one is masked by d and the other by ~d, so adding them
// equals OR-ing them. Like the other step macros this expands to several statements and can't be
// the body of an unbraced if or loop.
#define MD5_STEP_G(a, b, c, d, x, s, t) \
    a += (x) + (t) + (~(d) & (c));      \
    a += ((d) & (b));                   \
    a = std::rotl(a, s) + (b)
#define MD5_STEP_H(a, b, c, d, x, s, t) \
    a += (x) + (t) + ((b) ^ (c) ^ (d)); \
    a = std::rotl(a, s) + (b)
#define MD5_STEP_I(a, b, c, d, x, s, t)    \
    a += (x) + (t) + ((c) ^ ((b) | ~(d))); \
    a = std::rotl(a, s) + (b)

}  // namespace

// Works on local copies of the state across all blocks and stores them once at the end. A count of
// 0 is normal, since BlockFeeder makes the call even when no whole block is left, and it leaves
// the state as it was.
void Md5::compress(const unsigned char* block, std::size_t count) {
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (; count > 0; --count, block += 64) {
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = loadLittle32(block + 4 * i);
        // Kept because the block's result is added to the state it started from.
        const std::uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        // Each step changes its first argument only, and the names rotate so that the word just
        // written takes the b position in the next step: the first line writes a, the second
        // writes d using that new a. The steps therefore depend on each other and can't be
        // reordered. This round takes the words in order, x[0] to x[15].
        MD5_STEP_F(a, b, c, d, x[0], 7, 0xD76AA478u);
        MD5_STEP_F(d, a, b, c, x[1], 12, 0xE8C7B756u);
        MD5_STEP_F(c, d, a, b, x[2], 17, 0x242070DBu);
        MD5_STEP_F(b, c, d, a, x[3], 22, 0xC1BDCEEEu);
        MD5_STEP_F(a, b, c, d, x[4], 7, 0xF57C0FAFu);
        MD5_STEP_F(d, a, b, c, x[5], 12, 0x4787C62Au);
        MD5_STEP_F(c, d, a, b, x[6], 17, 0xA8304613u);
        MD5_STEP_F(b, c, d, a, x[7], 22, 0xFD469501u);
        MD5_STEP_F(a, b, c, d, x[8], 7, 0x698098D8u);
        MD5_STEP_F(d, a, b, c, x[9], 12, 0x8B44F7AFu);
        MD5_STEP_F(c, d, a, b, x[10], 17, 0xFFFF5BB1u);
        MD5_STEP_F(b, c, d, a, x[11], 22, 0x895CD7BEu);
        MD5_STEP_F(a, b, c, d, x[12], 7, 0x6B901122u);
        MD5_STEP_F(d, a, b, c, x[13], 12, 0xFD987193u);
        MD5_STEP_F(c, d, a, b, x[14], 17, 0xA679438Eu);
        MD5_STEP_F(b, c, d, a, x[15], 22, 0x49B40821u);

        // Second round: step i, counted from 0, takes word (5i + 1) mod 16, so 1, 6, 11, 0 and so
        // on.
        MD5_STEP_G(a, b, c, d, x[1], 5, 0xF61E2562u);
        MD5_STEP_G(d, a, b, c, x[6], 9, 0xC040B340u);
        MD5_STEP_G(c, d, a, b, x[11], 14, 0x265E5A51u);
        MD5_STEP_G(b, c, d, a, x[0], 20, 0xE9B6C7AAu);
        MD5_STEP_G(a, b, c, d, x[5], 5, 0xD62F105Du);
        MD5_STEP_G(d, a, b, c, x[10], 9, 0x02441453u);
        MD5_STEP_G(c, d, a, b, x[15], 14, 0xD8A1E681u);
        MD5_STEP_G(b, c, d, a, x[4], 20, 0xE7D3FBC8u);
        MD5_STEP_G(a, b, c, d, x[9], 5, 0x21E1CDE6u);
        MD5_STEP_G(d, a, b, c, x[14], 9, 0xC33707D6u);
        MD5_STEP_G(c, d, a, b, x[3], 14, 0xF4D50D87u);
        MD5_STEP_G(b, c, d, a, x[8], 20, 0x455A14EDu);
        MD5_STEP_G(a, b, c, d, x[13], 5, 0xA9E3E905u);
        MD5_STEP_G(d, a, b, c, x[2], 9, 0xFCEFA3F8u);
        MD5_STEP_G(c, d, a, b, x[7], 14, 0x676F02D9u);
        MD5_STEP_G(b, c, d, a, x[12], 20, 0x8D2A4C8Au);

        // Third round: word (3i + 5) mod 16, so 5, 8, 11, 14 and so on.
        MD5_STEP_H(a, b, c, d, x[5], 4, 0xFFFA3942u);
        MD5_STEP_H(d, a, b, c, x[8], 11, 0x8771F681u);
        MD5_STEP_H(c, d, a, b, x[11], 16, 0x6D9D6122u);
        MD5_STEP_H(b, c, d, a, x[14], 23, 0xFDE5380Cu);
        MD5_STEP_H(a, b, c, d, x[1], 4, 0xA4BEEA44u);
        MD5_STEP_H(d, a, b, c, x[4], 11, 0x4BDECFA9u);
        MD5_STEP_H(c, d, a, b, x[7], 16, 0xF6BB4B60u);
        MD5_STEP_H(b, c, d, a, x[10], 23, 0xBEBFBC70u);
        MD5_STEP_H(a, b, c, d, x[13], 4, 0x289B7EC6u);
        MD5_STEP_H(d, a, b, c, x[0], 11, 0xEAA127FAu);
        MD5_STEP_H(c, d, a, b, x[3], 16, 0xD4EF3085u);
        MD5_STEP_H(b, c, d, a, x[6], 23, 0x04881D05u);
        MD5_STEP_H(a, b, c, d, x[9], 4, 0xD9D4D039u);
        MD5_STEP_H(d, a, b, c, x[12], 11, 0xE6DB99E5u);
        MD5_STEP_H(c, d, a, b, x[15], 16, 0x1FA27CF8u);
        MD5_STEP_H(b, c, d, a, x[2], 23, 0xC4AC5665u);

        // Fourth round: word 7i mod 16, so 0, 7, 14, 5 and so on.
        MD5_STEP_I(a, b, c, d, x[0], 6, 0xF4292244u);
        MD5_STEP_I(d, a, b, c, x[7], 10, 0x432AFF97u);
        MD5_STEP_I(c, d, a, b, x[14], 15, 0xAB9423A7u);
        MD5_STEP_I(b, c, d, a, x[5], 21, 0xFC93A039u);
        MD5_STEP_I(a, b, c, d, x[12], 6, 0x655B59C3u);
        MD5_STEP_I(d, a, b, c, x[3], 10, 0x8F0CCC92u);
        MD5_STEP_I(c, d, a, b, x[10], 15, 0xFFEFF47Du);
        MD5_STEP_I(b, c, d, a, x[1], 21, 0x85845DD1u);
        MD5_STEP_I(a, b, c, d, x[8], 6, 0x6FA87E4Fu);
        MD5_STEP_I(d, a, b, c, x[15], 10, 0xFE2CE6E0u);
        MD5_STEP_I(c, d, a, b, x[6], 15, 0xA3014314u);
        MD5_STEP_I(b, c, d, a, x[13], 21, 0x4E0811A1u);
        MD5_STEP_I(a, b, c, d, x[4], 6, 0xF7537E82u);
        MD5_STEP_I(d, a, b, c, x[11], 10, 0xBD3AF235u);
        MD5_STEP_I(c, d, a, b, x[2], 15, 0x2AD7D2BBu);
        MD5_STEP_I(b, c, d, a, x[9], 21, 0xEB86D391u);

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state_[0] = a;
    state_[1] = b;
    state_[2] = c;
    state_[3] = d;
}

void Md5::update(const void* data, std::size_t size) {
    input_.feed(data, size, [this](const unsigned char* blocks, std::size_t count) {
        compress(blocks, count);
    });
}

Md5::Digest Md5::finish() {
    // Must be taken before the padding goes through update(), which adds to the same length
    // counter.
    const std::uint64_t bits = input_.length() * 8;
    // The marker byte 0x80, then zeros. The padding is at most 64 bytes (when 56 are pending), so
    // with the length field 72 bytes are used.
    unsigned char tail[128] = {0x80};
    const std::size_t padSize = input_.padSize();
    // The bit count goes in low word first. With 3 bytes pending, padSize is 53 and the length
    // fills tail[53] to tail[60]: 3 + 53 + 8 = 64, one whole block.
    storeLittle32(tail + padSize, static_cast<std::uint32_t>(bits));
    storeLittle32(tail + padSize + 4, static_cast<std::uint32_t>(bits >> 32));
    // Ends exactly on a block boundary, so nothing stays pending and state_ is final when it is
    // read below.
    update(tail, padSize + 8);
    Digest digest;
    for (int i = 0; i < 4; ++i)
        storeLittle32(digest.data() + 4 * i, state_[i]);
    return digest;
}
