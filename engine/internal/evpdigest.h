// One digest through the crypto library's EVP interface.
#pragma once

#include <cstddef>
#include <string>

#include "engine/internal/cryptolib.h"

class EvpDigest {
public:
    // Prepares and starts a context. Throws DigestRefused
    // ("EVP_DigestInit_ex error") when the library refuses.
    EvpDigest(const cryptolib::Functions& functions, Digest digest);
    ~EvpDigest();
    EvpDigest(const EvpDigest&) = delete;
    EvpDigest& operator=(const EvpDigest&) = delete;

    // Throws DigestError ("EVP_DigestUpdate error").
    void update(const void* data, std::size_t size);
    // The digest as text. Throws DigestError ("EVP_DigestFinal_ex error").
    std::string finishHex();

private:
    void release();

    cryptolib::Functions f_;
    cryptolib::EvpMdCtx* ctx_ = nullptr;
    bool ownsMemory_ = false;  // 1.0: our buffer, cleaned and freed by us
};
