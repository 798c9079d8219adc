// The one-read pass: every digest against its one-shot result over sizes
// around the block and the ring, short reads, any subset of digests, any
// number of threads; a read error, a stop between blocks, and digests the
// library cannot start.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "engine/filestream.h"
#include "engine/hextext.h"
#include "engine/internal/cryptolib.h"
#include "engine/internal/runningdigest.h"
#include "engine/onepass.h"
#include "tests/engine/support/testsupport.h"

using namespace enginetest;

namespace {

// Bytes held in memory, handed out at most `chunk` at a time (as a pipe or a
// network file may), failing with a read error once `failAt` bytes are read.
class ChoppyStream final : public Stream {
public:
    // The default limits mean no short reads and no failure.
    explicit ChoppyStream(std::string bytes, std::size_t chunk = SIZE_MAX,
                          std::uint64_t failAt = UINT64_MAX)
        : bytes_(std::move(bytes)), chunk_(chunk), failAt_(failAt) {}

    std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t position() override { return static_cast<std::int64_t>(position_); }
    void seek(std::int64_t position) override { position_ = static_cast<std::size_t>(position); }
    std::size_t read(void* buffer, std::size_t count) override {
        // The bytes before failAt_ are delivered first, and only a read that starts there throws.
        // With failAt 100 and a 4096-byte request, the first read returns 100 and the second
        // throws.
        if (position_ >= failAt_)
            throw FileStreamError("Cannot read the file: Input/output error");
        // At the end the last term is 0, so the read returns 0, which means end of data. The
        // position must not pass the size, or this unsigned subtraction would wrap.
        std::size_t n = std::min({count, chunk_, bytes_.size() - position_});
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, failAt_ - position_));
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        // Counts what was delivered and, unlike the position, ignores seeks. A byte read twice
        // would show here as a total above the size.
        handedOut += n;
        return n;
    }

    std::uint64_t handedOut = 0;

private:
    std::string bytes_;
    std::size_t position_ = 0;
    std::size_t chunk_;
    std::uint64_t failAt_;
};

// Endless zeros: a file far too big to finish.
class ZeroStream final : public Stream {
public:
    // No read returns 0 or throws, so a pass over this stream can end only through the stop flag.
    std::int64_t size() override { return INT64_MAX; }
    std::int64_t position() override { return 0; }
    void seek(std::int64_t) override {}
    std::size_t read(void* buffer, std::size_t count) override {
        std::memset(buffer, 0, count);
        return count;
    }
};

// The digest of `bytes` fed in one piece, the library's where it is loaded.
std::string oneShot(Digest digest, std::string_view bytes) {
    // Uses whichever library state is current at the call, so a test that switches the library
    // must take its reference value on the right side of the switch.
    const auto running = startDigest(digest, cryptolib::resolved());
    running->update(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return running->finishHex();
}

DigestSelection allSelected() {
    DigestSelection all{};
    all.fill(true);
    return all;
}

// An exception_ptr can only be examined by rethrowing it. The pointer must not be null, so callers
// test the error first.
bool isUnavailable(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const DigestUnavailable&) {
        return true;
    } catch (...) {
        return false;
    }
}

// SHA-256 and SHA-512 may only be unavailable, and only without the library.
void expectEveryDigest(const OnePassResult& result, const DigestSelection& selection,
                       std::string_view bytes) {
    // One SHA-2 digest stands for the whole library here: if SHA-256 is offered, no digest may
    // report itself unavailable.
    const bool library = cryptolib::resolved().offers(Digest::SHA256);
    EXPECT_FALSE(result.stopped);
    for (const Digest digest : allDigests()) {
        const DigestOutcome& outcome = result.outcomes[digestIndex(digest)];
        SCOPED_TRACE(digestName(digest));
        // A selected digest counts as done even when it could not start; its error then says why
        // there is no text. A digest that was not selected must stay not done.
        EXPECT_EQ(outcome.done, selection[digestIndex(digest)]);
        if (outcome.done && outcome.error && !library && isUnavailable(outcome.error))
            continue;
        if (outcome.done) {
            EXPECT_FALSE(outcome.error);
            EXPECT_EQ(outcome.text, oneShot(digest, bytes));
        }
    }
}

// The library choice is shared state outside the fixture, so each test sets it on entry and clears
// it on exit, leaving nothing for the next test to inherit. haveLibrary_ tells a test whether
// SHA-2 can be expected.
class OnePass : public testing::Test {
protected:
    void SetUp() override { haveLibrary_ = useSystemLibrary(); }
    void TearDown() override { useNoLibrary(); }
    bool haveLibrary_ = false;
};

struct SizeCase {
    const char* name;
    std::size_t size;
    std::size_t blockSize;
    std::size_t ringBlocks;
    unsigned threads;
    std::size_t chunk;  // the most one read hands out
};

class OnePassSizes : public OnePass, public testing::WithParamInterface<SizeCase> {};

// Small blocks let a few kilobytes reach every edge: a ring of three holds 12288 bytes, so one
// byte more already needs a block to be used again.
constexpr std::size_t kB = 4096;

}  // namespace

TEST_P(OnePassSizes, everyDigestEqualsItsOneShotAndEachByteIsReadOnce) {
    const SizeCase& c = GetParam();
    // The seed comes from the size, so a failing case sees the same bytes when it is run again.
    const std::string bytes = randomBytes(c.size, static_cast<std::uint32_t>(c.size + 7));
    ChoppyStream stream(bytes, c.chunk);
    OnePassOptions options;
    options.blockSize = c.blockSize;
    options.ringBlocks = c.ringBlocks;
    options.threads = c.threads;
    const OnePassResult result = hashInOneRead(stream, allSelected(), options);
    expectEveryDigest(result, allSelected(), bytes);
    // The pass's own count and the stream's count are checked separately, so a pass that read the
    // data once per digest would fail even if it reported the right size.
    EXPECT_EQ(result.bytesRead, c.size);
    EXPECT_EQ(stream.handedOut, c.size);
}

// The shortReads case needs at least five reads to fill a 4096-byte block from pieces of 1000. In
// oddBlocks a 777-byte block fills as 333, 333 and 111, and 50001 bytes make 64 full blocks and a
// last one of 273. A short read must therefore not be taken for the end. The names become part of
// the test names, so they must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    AroundBlockAndRing, OnePassSizes,
    testing::Values(SizeCase{"empty", 0, kB, 3, 2, SIZE_MAX},
                    SizeCase{"oneByte", 1, kB, 3, 2, SIZE_MAX},
                    SizeCase{"blockLessOne", kB - 1, kB, 3, 2, SIZE_MAX},
                    SizeCase{"oneBlock", kB, kB, 3, 2, SIZE_MAX},
                    SizeCase{"blockPlusOne", kB + 1, kB, 3, 2, SIZE_MAX},
                    SizeCase{"ringLessOne", 3 * kB - 1, kB, 3, 2, SIZE_MAX},
                    SizeCase{"ring", 3 * kB, kB, 3, 2, SIZE_MAX},
                    SizeCase{"ringPlusOne", 3 * kB + 1, kB, 3, 2, SIZE_MAX},
                    SizeCase{"manyRings", 40 * kB + 17, kB, 3, 2, SIZE_MAX},
                    SizeCase{"ringOfOne", 9 * kB + 5, kB, 1, 2, SIZE_MAX},
                    SizeCase{"oneThread", 9 * kB + 5, kB, 2, 1, SIZE_MAX},
                    SizeCase{"threadPerDigest", 9 * kB + 5, kB, 4, 5, SIZE_MAX},
                    SizeCase{"threadsFromCores", 9 * kB + 5, kB, 4, 0, SIZE_MAX},
                    SizeCase{"shortReads", 7 * kB + 3, kB, 3, 2, 1000},
                    SizeCase{"oddBlocks", 50001, 777, 5, 3, 333},
                    SizeCase{"defaultBlocks", (3 << 20) + 11, kPassBlockSize, kPassRingBlocks, 0,
                             SIZE_MAX}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST_F(OnePass, randomSizesAndBlocks) {
    // The fixed seed makes all 40 rounds repeat exactly, so the traced values are enough to find a
    // failing round again.
    std::mt19937 random(99);
    for (int round = 0; round < 40; ++round) {
        const std::size_t blockSize = 1 + random() % 3000;
        // Sizes run from 0 to one byte short of twelve blocks. With at most five ring blocks, the
        // larger sizes go round the ring more than once.
        const std::size_t size = random() % (blockSize * 12);
        const std::string bytes = randomBytes(size, random());
        // The limit runs from one byte to twice the block, so some rounds fill a block from many
        // pieces and others are bounded by the block itself.
        ChoppyStream stream(bytes, 1 + random() % (2 * blockSize));
        OnePassOptions options;
        options.blockSize = blockSize;
        options.ringBlocks = 1 + random() % 5;
        options.threads = 1 + random() % 4;
        SCOPED_TRACE(testing::Message() << "size " << size << ", block " << blockSize << ", ring "
                                        << options.ringBlocks << ", threads " << options.threads);
        expectEveryDigest(hashInOneRead(stream, allSelected(), options), allSelected(), bytes);
    }
}

TEST_F(OnePass, anySubsetOfDigests) {
    const std::string bytes = randomBytes(6 * kB + 9, 5);
    OnePassOptions options;
    options.blockSize = kB;
    options.ringBlocks = 2;
    // Bit i selects the digest with index i, so the loop covers every combination, from none at
    // mask 0 to all of them.
    for (unsigned mask = 0; mask < (1u << kDigestCount); ++mask) {
        DigestSelection selection{};
        for (std::size_t i = 0; i < kDigestCount; ++i)
            selection[i] = (mask >> i) & 1u;
        SCOPED_TRACE(mask);
        ChoppyStream stream(bytes);
        const OnePassResult result = hashInOneRead(stream, selection, options);
        expectEveryDigest(result, selection, bytes);
        // With nothing to compute, nothing is read.
        const bool anyRuns = (mask & 7u) != 0 || (haveLibrary_ && mask != 0);
        // The low three bits are the digests that run without the library. Mask 24 selects only
        // the other two: with the library all 24585 bytes are read, without it none.
        EXPECT_EQ(stream.handedOut, anyRuns ? bytes.size() : 0u);
    }
}

TEST_F(OnePass, continuesFromThePosition) {
    const std::string bytes = randomBytes(5 * kB, 6);
    ChoppyStream stream(bytes);
    // The pass must not rewind: the expected digests cover only the 19246 bytes from here to the
    // end.
    stream.seek(1234);
    OnePassOptions options;
    options.blockSize = kB;
    expectEveryDigest(hashInOneRead(stream, allSelected(), options), allSelected(),
                      std::string_view(bytes).substr(1234));
}

TEST_F(OnePass, readErrorPropagatesWithItsReason) {
    // The three points fail the very first read, a block that is partly filled, and a block read
    // after the ring of two has been used again. In the last case digests are already under way
    // and must not hide the error.
    for (const std::uint64_t failAt : {std::uint64_t{0}, std::uint64_t{100}, 5 * kB + 100}) {
        SCOPED_TRACE(failAt);
        ChoppyStream stream(randomBytes(20 * kB, 7), SIZE_MAX, failAt);
        OnePassOptions options;
        options.blockSize = kB;
        options.ringBlocks = 2;
        // A plain try block is used because the message is checked as well as the type.
        try {
            hashInOneRead(stream, allSelected(), options);
            ADD_FAILURE() << "no error";
        } catch (const FileStreamError& error) {
            EXPECT_STREQ(error.what(), "Cannot read the file: Input/output error");
        }
    }
}

TEST_F(OnePass, stopEndsTheReadAtOnceAndComputesNothing) {
    ZeroStream endless;
    std::atomic<bool> stop{false};
    OnePassOptions options;
    options.blockSize = kB;
    options.ringBlocks = 3;
    options.stop = &stop;
    // The callback gets the running total, not the size of one block. The fifth block brings it to
    // 20480 and sets the flag. The exact total checked below shows that the flag is looked at
    // before a sixth block is read.
    options.afterBlock = [&stop](std::uint64_t bytesRead) {
        if (bytesRead >= 5 * kB)
            stop.store(true, std::memory_order_release);
    };
    const OnePassResult result = hashInOneRead(endless, allSelected(), options);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.bytesRead, 5 * kB);
    // Digests of the part already read would look like real results, so a stopped pass must mark
    // none as done.
    for (const DigestOutcome& outcome : result.outcomes)
        EXPECT_FALSE(outcome.done);
}

TEST_F(OnePass, stopSetFromAnotherThreadWhileTheReaderWaitsForTheRing) {
    ZeroStream endless;
    std::atomic<bool> stop{false};
    OnePassOptions options;
    // Filling a block with zeros is much quicker than digesting it five ways, so the reader soon
    // runs out of free blocks and has to wait. The stop must get through in that state too.
    options.blockSize = 1 << 20;
    options.stop = &stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.store(true, std::memory_order_release);
    });
    // Returns only because of the stopper thread; a pass that missed the flag would hang here. The
    // amount read depends on timing, so it is not checked.
    const OnePassResult result = hashInOneRead(endless, allSelected(), options);
    // The thread must be joined before it goes out of scope, or its destructor ends the program.
    stopper.join();
    EXPECT_TRUE(result.stopped);
}

TEST_F(OnePass, withoutTheLibrary_sha2UnavailableOthersBuiltIn) {
    const std::string bytes = randomBytes(3 * kB + 1, 8);
    std::string md5, sha1;
    // These come from the library and must be taken before it is switched off. With no library
    // they would only compare the built-in code with itself, so the check is left out.
    if (haveLibrary_) {
        md5 = oneShot(Digest::MD5, bytes);
        sha1 = oneShot(Digest::SHA1, bytes);
    }
    useNoLibrary();
    OnePassOptions options;
    options.blockSize = kB;
    ChoppyStream stream(bytes);
    const OnePassResult result = hashInOneRead(stream, allSelected(), options);
    for (const Digest sha2 : {Digest::SHA256, Digest::SHA512}) {
        const DigestOutcome& outcome = result.outcomes[digestIndex(sha2)];
        EXPECT_TRUE(outcome.done);
        // Must be a fatal check, since rethrowing a null pointer on the next line is undefined.
        ASSERT_TRUE(outcome.error);
        EXPECT_THROW(std::rethrow_exception(outcome.error), DigestUnavailable);
    }
    EXPECT_EQ(result.outcomes[digestIndex(Digest::CRC32)].text, hexText32(referenceCrc32(bytes)));
    if (haveLibrary_) {
        EXPECT_EQ(result.outcomes[digestIndex(Digest::MD5)].text, md5);
        EXPECT_EQ(result.outcomes[digestIndex(Digest::SHA1)].text, sha1);
    }

    // SHA-2 alone: nothing to compute, so nothing is read.
    DigestSelection sha2Only{};
    sha2Only[digestIndex(Digest::SHA256)] = sha2Only[digestIndex(Digest::SHA512)] = true;
    ChoppyStream untouched(bytes);
    const OnePassResult none = hashInOneRead(untouched, sha2Only, options);
    EXPECT_EQ(untouched.handedOut, 0u);
    // The reason is still reported although the stream was never touched.
    EXPECT_TRUE(none.outcomes[digestIndex(Digest::SHA512)].error);
}

TEST_F(OnePass, realFileAcrossDefaultBlocks) {
    // Declared before the file stream so that it is destroyed after it, once the file is closed.
    TempDir dir;
    const std::string bytes = randomBytes(kPassBlockSize * 2 + 5, 9);
    FileStream file(dir.write("f.bin", bytes));
    expectEveryDigest(hashInOneRead(file, allSelected()), allSelected(), bytes);
    EXPECT_EQ(file.position(), static_cast<std::int64_t>(bytes.size()));
}
