#include "engine/idhash.h"

#include <memory>
#include <optional>
#include <utility>

#include "engine/hextext.h"
#include "engine/internal/crc32.h"
#include "engine/internal/cryptolib.h"
#include "engine/internal/evpdigest.h"
#include "engine/internal/md5.h"
#include "engine/internal/sha1.h"

namespace {

// One buffer per digest, reused for every block of the file: big enough
// that a read costs little next to the hashing, small enough to stay in the
// CPU cache. Not a thread_local: one with a destructor makes MinGW's run-time
// delete its thread-exit key when the program ends, which can deadlock with
// a worker thread that is ending at that moment.
constexpr std::size_t kReadBlock = kHashReadBlockSize;

// Feeds the bytes from the position until a read yields none. Not bounded
// by a size taken beforehand: pseudo-files report size 0 yet have content,
// and whether the file changed meanwhile is for the caller to check.
template <typename Feed>
void consume(Stream& stream, Feed&& feed) {
    const std::unique_ptr<unsigned char[]> buffer =
        std::make_unique_for_overwrite<unsigned char[]>(kReadBlock);
    for (;;) {
        const std::size_t got = stream.read(buffer.get(), kReadBlock);
        if (got == 0)
            break;
        feed(buffer.get(), got);
    }
}

std::string hashThroughLibrary(const cryptolib::Functions& f, Digest which, Stream& stream) {
    EvpDigest digest(f, which);
    consume(stream, [&digest](const unsigned char* p, std::size_t n) { digest.update(p, n); });
    return digest.finishHex();
}

// A digest with no built-in code: the library's or none.
std::string hashLibraryOnly(Digest which, const char* unavailable, Stream& stream) {
    const cryptolib::Functions f = cryptolib::resolved();
    if (!f.offers(which))
        throw DigestUnavailable(unavailable);
    return hashThroughLibrary(f, which, stream);
}

template <typename BuiltIn>
std::string hashBuiltIn(BuiltIn digest, Stream& stream) {
    consume(stream, [&digest](const unsigned char* p, std::size_t n) { digest.update(p, n); });
    const auto bytes = digest.finish();
    return hexText(bytes.data(), bytes.size());
}

// The library's code when it offers the digest and agrees to start it, else
// the built-in code. A refusal comes before any byte is read, so the
// built-in digest starts from the same position.
template <typename BuiltIn>
std::string hashPreferringLibrary(Digest which, BuiltIn builtIn, Stream& stream) {
    const cryptolib::Functions f = cryptolib::resolved();
    if (f.offers(which)) {
        std::optional<EvpDigest> digest;
        try {
            digest.emplace(f, which);
        } catch (const DigestRefused&) {
        }
        if (digest) {
            consume(stream,
                    [&digest](const unsigned char* p, std::size_t n) { digest->update(p, n); });
            return digest->finishHex();
        }
    }
    return hashBuiltIn(std::move(builtIn), stream);
}

}  // namespace

std::string TIdHashCRC32::HashStreamAsHex(Stream& stream) {
    const crc32::Path path = crc32::bestPath();
    std::uint32_t crc = 0;
    consume(stream,
            [&](const unsigned char* p, std::size_t n) { crc = crc32::update(path, crc, p, n); });
    return hexText32(crc);
}

std::string TIdHashMessageDigest5::HashStreamAsHex(Stream& stream) {
    return hashPreferringLibrary(Digest::MD5, Md5(), stream);
}

std::string TIdHashSHA1::HashStreamAsHex(Stream& stream) {
    return hashPreferringLibrary(Digest::SHA1, Sha1(), stream);
}

bool TIdHashSHA256::IsAvailable() {
    return cryptolib::resolved().offers(Digest::SHA256);
}

std::string TIdHashSHA256::HashStreamAsHex(Stream& stream) {
    return hashLibraryOnly(Digest::SHA256, "HashSHA256 isn't available!", stream);
}

bool TIdHashSHA512::IsAvailable() {
    return cryptolib::resolved().offers(Digest::SHA512);
}

std::string TIdHashSHA512::HashStreamAsHex(Stream& stream) {
    return hashLibraryOnly(Digest::SHA512, "HashSHA512 isn't available!", stream);
}

std::unique_ptr<TIdHash> makeIdHash(Digest digest) {
    switch (digest) {
        case Digest::CRC32:
            return std::make_unique<TIdHashCRC32>();
        case Digest::MD5:
            return std::make_unique<TIdHashMessageDigest5>();
        case Digest::SHA1:
            return std::make_unique<TIdHashSHA1>();
        case Digest::SHA256:
            return std::make_unique<TIdHashSHA256>();
        case Digest::SHA512:
            return std::make_unique<TIdHashSHA512>();
    }
    return nullptr;
}

std::string md5HexOfBytes(std::string_view bytes) {
    Md5 md5;
    md5.update(bytes.data(), bytes.size());
    const Md5::Digest digest = md5.finish();
    return hexText(digest.data(), digest.size());
}
