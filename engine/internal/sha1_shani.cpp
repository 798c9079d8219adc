// SHA-1 compression with the x86 SHA extensions. Four rounds per
// sha1rnds4; the next E comes from A of four rounds before (sha1nexte), and
// the schedule W[i] = msg2(msg1(W[i-4], W[i-3]) ^ W[i-2], W[i-1]) works on
// four words at a time.
#include "engine/internal/sha1.h"

#if defined(__x86_64__) || defined(_M_X64)

#include <immintrin.h>

#include <utility>

namespace sha1detail {
namespace {

#define PENDREL_SHA_TARGET __attribute__((target("sha,sse4.1")))

struct Lanes {
    __m128i abcd;
    __m128i e;      // E plus the four message words of the next group
    __m128i aPrev;  // ABCD before the last group, the source of the next E
    __m128i w[4];   // ring of schedule vectors
};

template <int Group>
PENDREL_SHA_TARGET inline void group(Lanes& s) {
    __m128i& w = s.w[Group & 3];
    if constexpr (Group >= 4)
        w = _mm_sha1msg2_epu32(
            _mm_xor_si128(_mm_sha1msg1_epu32(w, s.w[(Group + 1) & 3]), s.w[(Group + 2) & 3]),
            s.w[(Group + 3) & 3]);
    const __m128i e = Group == 0 ? _mm_add_epi32(s.e, w) : _mm_sha1nexte_epu32(s.aPrev, w);
    s.aPrev = s.abcd;
    s.abcd = _mm_sha1rnds4_epu32(s.abcd, e, Group / 5);
}

template <int... Groups>
PENDREL_SHA_TARGET inline void allGroups(Lanes& s, std::integer_sequence<int, Groups...>) {
    (group<Groups>(s), ...);
}

}  // namespace

PENDREL_SHA_TARGET void compressShaNi(std::uint32_t state[5], const unsigned char* block,
                                      std::size_t count) {
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    __m128i abcd =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; count > 0; --count, block += 64) {
        Lanes s;
        s.abcd = abcd;
        s.e = e;
        s.aPrev = abcd;
        for (int i = 0; i < 4; ++i)
            s.w[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), byteSwap);
        allGroups(s, std::make_integer_sequence<int, 20>{});
        e = _mm_sha1nexte_epu32(s.aPrev, e);
        abcd = _mm_add_epi32(s.abcd, abcd);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

}  // namespace sha1detail

#endif
