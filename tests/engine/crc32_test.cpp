// Every CRC-32 path this CPU can run against the bit-at-a-time definition:
// all short lengths, fold-size boundaries, unaligned starts and split input.
#include <gtest/gtest.h>

#include <random>

#include "engine/internal/crc32.h"
#include "tests/engine/support/testsupport.h"

using namespace enginetest;

namespace {

class Crc32Path : public testing::TestWithParam<crc32::Path> {};

// Becomes part of the test name, so the path names must be unique and hold only letters, digits
// and underscores.
std::string pathParamName(const testing::TestParamInfo<crc32::Path>& info) {
    return std::string(crc32::pathName(info.param));
}

}  // namespace

TEST_P(Crc32Path, checkValue) {
    EXPECT_EQ(crc32::update(GetParam(), 0, "123456789", 9), 0xCBF43926u);
    // No data must leave the running value as it was, here the starting 0.
    EXPECT_EQ(crc32::update(GetParam(), 0, "", 0), 0u);
}

TEST_P(Crc32Path, everyLengthUpTo1100MatchesDefinition) {
    // The 16 extra bytes put random data after even the longest input, so a path that took in
    // bytes beyond the given size would show a wrong value.
    const std::string data = randomBytes(1100 + 16, 1);
    for (std::size_t size = 0; size <= 1100; ++size)
        ASSERT_EQ(crc32::update(GetParam(), 0, data.data(), size),
                  referenceCrc32(std::string_view(data).substr(0, size)))
            << "size " << size;
}

TEST_P(Crc32Path, unalignedStartsAndLargeBlocks) {
    const std::string data = randomBytes(300000, 2);
    // The furthest read ends at 63 + 299000 = 299063, inside the buffer, so substr never shortens
    // a part.
    for (std::size_t offset : {1u, 3u, 8u, 15u, 63u})
        for (std::size_t size : {255u, 256u, 257u, 4096u + 48u, 65536u + 200u, 299000u}) {
            const std::string_view part = std::string_view(data).substr(offset, size);
            ASSERT_EQ(crc32::update(GetParam(), 0, part.data(), part.size()), referenceCrc32(part))
                << "offset " << offset << " size " << size;
        }
}

TEST_P(Crc32Path, splitInputGivesSameValue) {
    const std::string data = randomBytes(100000, 3);
    const std::uint32_t whole = referenceCrc32(data);
    // Created outside the loop, so each of the twenty rounds gets other cuts, and the fixed seed
    // makes them repeatable.
    std::mt19937 cuts(4);
    for (int round = 0; round < 20; ++round) {
        std::uint32_t crc = 0;
        std::size_t at = 0;
        while (at < data.size()) {
            const std::size_t size = std::min<std::size_t>(cuts() % 3000, data.size() - at);
            // The result of one piece is the start value of the next. A piece may be empty, as the
            // size is drawn from 0 to 2999, and must then return crc unchanged.
            crc = crc32::update(GetParam(), crc, data.data() + at, size);
            at += size;
        }
        ASSERT_EQ(crc, whole) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Available, Crc32Path, testing::ValuesIn(crc32::availablePaths()),
                         pathParamName);

TEST(Crc32Paths, tableAlwaysAvailableAndBestPathIsOneOfThem) {
    const auto paths = crc32::availablePaths();
    // An assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), crc32::Path::Table);
    EXPECT_NE(std::find(paths.begin(), paths.end(), crc32::bestPath()), paths.end());
}
