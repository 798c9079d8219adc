// Every digest path of the engine against OpenSSL's and zlib's one-shot
// functions, on the same bytes fed in pieces of varying size: the built-in
// MD5, SHA-1 on each path this CPU runs, CRC-32 on each path, and the
// library's MD5, SHA-1, SHA-256 and SHA-512 through the engine's EVP code;
// and the one-read pass over the same bytes, with block and ring sizes,
// thread count, short reads and the subset of digests taken from the seed.
//
// Input: two bytes that seed the piece sizes, then the data.
#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/hextext.h"
#include "engine/internal/crc32.h"
#include "engine/internal/cryptolib.h"
#include "engine/internal/evpdigest.h"
#include "engine/internal/md5.h"
#include "engine/internal/sha1.h"
#include "engine/onepass.h"
#include "engine/opensslloader.h"
#include "fuzz/fuzzcheck.h"
#include "fuzz/zlibcrc.h"

namespace {

// Piece sizes from 0 up to a few blocks, so that every digest sees partial
// blocks, whole runs of blocks and empty calls, and each path its tails.
std::vector<std::size_t> pieceSizes(std::uint16_t seed, std::size_t total) {
    std::vector<std::size_t> sizes;
    std::uint32_t state = seed * 2654435761u + 1;
    while (total > 0) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const std::size_t size = std::min<std::size_t>(state % 600, total);
        sizes.push_back(size);
        total -= size;
    }
    return sizes;
}

template <typename Update>
void feedInPieces(const unsigned char* data, const std::vector<std::size_t>& sizes,
                  Update&& update) {
    for (const std::size_t size : sizes) {
        update(data, size);
        data += size;
    }
}

std::string reference(const EVP_MD* md, const unsigned char* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    FUZZ_CHECK(EVP_Digest(data, size, digest, &length, md, nullptr) == 1);
    return hexText(digest, length);
}

// The data handed out in pieces of the seed's sizes, as short reads.
class PieceStream final : public Stream {
public:
    PieceStream(const unsigned char* data, std::size_t size, std::vector<std::size_t> pieces)
        : data_(data), size_(size), pieces_(std::move(pieces)) {}
    std::int64_t size() override { return static_cast<std::int64_t>(size_); }
    std::int64_t position() override { return static_cast<std::int64_t>(at_); }
    void seek(std::int64_t) override { FUZZ_CHECK(false); }
    std::size_t read(void* buffer, std::size_t count) override {
        // Skip empty pieces: a read of 0 bytes is the end.
        while (next_ < pieces_.size() && pieces_[next_] == 0)
            ++next_;
        if (next_ == pieces_.size())
            return 0;
        const std::size_t n = std::min(count, pieces_[next_]);
        std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        pieces_[next_] -= n;
        handedOut += n;
        return n;
    }
    std::size_t handedOut = 0;

private:
    const unsigned char* data_;
    std::size_t size_;
    std::vector<std::size_t> pieces_;
    std::size_t next_ = 0;
    std::size_t at_ = 0;
};

template <typename Digest>
std::string hexOf(const Digest& digest) {
    return hexText(digest.data(), digest.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine's EVP path runs on the library it loads itself, as in a job.
    FUZZ_CHECK(LoadOpenSSLLibrary());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize) {
    if (inputSize < 2) {
        return 0;
    }
    const auto seed = static_cast<std::uint16_t>(input[0] | input[1] << 8);
    const unsigned char* data = input + 2;
    const std::size_t size = inputSize - 2;
    const std::vector<std::size_t> sizes = pieceSizes(seed, size);

    const std::string md5 = reference(EVP_md5(), data, size);
    const std::string sha1 = reference(EVP_sha1(), data, size);

    Md5 builtinMd5;
    feedInPieces(data, sizes,
                 [&](const unsigned char* p, std::size_t n) { builtinMd5.update(p, n); });
    FUZZ_CHECK(hexOf(builtinMd5.finish()) == md5);

    for (const Sha1::Path path : Sha1::availablePaths()) {
        Sha1 builtinSha1(path);
        feedInPieces(data, sizes,
                     [&](const unsigned char* p, std::size_t n) { builtinSha1.update(p, n); });
        FUZZ_CHECK(hexOf(builtinSha1.finish()) == sha1);
    }

    const std::uint32_t zlibCrc = zlibCrc32(data, size);
    for (const crc32::Path path : crc32::availablePaths()) {
        std::uint32_t crc = 0;
        feedInPieces(data, sizes, [&](const unsigned char* p, std::size_t n) {
            crc = crc32::update(path, crc, p, n);
        });
        FUZZ_CHECK(crc == zlibCrc);
    }
    FUZZ_CHECK(crc32::update(0, data, size) == zlibCrc);

    const cryptolib::Functions functions = cryptolib::resolved();
    const struct {
        Digest kind;
        const EVP_MD* md;
    } kinds[] = {{Digest::MD5, EVP_md5()},
                 {Digest::SHA1, EVP_sha1()},
                 {Digest::SHA256, EVP_sha256()},
                 {Digest::SHA512, EVP_sha512()}};
    for (const auto& [kind, md] : kinds) {
        FUZZ_CHECK(functions.offers(kind));
        EvpDigest digest(functions, kind);
        feedInPieces(data, sizes,
                     [&](const unsigned char* p, std::size_t n) { digest.update(p, n); });
        FUZZ_CHECK(digest.finishHex() == reference(md, data, size));
    }

    // The one-read pass: every selected digest equals its one-shot value.
    const std::string expected[kDigestCount] = {hexText32(zlibCrc), md5, sha1,
                                                reference(EVP_sha256(), data, size),
                                                reference(EVP_sha512(), data, size)};
    DigestSelection selection{};
    for (std::size_t i = 0; i < kDigestCount; ++i)
        selection[i] = ((seed >> i) & 1u) != 0 || (seed & 0x1Fu) == 0;
    OnePassOptions options;
    options.blockSize = 1 + (seed >> 5) % 700;
    options.ringBlocks = 1 + (seed >> 9) % 4;
    options.threads = 1 + (seed >> 11) % 4;
    PieceStream stream(data, size, sizes);
    const OnePassResult pass = hashInOneRead(stream, selection, options);
    FUZZ_CHECK(!pass.stopped && pass.bytesRead == size && stream.handedOut == size);
    for (std::size_t i = 0; i < kDigestCount; ++i) {
        FUZZ_CHECK(pass.outcomes[i].done == selection[i]);
        FUZZ_CHECK(!pass.outcomes[i].error);
        FUZZ_CHECK(!selection[i] || pass.outcomes[i].text == expected[i]);
    }
    return 0;
}
