/*
 * Computes single digests as text by running the shared one-pass reader with just one digest
 * selected. The HashStreamAsHex overrides differ only in the Digest they hand to hashStream, which
 * returns the text or throws the stored failure. md5HexOfBytes stands apart and feeds the built-in
 * Md5 directly, without a stream.
 */
#include "engine/idhash.h"

#include <exception>
#include <memory>

#include "engine/hextext.h"
#include "engine/internal/cryptolib.h"
#include "engine/internal/md5.h"
#include "engine/onepass.h"

namespace {

// A fresh digest of `which` over the bytes from the position on, through the
// one read the hash job runs, with this one digest selected.
std::string hashStream(Digest which, Stream& stream) {
    DigestSelection selection{};
    selection[digestIndex(which)] = true;
    OnePassResult pass = hashInOneRead(stream, selection);
    DigestOutcome& outcome = pass.outcomes[digestIndex(which)];
    if (outcome.error) {
        // Rethrowing the stored exception keeps its type, so a caller can still catch
        // DigestUnavailable or DigestRefused separately.
        std::rethrow_exception(outcome.error);
    }
    // The explicit move is needed to avoid a copy, because `outcome` is a reference into the local
    // `pass`.
    return std::move(outcome.text);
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
    // Reached only by a value outside the enumerators above; the caller then gets null.
    return nullptr;
}

std::string md5HexOfBytes(std::string_view bytes) {
    Md5 md5;
    md5.update(bytes.data(), bytes.size());
    const Md5::Digest digest = md5.finish();
    return hexText(digest.data(), digest.size());
}
