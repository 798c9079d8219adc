// A stand-in for libcrypto used by the loader tests. It forwards the digest
// interface to the system's libcrypto but leaves out EVP_sha512 (and, built
// with SHIM_WITHOUT_MD5, the required EVP_md5). Built with SHIM_LEGACY it
// shows the 1.0 series' interface instead: caller-owned contexts
// (EVP_MD_CTX_init / _cleanup), explicit initialisation and a locking
// callback. It counts calls of the global set-up and clean-up functions so
// tests can see which ones the loader used. Tests reach its controls
// through dlsym on their own handle of this file.
#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#define SHIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void* realLibrary() {
    // A bare name: this file is loaded by path and has no soname, so the
    // dynamic linker finds the system's library, not this shim again.
    static void* handle = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        std::abort();
    return handle;
}

template <typename Fn>
Fn real(const char* name) {
    void* address = dlsym(realLibrary(), name);
    if (!address)
        std::abort();
    return reinterpret_cast<Fn>(address);
}

// Which call fails next: 0 none, 1 init, 2 update, 3 final.
std::atomic<int> failingCall{0};

const char* const kCounted[] = {"EVP_DigestUpdate",
                                "OPENSSL_cleanup",
                                "OPENSSL_add_all_algorithms_noconf",
                                "ERR_load_crypto_strings",
                                "RAND_poll",
                                "CRYPTO_set_locking_callback(set)",
                                "CRYPTO_set_locking_callback(null)",
                                "EVP_cleanup",
                                "ERR_free_strings",
                                "CRYPTO_cleanup_all_ex_data",
                                "locking callback"};
std::atomic<int> counts[sizeof kCounted / sizeof kCounted[0]];

void count(const char* name) {
    for (std::size_t i = 0; i < sizeof kCounted / sizeof kCounted[0]; ++i)
        if (std::strcmp(kCounted[i], name) == 0)
            ++counts[i];
}

using LockingCallback = void (*)(int mode, int n, const char* file, int line);
std::atomic<LockingCallback> lockingCallback{nullptr};

void* context(void* ctx) {
#ifdef SHIM_LEGACY
    return *static_cast<void**>(ctx);  // the real context, kept in the caller's memory
#else
    return ctx;
#endif
}

}  // namespace

SHIM_EXPORT void pendrel_shim_fail(int call) {
    failingCall = call;
}

SHIM_EXPORT int pendrel_shim_calls(const char* name) {
    for (std::size_t i = 0; i < sizeof kCounted / sizeof kCounted[0]; ++i)
        if (std::strcmp(kCounted[i], name) == 0)
            return counts[i];
    return -1;
}

SHIM_EXPORT int EVP_DigestInit_ex(void* ctx, const void* md, void* engine) {
    if (failingCall == 1)
        return 0;
    return real<int (*)(void*, const void*, void*)>("EVP_DigestInit_ex")(context(ctx), md, engine);
}

SHIM_EXPORT int EVP_DigestUpdate(void* ctx, const void* data, std::size_t size) {
    count("EVP_DigestUpdate");
    if (const LockingCallback lock = lockingCallback) {
        // As a 1.0 library would around shared state.
        lock(1, 0, __FILE__, __LINE__);
        lock(2, 0, __FILE__, __LINE__);
        count("locking callback");
    }
    if (failingCall == 2)
        return 0;
    return real<int (*)(void*, const void*, std::size_t)>("EVP_DigestUpdate")(context(ctx), data,
                                                                              size);
}

SHIM_EXPORT int EVP_DigestFinal_ex(void* ctx, unsigned char* out, unsigned int* size) {
    if (failingCall == 3)
        return 0;
    return real<int (*)(void*, unsigned char*, unsigned int*)>("EVP_DigestFinal_ex")(context(ctx),
                                                                                     out, size);
}

#ifndef SHIM_WITHOUT_MD5
SHIM_EXPORT const void* EVP_md5() {
    return real<const void* (*)()>("EVP_md5")();
}
#endif
SHIM_EXPORT const void* EVP_sha1() {
    return real<const void* (*)()>("EVP_sha1")();
}
SHIM_EXPORT const void* EVP_sha256() {
    return real<const void* (*)()>("EVP_sha256")();
}

// Present so that a call would be seen; the loader must never make it.
SHIM_EXPORT void OPENSSL_cleanup() {
    count("OPENSSL_cleanup");
}

#ifndef SHIM_LEGACY

SHIM_EXPORT void* EVP_MD_CTX_new() {
    return real<void* (*)()>("EVP_MD_CTX_new")();
}
SHIM_EXPORT void EVP_MD_CTX_free(void* ctx) {
    real<void (*)(void*)>("EVP_MD_CTX_free")(ctx);
}
// 1.0-only functions that a 1.1/3 library may still export: never called.
SHIM_EXPORT void EVP_cleanup() {
    count("EVP_cleanup");
}
SHIM_EXPORT void CRYPTO_set_locking_callback(LockingCallback) {
    count("CRYPTO_set_locking_callback(set)");
}

#else

SHIM_EXPORT void EVP_MD_CTX_init(void* ctx) {
    *static_cast<void**>(ctx) = real<void* (*)()>("EVP_MD_CTX_new")();
}
SHIM_EXPORT int EVP_MD_CTX_cleanup(void* ctx) {
    real<void (*)(void*)>("EVP_MD_CTX_free")(*static_cast<void**>(ctx));
    *static_cast<void**>(ctx) = nullptr;
    return 1;
}
SHIM_EXPORT void OPENSSL_add_all_algorithms_noconf() {
    count("OPENSSL_add_all_algorithms_noconf");
}
SHIM_EXPORT void ERR_load_crypto_strings() {
    count("ERR_load_crypto_strings");
}
SHIM_EXPORT int RAND_poll() {
    count("RAND_poll");
    return 1;
}
SHIM_EXPORT int CRYPTO_num_locks() {
    return 4;
}
SHIM_EXPORT void CRYPTO_set_locking_callback(LockingCallback callback) {
    count(callback ? "CRYPTO_set_locking_callback(set)" : "CRYPTO_set_locking_callback(null)");
    lockingCallback = callback;
}
SHIM_EXPORT void EVP_cleanup() {
    count("EVP_cleanup");
}
SHIM_EXPORT void ERR_free_strings() {
    count("ERR_free_strings");
}
SHIM_EXPORT void CRYPTO_cleanup_all_ex_data() {
    count("CRYPTO_cleanup_all_ex_data");
}

#endif
