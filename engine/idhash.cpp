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
#include "engine/memorystream.h"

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

std::string hashThroughLibrary(const cryptolib::Functions& f, cryptolib::Kind kind,
                               Stream& stream) {
    EvpDigest digest(f, kind);
    consume(stream, [&digest](const unsigned char* p, std::size_t n) { digest.update(p, n); });
    return digest.finishHex();
}

template <typename BuiltIn>
std::string hashBuiltIn(BuiltIn digest, Stream& stream) {
    consume(stream, [&digest](const unsigned char* p, std::size_t n) { digest.update(p, n); });
    const auto bytes = digest.finish();
    return hexText(bytes.data(), bytes.size());
}

// The library's code when it offers the kind and agrees to start it, else
// the built-in code. A refusal comes before any byte is read, so the
// built-in digest starts from the same position.
template <typename BuiltIn>
std::string hashPreferringLibrary(cryptolib::Kind kind, BuiltIn builtIn, Stream& stream) {
    const cryptolib::Functions f = cryptolib::resolved();
    if (f.offers(kind)) {
        std::optional<EvpDigest> digest;
        try {
            digest.emplace(f, kind);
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
    return hashPreferringLibrary(cryptolib::Kind::Md5, Md5(), stream);
}

std::string TIdHashSHA1::HashStreamAsHex(Stream& stream) {
    return hashPreferringLibrary(cryptolib::Kind::Sha1, Sha1(), stream);
}

bool TIdHashSHA256::IsAvailable() {
    return cryptolib::resolved().offers(cryptolib::Kind::Sha256);
}

std::string TIdHashSHA256::HashStreamAsHex(Stream& stream) {
    const cryptolib::Functions f = cryptolib::resolved();
    if (!f.offers(cryptolib::Kind::Sha256))
        throw DigestError("HashSHA256 isn't available!");
    return hashThroughLibrary(f, cryptolib::Kind::Sha256, stream);
}

bool TIdHashSHA512::IsAvailable() {
    return cryptolib::resolved().offers(cryptolib::Kind::Sha512);
}

std::string TIdHashSHA512::HashStreamAsHex(Stream& stream) {
    const cryptolib::Functions f = cryptolib::resolved();
    if (!f.offers(cryptolib::Kind::Sha512))
        throw DigestError("HashSHA512 isn't available!");
    return hashThroughLibrary(f, cryptolib::Kind::Sha512, stream);
}

std::string md5HexOfBytes(std::string_view bytes) {
    Md5 md5;
    md5.update(bytes.data(), bytes.size());
    const Md5::Digest digest = md5.finish();
    return hexText(digest.data(), digest.size());
}
