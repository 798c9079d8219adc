/*
 * Computes CRC-32 over data that may arrive in pieces, by whichever path the CPU can run. The
 * public update() turns the finished CRC back into the raw register, runs one path on it and
 * complements the result again. The table code here is the base of the other paths too: they hand
 * it short inputs and their last bytes, so a change to it or to its tables changes every path's
 * result.
 */
#include "engine/internal/crc32.h"

#include <array>
#include <bit>
#include <cstring>

#include "engine/internal/byteorder.h"

namespace crc32 {
namespace {

using namespace byteorder;

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320u;

// Slicing by 16: table k gives the register contribution of a byte followed
// by k zero bytes, so 16 bytes are folded in with 16 independent look-ups.
using Tables = std::array<std::array<std::uint32_t, 256>, 16>;

// Row 0 is the plain bytewise table, eight shifts per entry. For n = 128, seven shifts bring the
// set bit down to 1 and the eighth drops it and leaves the polynomial, the value asserted below
// for kTables[0][128].
constexpr Tables makeTables() {
    Tables t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t r = n;
        for (int bit = 0; bit < 8; ++bit)
            r = (r >> 1) ^ ((r & 1u) ? kReflectedPolynomial : 0u);
        t[0][n] = r;
    }
    // Row k is row k - 1 moved on by one more zero byte, so the rows must be filled in ascending
    // order.
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::size_t n = 0; n < 256; ++n)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
    return t;
}

constexpr Tables kTables = makeTables();
static_assert(kTables[0][1] == 0x77073096u && kTables[0][128] == 0xEDB88320u &&
              kTables[0][255] == 0x2D02EF8Du);

// Tries the widest path first; the table path is the fallback that needs no CPU feature.
Path detectBestPath() {
    if (pathAvailable(Path::Vpclmul))
        return Path::Vpclmul;
    if (pathAvailable(Path::Clmul))
        return Path::Clmul;
    return Path::Table;
}

}  // namespace

std::uint32_t tableUpdateRaw(std::uint32_t reg, const unsigned char* p, std::size_t size) {
    const auto& t = kTables;
    while (size >= 16) {
        // The register is 32 bits wide, so it mixes into the first four bytes only. The table
        // number is the count of bytes that follow within the group: p[0] has 15 after it and uses
        // t[15], p[15] uses t[0].
        const std::uint32_t a = loadLittle32(p) ^ reg;
        const std::uint32_t b = loadLittle32(p + 4);
        const std::uint32_t c = loadLittle32(p + 8);
        const std::uint32_t d = loadLittle32(p + 12);
        reg = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        p += 16;
        size -= 16;
    }
    // Takes the last 0 to 15 bytes one at a time; with size 0 the register comes back unchanged.
    while (size--)
        reg = t[0][(reg ^ *p++) & 0xFF] ^ (reg >> 8);
    return reg;
}

std::string_view pathName(Path path) {
    switch (path) {
        case Path::Table:
            return "table";
        case Path::Clmul:
            return "pclmulqdq";
        case Path::Vpclmul:
            return "vpclmulqdq";
    }
    return "?";
}

bool pathAvailable(Path path) {
    switch (path) {
        case Path::Table:
            return true;
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
        case Path::Clmul:
            return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
        case Path::Vpclmul:
            // Requires the narrower path as well, because vpclmulUpdateRaw passes inputs under 256
            // bytes to clmulUpdateRaw.
            return pathAvailable(Path::Clmul) && __builtin_cpu_supports("avx512f") &&
                   __builtin_cpu_supports("vpclmulqdq");
#else
        case Path::Clmul:
        case Path::Vpclmul:
            return false;
#endif
    }
    return false;
}

std::vector<Path> availablePaths() {
    std::vector<Path> paths;
    for (Path p : {Path::Table, Path::Clmul, Path::Vpclmul})
        if (pathAvailable(p))
            paths.push_back(p);
    return paths;
}

Path bestPath() {
    // A function-local static is initialised once even when several threads get here together.
    static const Path best = detectBestPath();
    return best;
}

std::uint32_t update(Path path, std::uint32_t crc, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Undoes the complement of the previous result. For a first call, crc 0 becomes 0xFFFFFFFF,
    // the preset register.
    const std::uint32_t reg = ~crc;
    switch (path) {
#if defined(__x86_64__) || defined(_M_X64)
        case Path::Vpclmul:
            return ~vpclmulUpdateRaw(reg, p, size);
        case Path::Clmul:
            return ~clmulUpdateRaw(reg, p, size);
#else
        // On other CPUs these cases fall through to the table, which yields the same value.
        case Path::Vpclmul:
        case Path::Clmul:
#endif
        case Path::Table:
            break;
    }
    return ~tableUpdateRaw(reg, p, size);
}

std::uint32_t update(std::uint32_t crc, const void* data, std::size_t size) {
    return update(bestPath(), crc, data, size);
}

}  // namespace crc32
