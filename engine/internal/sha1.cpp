/*
 * Computes SHA-1 over input that arrives in pieces of any size. update passes the bytes to input_,
 * which calls back with whole 64-byte blocks, and compress runs them through the portable or the
 * SHA-extension rounds as path_ says. Both leave the chaining value in state_, and finish sends
 * the padding down the same route before writing state_ out big-endian.
 */
#include "engine/internal/sha1.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/internal/byteorder.h"

#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
#include <cpuid.h>
#endif

using byteorder::loadBig32;
using byteorder::storeBig32;

namespace sha1detail {

void compressPortable(std::uint32_t state[5], const unsigned char* block, std::size_t count) {
    for (; count > 0; --count, block += 64) {
        // The schedule lives in a 16-word ring, computed as the rounds need it.
        std::uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = loadBig32(block + 4 * i);
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        // Overwrites the word 16 rounds back, so it must run once for each t, in rising order. For
        // t = 16 it reads slots 13, 8, 2 and 0, then replaces slot 0.
        auto schedule = [&w](int t) {
            const std::uint32_t v =
                std::rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
            w[t & 15] = v;
            return v;
        };
        auto round = [&](std::uint32_t f, std::uint32_t k, std::uint32_t x) {
            const std::uint32_t t = std::rotl(a, 5) + f + e + k + x;
            e = d;
            d = c;
            c = std::rotl(b, 30);
            b = a;
            a = t;
        };
        // The expression takes the bit of c where b is 1 and of d where b is 0.
        for (int t = 0; t < 16; ++t)
            round(d ^ (b & (c ^ d)), 0x5A827999u, w[t]);
        for (int t = 16; t < 20; ++t)
            round(d ^ (b & (c ^ d)), 0x5A827999u, schedule(t));
        for (int t = 20; t < 40; ++t)
            round(b ^ c ^ d, 0x6ED9EBA1u, schedule(t));
        // Majority of the three bits: b = 1, c = 0, d = 1 gives 0 | (1 & 1) = 1.
        for (int t = 40; t < 60; ++t)
            round((b & c) | (d & (b | c)), 0x8F1BBCDCu, schedule(t));
        for (int t = 60; t < 80; ++t)
            round(b ^ c ^ d, 0xCA62C1D6u, schedule(t));
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

}  // namespace sha1detail

namespace {

#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
// CPUID leaf 7, EBX bit 29. Read directly because clang has no "sha" name for
// __builtin_cpu_supports; the same code then serves GCC and clang.
bool cpuHasShaExtensions() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // A zero return means the CPU has no leaf 7, and ebx is then not tested.
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_SHA) != 0;
}
#endif

}  // namespace

bool Sha1::pathAvailable(Path path) {
    if (path == Path::Portable)
        return true;
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
    // SSE4.1 is checked too because compressShaNi is compiled for both features.
    return cpuHasShaExtensions() && __builtin_cpu_supports("sse4.1");
#else
    return false;
#endif
}

std::vector<Sha1::Path> Sha1::availablePaths() {
    std::vector<Path> paths;
    for (Path p : {Path::Portable, Path::ShaNi})
        if (pathAvailable(p))
            paths.push_back(p);
    return paths;
}

Sha1::Path Sha1::bestPath() {
    // The CPU is queried on the first call only; later calls reuse the answer.
    static const Path best = pathAvailable(Path::ShaNi) ? Path::ShaNi : Path::Portable;
    return best;
}

std::string_view Sha1::pathName(Path path) {
    return path == Path::ShaNi ? "sha-ni" : "portable";
}

void Sha1::compress(const unsigned char* blocks, std::size_t count) {
    if (count == 0)
        return;
#if defined(__x86_64__) || defined(_M_X64)
    // Not checked again here: whoever passes ShaNi to the constructor must know that pathAvailable
    // accepts it.
    if (path_ == Path::ShaNi) {
        sha1detail::compressShaNi(state_, blocks, count);
        return;
    }
#endif
    sha1detail::compressPortable(state_, blocks, count);
}

void Sha1::update(const void* data, std::size_t size) {
    input_.feed(data, size, [this](const unsigned char* blocks, std::size_t count) {
        compress(blocks, count);
    });
}

Sha1::Digest Sha1::finish() {
    // Taken before the padding is fed, so that it counts the message alone.
    const std::uint64_t bits = input_.length() * 8;
    unsigned char tail[128] = {0x80};
    const std::size_t padSize = input_.padSize();
    storeBig32(tail + padSize, static_cast<std::uint32_t>(bits >> 32));
    storeBig32(tail + padSize + 4, static_cast<std::uint32_t>(bits));
    // Padding and length complete the last block: a 3-byte message needs 53 + 8 bytes to reach 64.
    // No input is then left waiting, and state_ is final.
    update(tail, padSize + 8);
    Digest digest;
    for (int i = 0; i < 5; ++i)
        storeBig32(digest.data() + 4 * i, state_[i]);
    return digest;
}
