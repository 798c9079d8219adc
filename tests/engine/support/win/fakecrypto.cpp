// A stand-in libcrypto DLL for the loader tests on Windows. It exports the
// EVP digest interface with a made-up digest that shows which algorithm was
// asked for and what data arrived: the digest is as long as the real one,
// starts with the algorithm's tag byte repeated, and ends with the data's
// length and byte sum (32 bits each, big-endian).
//
// Variants: FAKE_WITHOUT_SHA512 leaves out the optional EVP_sha512,
// FAKE_WITHOUT_MD5 the required EVP_md5; FAKE_LEGACY has the 1.0 series'
// caller-owned contexts (EVP_MD_CTX_init / _cleanup) instead of
// EVP_MD_CTX_new / _free. Tests read its call counts through
// fake_crypto_calls.
#include <cstddef>
#include <cstdint>
#include <cstring>

#define FAKE_EXPORT extern "C" __declspec(dllexport)

namespace {

struct Md {
    unsigned char tag;
    unsigned int size;
};

const Md kMd5{0x05, 16};
const Md kSha1{0x01, 20};
const Md kSha256{0x32, 32};
const Md kSha512{0x64, 64};

// Fits in the 1.0 caller's context memory, so both forms share it.
struct Context {
    const Md* md;
    std::uint32_t length;
    std::uint32_t sum;
};

#ifndef FAKE_LEGACY
Context contexts[8];
bool inUse[8];
#endif

struct Counts {
    int ctxNew, ctxFree, ctxInit, ctxCleanup, initCrypto, cleanup;
} counts;

void putBigEndian(unsigned char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

}  // namespace

FAKE_EXPORT int fake_crypto_calls(const char* name) {
    const struct {
        const char* name;
        int value;
    } table[] = {
        {"EVP_MD_CTX_new", counts.ctxNew},          {"EVP_MD_CTX_free", counts.ctxFree},
        {"EVP_MD_CTX_init", counts.ctxInit},        {"EVP_MD_CTX_cleanup", counts.ctxCleanup},
        {"OPENSSL_init_crypto", counts.initCrypto}, {"OPENSSL_cleanup", counts.cleanup}};
    for (const auto& row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.value;
    return -1;
}

FAKE_EXPORT int EVP_DigestInit_ex(void* ctx, const void* md, void*) {
    if (!ctx || !md)
        return 0;
    Context* c = static_cast<Context*>(ctx);
    c->md = static_cast<const Md*>(md);
    c->length = 0;
    c->sum = 0;
    return 1;
}

FAKE_EXPORT int EVP_DigestUpdate(void* ctx, const void* data, std::size_t size) {
    Context* c = static_cast<Context*>(ctx);
    if (!c->md)
        return 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        c->sum += bytes[i];
    c->length += static_cast<std::uint32_t>(size);
    return 1;
}

FAKE_EXPORT int EVP_DigestFinal_ex(void* ctx, unsigned char* out, unsigned int* size) {
    const Context* c = static_cast<const Context*>(ctx);
    if (!c->md)
        return 0;
    const unsigned int n = c->md->size;
    std::memset(out, c->md->tag, n);
    putBigEndian(out + n - 8, c->length);
    putBigEndian(out + n - 4, c->sum);
    if (size)
        *size = n;
    return 1;
}

#ifndef FAKE_WITHOUT_MD5
FAKE_EXPORT const void* EVP_md5() {
    return &kMd5;
}
#endif
FAKE_EXPORT const void* EVP_sha1() {
    return &kSha1;
}
FAKE_EXPORT const void* EVP_sha256() {
    return &kSha256;
}
#ifndef FAKE_WITHOUT_SHA512
FAKE_EXPORT const void* EVP_sha512() {
    return &kSha512;
}
#endif

// Present so that a call would be seen; the loader must never make it.
FAKE_EXPORT void OPENSSL_cleanup() {
    ++counts.cleanup;
}

#ifndef FAKE_LEGACY

FAKE_EXPORT int OPENSSL_init_crypto(std::uint64_t, const void*) {
    ++counts.initCrypto;
    return 1;
}

FAKE_EXPORT void* EVP_MD_CTX_new() {
    ++counts.ctxNew;
    for (std::size_t i = 0; i < sizeof contexts / sizeof contexts[0]; ++i)
        if (!inUse[i]) {
            inUse[i] = true;
            contexts[i] = Context{};
            return &contexts[i];
        }
    return nullptr;
}

FAKE_EXPORT void EVP_MD_CTX_free(void* ctx) {
    ++counts.ctxFree;
    for (std::size_t i = 0; i < sizeof contexts / sizeof contexts[0]; ++i)
        if (ctx == &contexts[i])
            inUse[i] = false;
}

#else

FAKE_EXPORT void EVP_MD_CTX_init(void* ctx) {
    ++counts.ctxInit;
    *static_cast<Context*>(ctx) = Context{};
}

FAKE_EXPORT int EVP_MD_CTX_cleanup(void* ctx) {
    ++counts.ctxCleanup;
    *static_cast<Context*>(ctx) = Context{};
    return 1;
}

#endif
