#include "idhash.h"

#include <algorithm>
#include <memory>

#include "crc32.h"
#include "cryptolib.h"
#include "evpdigest.h"
#include "hextext.h"
#include "md5.h"
#include "memorystream.h"
#include "sha1.h"

namespace {

// One buffer per thread, reused by every digest: big enough that a read
// costs little next to the hashing, small enough to stay in the CPU cache.
constexpr std::size_t kReadBlock = kHashReadBlockSize;

unsigned char* readBuffer() {
    thread_local const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadBlock]);
    return buffer.get();
}

// Feeds the bytes from the position to the end (as the size was when the
// digest started), stopping early at a read that yields nothing.
template <typename Feed>
void consume(Stream& stream, Feed&& feed) {
    std::int64_t remaining = stream.size() - stream.position();
    unsigned char* buffer = readBuffer();
    while (remaining > 0) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(remaining, static_cast<std::int64_t>(kReadBlock)));
        const std::size_t got = stream.read(buffer, want);
        if (got == 0)
            break;
        feed(buffer, got);
        remaining -= static_cast<std::int64_t>(got);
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

}  // namespace

std::string TIdHashCRC32::HashStreamAsHex(Stream& stream) {
    const crc32::Path path = crc32::bestPath();
    std::uint32_t crc = 0;
    consume(stream,
            [&](const unsigned char* p, std::size_t n) { crc = crc32::update(path, crc, p, n); });
    return hexText32(crc);
}

std::string TIdHashMessageDigest5::HashStreamAsHex(Stream& stream) {
    const cryptolib::Functions f = cryptolib::resolved();
    if (f.offers(cryptolib::Kind::Md5))
        return hashThroughLibrary(f, cryptolib::Kind::Md5, stream);
    return hashBuiltIn(Md5(), stream);
}

std::string TIdHashSHA1::HashStreamAsHex(Stream& stream) {
    const cryptolib::Functions f = cryptolib::resolved();
    if (f.offers(cryptolib::Kind::Sha1))
        return hashThroughLibrary(f, cryptolib::Kind::Sha1, stream);
    return hashBuiltIn(Sha1(), stream);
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
    MemoryStream stream(bytes);
    return TIdHashMessageDigest5().HashStreamAsHex(stream);
}
