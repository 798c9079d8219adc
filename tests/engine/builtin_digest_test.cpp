// The built-in MD5 and SHA-1 (every SHA-1 path) against the crypto library
// on random data: all lengths around the 64-byte block and its padding
// boundaries, larger inputs, and input fed in random pieces.
#include <gtest/gtest.h>

#include <random>

#include "engine/hextext.h"
#include "engine/internal/cryptolib.h"
#include "engine/internal/evpdigest.h"
#include "engine/internal/md5.h"
#include "engine/internal/sha1.h"
#include "tests/engine/support/testsupport.h"

using namespace enginetest;

namespace {

// The reference value: the whole input goes through the library in a single update. A library must
// be loaded by now, which the fixture's SetUp sees to.
std::string libraryHex(Digest kind, std::string_view data) {
    EvpDigest digest(cryptolib::resolved(), kind);
    digest.update(data.data(), data.size());
    return digest.finishHex();
}

template <typename Digest>
std::string builtInHex(Digest digest, std::string_view data, std::mt19937* cuts = nullptr) {
    // The digest is a by-value copy, so each call starts from a fresh state. Empty data skips the
    // loop and tests finish with no update before it.
    std::size_t at = 0;
    while (at < data.size()) {
        // A piece has 0 to 199 bytes, capped at what is left. Zero is allowed: it tests an empty
        // update and the loop simply draws again. 199 is more than three blocks, so pieces can
        // stay inside a block or cross several.
        const std::size_t size =
            cuts ? std::min<std::size_t>((*cuts)() % 200, data.size() - at) : data.size();
        digest.update(data.data() + at, size);
        at += size;
    }
    const auto bytes = digest.finish();
    return hexText(bytes.data(), bytes.size());
}

struct Case {
    std::string name;
    Digest kind;
    // Read only for SHA-1; the MD5 case just carries a filler value.
    Sha1::Path sha1Path;
};

std::vector<Case> cases() {
    std::vector<Case> c{{"md5", Digest::MD5, Sha1::Path::Portable}};
    // Only the paths reported on this machine become cases. Names must differ, as they end up in
    // test names; a third path would need a name of its own here.
    for (Sha1::Path path : Sha1::availablePaths())
        c.push_back(
            {path == Sha1::Path::ShaNi ? "sha1_shani" : "sha1_portable", Digest::SHA1, path});
    return c;
}

class BuiltInVsLibrary : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!useSystemLibrary())
            GTEST_SKIP() << "the system has no libcrypto";
    }
    // Runs after a skipped SetUp too, and leaves no library loaded for the tests that follow.
    void TearDown() override { useNoLibrary(); }

    std::string builtIn(std::string_view data, std::mt19937* cuts = nullptr) const {
        if (GetParam().kind == Digest::MD5)
            return builtInHex(Md5(), data, cuts);
        return builtInHex(Sha1(GetParam().sha1Path), data, cuts);
    }
};

}  // namespace

TEST_P(BuiltInVsLibrary, everyLengthUpTo300) {
    const std::string data = randomBytes(300, 10);
    // Covers the step where padding spills over: 55 bytes plus the marker byte and the 8-byte
    // length fill one block, 56 bytes need a second.
    for (std::size_t size = 0; size <= 300; ++size) {
        const std::string_view part = std::string_view(data).substr(0, size);
        ASSERT_EQ(builtIn(part), libraryHex(GetParam().kind, part)) << "size " << size;
    }
}

TEST_P(BuiltInVsLibrary, largerInputsWholeAndInPieces) {
    std::mt19937 cuts(11);
    // Past the last full 64-byte block these leave 40, 63, 1 and 3 bytes. The seeds are fixed, so
    // a failure repeats with the same data and cuts.
    for (std::size_t size : {1000u, 4095u, 65537u, 1000003u}) {
        const std::string data = randomBytes(size, static_cast<std::uint32_t>(size));
        const std::string expected = libraryHex(GetParam().kind, data);
        ASSERT_EQ(builtIn(data), expected) << "size " << size;
        ASSERT_EQ(builtIn(data, &cuts), expected) << "pieces, size " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Digests, BuiltInVsLibrary, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });
