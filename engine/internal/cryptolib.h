// The crypto library's resolved entry points, shared by the loader and the
// digests that run through the library. Not part of the public interface.
#pragma once

#include <cstddef>

#include "engine/digest.h"

namespace cryptolib {

struct EvpMd;
struct EvpMdCtx;

struct Functions {
    // OpenSSL 1.1 and 3 make and free the context themselves.
    EvpMdCtx* (*ctxNew)() = nullptr;
    void (*ctxFree)(EvpMdCtx*) = nullptr;
    // OpenSSL 1.0: the caller owns the context's memory.
    void (*ctxInit)(EvpMdCtx*) = nullptr;
    int (*ctxCleanup)(EvpMdCtx*) = nullptr;

    int (*digestInit)(EvpMdCtx*, const EvpMd*, void* engine) = nullptr;
    int (*digestUpdate)(EvpMdCtx*, const void*, std::size_t) = nullptr;
    int (*digestFinal)(EvpMdCtx*, unsigned char*, unsigned int*) = nullptr;
    const EvpMd* (*md5)() = nullptr;
    const EvpMd* (*sha1)() = nullptr;
    const EvpMd* (*sha256)() = nullptr;
    const EvpMd* (*sha512)() = nullptr;

    // True when the digest interface and the digest's own entry point are all
    // resolved: the rule for IsAvailable and for the MD5 / SHA-1 path choice.
    // Never for CRC-32, which the library has no entry point for.
    bool offers(Digest digest) const;
};

// A copy of the entry points as they are now (all empty while the library is
// not loaded). A digest takes one copy at its start and uses only that.
Functions resolved();

}  // namespace cryptolib
