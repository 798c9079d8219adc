/*
 * Runs one digest through the crypto library's function pointers, copied at construction so that
 * the whole digest uses one set. The constructor makes and starts a context in the 1.1/3 or the
 * 1.0 manner, update() feeds it, and finishHex() ends it and returns the text. release() frees the
 * context in the manner it was made.
 */
#include "engine/internal/evpdigest.h"

#include <cstdlib>
#include <new>

#include "engine/hextext.h"
#include "engine/idhash.h"

namespace {

// OpenSSL 1.0's EVP_MD_CTX is a small struct of pointers that the caller
// allocates; this is well over its size on every platform.
constexpr std::size_t kLegacyContextSize = 256;

// Calls the entry point without testing it, so the caller must already know that the library
// offers this digest.
const cryptolib::EvpMd* algorithm(const cryptolib::Functions& f, Digest digest) {
    switch (digest) {
        case Digest::CRC32:
            break;
        case Digest::MD5:
            return f.md5();
        case Digest::SHA1:
            return f.sha1();
        case Digest::SHA256:
            return f.sha256();
        case Digest::SHA512:
            return f.sha512();
    }
    return nullptr;
}

}  // namespace

EvpDigest::EvpDigest(const cryptolib::Functions& functions, Digest digest) : f_(functions) {
    if (f_.ctxNew && f_.ctxFree) {
        ctx_ = f_.ctxNew();
    } else if (f_.ctxInit) {
        // Zeroed memory, since ctxInit receives a context that nothing else has set up.
        void* memory = std::calloc(1, kLegacyContextSize);
        if (!memory)
            throw std::bad_alloc();
        ctx_ = static_cast<cryptolib::EvpMdCtx*>(memory);
        ownsMemory_ = true;
        f_.ctxInit(ctx_);
    }
    // Also catches a ctxNew that returned null and a set of functions with no way to make a
    // context.
    if (!ctx_ || f_.digestInit(ctx_, algorithm(f_, digest), nullptr) != 1) {
        // The destructor does not run for an object whose constructor throws, so the context must
        // be released here.
        release();
        throw DigestRefused("EVP_DigestInit_ex error");
    }
}

EvpDigest::~EvpDigest() {
    release();
}

void EvpDigest::release() {
    if (!ctx_)
        return;
    if (ownsMemory_) {
        if (f_.ctxCleanup)
            f_.ctxCleanup(ctx_);
        std::free(ctx_);
    } else {
        f_.ctxFree(ctx_);
    }
    // Makes a second release() a no-op.
    ctx_ = nullptr;
}

void EvpDigest::update(const void* data, std::size_t size) {
    if (f_.digestUpdate(ctx_, data, size) != 1)
        throw DigestError("EVP_DigestUpdate error");
}

std::string EvpDigest::finishHex() {
    unsigned char digest[64];  // EVP_MAX_MD_SIZE
    unsigned int length = 0;
    if (f_.digestFinal(ctx_, digest, &length) != 1 || length > sizeof digest)
        throw DigestError("EVP_DigestFinal_ex error");
    return hexText(digest, length);
}
