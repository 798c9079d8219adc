#include "engine/idhash.h"

#include <memory>

#include "engine/hextext.h"
#include "engine/internal/cryptolib.h"
#include "engine/internal/md5.h"
#include "engine/internal/runningdigest.h"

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

// A fresh digest of `which` over the bytes from the position on.
std::string hashStream(Digest which, Stream& stream) {
    const std::unique_ptr<RunningDigest> digest = startDigest(which, cryptolib::resolved());
    consume(stream, [&digest](const unsigned char* p, std::size_t n) { digest->update(p, n); });
    return digest->finishHex();
}

}  // namespace

std::string TIdHashCRC32::HashStreamAsHex(Stream& stream) {
    return hashStream(Digest::CRC32, stream);
}

std::string TIdHashMessageDigest5::HashStreamAsHex(Stream& stream) {
    return hashStream(Digest::MD5, stream);
}

std::string TIdHashSHA1::HashStreamAsHex(Stream& stream) {
    return hashStream(Digest::SHA1, stream);
}

bool TIdHashSHA256::IsAvailable() {
    return cryptolib::resolved().offers(Digest::SHA256);
}

std::string TIdHashSHA256::HashStreamAsHex(Stream& stream) {
    return hashStream(Digest::SHA256, stream);
}

bool TIdHashSHA512::IsAvailable() {
    return cryptolib::resolved().offers(Digest::SHA512);
}

std::string TIdHashSHA512::HashStreamAsHex(Stream& stream) {
    return hashStream(Digest::SHA512, stream);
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
