// A stand-in for libcrypto used by the loader tests: it forwards the digest
// interface to the system's libcrypto but leaves out EVP_sha512 (and, when
// built with SHIM_WITHOUT_MD5, the required EVP_md5). Tests reach its
// controls through dlsym on their own handle of this file.
#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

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
std::atomic<int> updateCalls{0};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void pendrel_shim_fail(int call) {
    failingCall = call;
}
__attribute__((visibility("default"))) int pendrel_shim_update_calls() {
    return updateCalls;
}

__attribute__((visibility("default"))) void* EVP_MD_CTX_new() {
    return real<void* (*)()>("EVP_MD_CTX_new")();
}

__attribute__((visibility("default"))) void EVP_MD_CTX_free(void* ctx) {
    real<void (*)(void*)>("EVP_MD_CTX_free")(ctx);
}

__attribute__((visibility("default"))) int EVP_DigestInit_ex(void* ctx, const void* md,
                                                             void* engine) {
    if (failingCall == 1)
        return 0;
    return real<int (*)(void*, const void*, void*)>("EVP_DigestInit_ex")(ctx, md, engine);
}

__attribute__((visibility("default"))) int EVP_DigestUpdate(void* ctx, const void* data,
                                                            std::size_t size) {
    ++updateCalls;
    if (failingCall == 2)
        return 0;
    return real<int (*)(void*, const void*, std::size_t)>("EVP_DigestUpdate")(ctx, data, size);
}

__attribute__((visibility("default"))) int EVP_DigestFinal_ex(void* ctx, unsigned char* out,
                                                              unsigned int* size) {
    if (failingCall == 3)
        return 0;
    return real<int (*)(void*, unsigned char*, unsigned int*)>("EVP_DigestFinal_ex")(ctx, out,
                                                                                     size);
}

#ifndef SHIM_WITHOUT_MD5
__attribute__((visibility("default"))) const void* EVP_md5() {
    return real<const void* (*)()>("EVP_md5")();
}
#endif

__attribute__((visibility("default"))) const void* EVP_sha1() {
    return real<const void* (*)()>("EVP_sha1")();
}

__attribute__((visibility("default"))) const void* EVP_sha256() {
    return real<const void* (*)()>("EVP_sha256")();
}

}  // extern "C"
