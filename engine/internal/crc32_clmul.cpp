// Carry-less-multiply folding for CRC-32 on x86-64. Each 128-bit lane holds
// message bits; folding it forward by D bits multiplies its two halves by
// x^(D+32) and x^(D-32) mod P (bit-reflected, shifted by one for the
// reflected product) and adds the result to the data D bits further on. What
// is left at the end is reduced by the table code, which avoids a Barrett
// step and keeps every path's result identical by construction.
#include "engine/internal/crc32.h"

#if defined(__x86_64__) || defined(_M_X64)

#include <immintrin.h>

#include <cstdint>

namespace crc32 {
namespace {

// x^n mod P in bit-reflected form, shifted left by one.
constexpr std::uint64_t foldConstant(unsigned n) {
    std::uint32_t r = 0x80000000u;  // x^0
    for (unsigned i = 0; i < n; ++i)
        r = (r >> 1) ^ ((r & 1u) ? 0xEDB88320u : 0u);
    return std::uint64_t{r} << 1;
}

struct FoldPair {
    std::uint64_t low;   // multiplies the lane's low half (earlier bytes)
    std::uint64_t high;  // multiplies its high half
};

constexpr FoldPair foldBy(unsigned bits) {
    return {foldConstant(bits + 32), foldConstant(bits - 32)};
}

constexpr FoldPair kFold128 = foldBy(128);
constexpr FoldPair kFold256 = foldBy(256);
constexpr FoldPair kFold384 = foldBy(384);
constexpr FoldPair kFold512 = foldBy(512);
constexpr FoldPair kFold2048 = foldBy(2048);
static_assert(kFold512.low == 0x154442BD4u && kFold512.high == 0x1C6E41596u);

#define PENDREL_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))
#define PENDREL_VPCLMUL_TARGET __attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.1")))

PENDREL_CLMUL_TARGET inline __m128i constants(FoldPair k) {
    return _mm_set_epi64x(static_cast<long long>(k.high), static_cast<long long>(k.low));
}

PENDREL_CLMUL_TARGET inline __m128i fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

PENDREL_CLMUL_TARGET inline __m128i load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

PENDREL_CLMUL_TARGET std::uint32_t reduce(__m128i x, const unsigned char* tail, std::size_t size) {
    alignas(16) unsigned char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), x);
    return tableUpdateRaw(tableUpdateRaw(0, bytes, sizeof bytes), tail, size);
}

// Folds 16-byte blocks into x, then reduces it and the tail.
PENDREL_CLMUL_TARGET std::uint32_t finish(__m128i x, const unsigned char* p, std::size_t size) {
    const __m128i k128 = constants(kFold128);
    while (size >= 16) {
        x = _mm_xor_si128(fold(x, k128), load(p));
        p += 16;
        size -= 16;
    }
    return reduce(x, p, size);
}

PENDREL_VPCLMUL_TARGET inline __m512i constants512(FoldPair k) {
    const auto lo = static_cast<long long>(k.low), hi = static_cast<long long>(k.high);
    return _mm512_set_epi64(hi, lo, hi, lo, hi, lo, hi, lo);
}

// fold(x) ^ y in one pass over the four lanes.
PENDREL_VPCLMUL_TARGET inline __m512i fold512(__m512i x, __m512i k, __m512i y) {
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00),
                                     _mm512_clmulepi64_epi128(x, k, 0x11), y, 0x96);
}

PENDREL_VPCLMUL_TARGET inline __m512i load512(const unsigned char* p) {
    return _mm512_loadu_si512(p);
}

// (The unmasked extract trips a false uninitialised warning in GCC 12.)
#define lane(z, i) _mm512_maskz_extracti32x4_epi32(0xFF, (z), (i))

}  // namespace

PENDREL_CLMUL_TARGET std::uint32_t clmulUpdateRaw(std::uint32_t reg, const unsigned char* p,
                                                  std::size_t size) {
    if (size < 64)
        return tableUpdateRaw(reg, p, size);
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    size -= 64;
    const __m128i k512 = constants(kFold512);
    while (size >= 64) {
        x0 = _mm_xor_si128(fold(x0, k512), load(p));
        x1 = _mm_xor_si128(fold(x1, k512), load(p + 16));
        x2 = _mm_xor_si128(fold(x2, k512), load(p + 32));
        x3 = _mm_xor_si128(fold(x3, k512), load(p + 48));
        p += 64;
        size -= 64;
    }
    const __m128i k128 = constants(kFold128);
    __m128i x = _mm_xor_si128(fold(x0, k128), x1);
    x = _mm_xor_si128(fold(x, k128), x2);
    x = _mm_xor_si128(fold(x, k128), x3);
    return finish(x, p, size);
}

PENDREL_VPCLMUL_TARGET std::uint32_t vpclmulUpdateRaw(std::uint32_t reg, const unsigned char* p,
                                                      std::size_t size) {
    if (size < 256)
        return clmulUpdateRaw(reg, p, size);
    __m512i z0 = _mm512_xor_si512(load512(p), _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, static_cast<int>(reg)));
    __m512i z1 = load512(p + 64);
    __m512i z2 = load512(p + 128);
    __m512i z3 = load512(p + 192);
    p += 256;
    size -= 256;
    const __m512i k2048 = constants512(kFold2048);
    while (size >= 256) {
        z0 = fold512(z0, k2048, load512(p));
        z1 = fold512(z1, k2048, load512(p + 64));
        z2 = fold512(z2, k2048, load512(p + 128));
        z3 = fold512(z3, k2048, load512(p + 192));
        p += 256;
        size -= 256;
    }
    const __m512i k512 = constants512(kFold512);
    __m512i z = fold512(z0, k512, z1);
    z = fold512(z, k512, z2);
    z = fold512(z, k512, z3);
    while (size >= 64) {
        z = fold512(z, k512, load512(p));
        p += 64;
        size -= 64;
    }
    // The four lanes, earliest first, folded onto the last one.
    __m128i x = lane(z, 3);
    x = _mm_xor_si128(x, fold(lane(z, 0), constants(kFold384)));
    x = _mm_xor_si128(x, fold(lane(z, 1), constants(kFold256)));
    x = _mm_xor_si128(x, fold(lane(z, 2), constants(kFold128)));
    return finish(x, p, size);
}

}  // namespace crc32

#endif
