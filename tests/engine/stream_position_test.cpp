// Where a digest starts and where it leaves the stream, for every kind, and
// files whose sizes sit around the read block.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/filestream.h"
#include "engine/memorystream.h"
#include "engine/onepass.h"
#include "tests/engine/support/testsupport.h"

using namespace enginetest;

namespace {

class StreamPosition : public testing::TestWithParam<Digest> {
protected:
    void SetUp() override {
        // The library is requested first for every digest, so MD5 and SHA-1 also use it where it
        // exists. Only SHA-2 cannot do without it. A skip here leaves out the test body, but
        // TearDown still runs.
        if (!useSystemLibrary() && (GetParam() == Digest::SHA256 || GetParam() == Digest::SHA512))
            GTEST_SKIP() << "the system has no libcrypto";
    }
    void TearDown() override { useNoLibrary(); }
};

}  // namespace

TEST_P(StreamPosition, atTheEndGivesDigestOfNothing) {
    MemoryStream stream("123456789");
    stream.seek(9);
    EXPECT_EQ(hashAs(GetParam(), stream), hashAs(GetParam(), ""));
    EXPECT_EQ(stream.position(), 9);
}

TEST_P(StreamPosition, inTheMiddleDigestsTheRestAndEndsAtTheEnd) {
    const std::string data = randomBytes(5000, 20);
    MemoryStream stream(data);
    stream.seek(1234);
    EXPECT_EQ(hashAs(GetParam(), stream), hashAs(GetParam(), data.substr(1234)));
    // The position is absolute: 5000, not the 3766 bytes that were digested.
    EXPECT_EQ(stream.position(), 5000);
}

TEST_P(StreamPosition, fileRewoundToZeroIsHashedWholeAgain) {
    TempDir dir;
    const std::string data = randomBytes(70000, 21);
    FileStream file(dir.write("f.bin", data));
    const std::string first = hashAs(GetParam(), file);
    EXPECT_EQ(file.position(), 70000);
    // Without the rewind the second digest would start at the end and be that of no bytes.
    file.seek(0);
    EXPECT_EQ(hashAs(GetParam(), file), first);
    // Two equal but wrong results would pass the check above, so the digest in memory settles it.
    EXPECT_EQ(first, hashAs(GetParam(), data));
}

INSTANTIATE_TEST_SUITE_P(AllDigests, StreamPosition, testing::ValuesIn(allDigests()),
                         [](const testing::TestParamInfo<Digest>& info) {
                             // The digest's name becomes part of the test name, so it must be
                             // unique among the digests.
                             return digestName(info.param);
                         });

// Sizes one below, at and above one and two read blocks: every kind through
// a file must agree with its in-memory digest, and the built-in MD5 / SHA-1
// with the library's.
TEST(ReadBlockBoundaries, fileDigestsMatchAcrossBlockEdges) {
    const bool haveLibrary = useSystemLibrary();
    TempDir dir;
    const std::size_t b = kPassBlockSize;
    for (std::size_t size : {b - 1, b, b + 1, 2 * b - 1, 2 * b, 2 * b + 1}) {
        const std::string data = randomBytes(size, static_cast<std::uint32_t>(size));
        const auto path = dir.write("edge.bin", data);
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08X", referenceCrc32(data));
        for (Digest kind : allDigests()) {
            if (!haveLibrary && (kind == Digest::SHA256 || kind == Digest::SHA512))
                continue;
            // Needed on every round, because the previous one ended with the library switched off.
            useSystemLibrary();
            FileStream withLibrary(path);
            // Must be computed before the switch below, so that the built-in result is held
            // against the library's.
            const std::string expected = hashAs(kind, withLibrary);
            EXPECT_EQ(expected, hashAs(kind, data)) << digestName(kind) << " " << size;
            useNoLibrary();
            if (kind == Digest::CRC32) {
                EXPECT_EQ(expected, crc) << size;
            }
            if (kind == Digest::MD5 || kind == Digest::SHA1 || kind == Digest::CRC32) {
                // A new stream starts at 0, while the first one has been left at the end of the
                // file.
                FileStream builtIn(path);
                EXPECT_EQ(hashAs(kind, builtIn), expected) << digestName(kind) << " " << size;
            }
        }
    }
    useNoLibrary();
}
