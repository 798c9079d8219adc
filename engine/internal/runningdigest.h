// One digest fed block by block, on the code its kind uses at its start: the
// shared building block of a digest over a stream and of the one-read pass.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/digest.h"
#include "engine/internal/cryptolib.h"

class RunningDigest {
public:
    virtual ~RunningDigest() = default;
    // Throws DigestError ("EVP_DigestUpdate error") on a library failure.
    virtual void update(const unsigned char* data, std::size_t size) = 0;
    // The digest text. Throws DigestError ("EVP_DigestFinal_ex error").
    virtual std::string finishHex() = 0;
};

// Starts a digest of `which` over the library entry points `f`: CRC-32 built
// in; MD5 and SHA-1 through the library when it offers them and agrees to
// start them, else built in; SHA-256 and SHA-512 through the library only.
// Throws DigestUnavailable ("HashSHA256 isn't available!") when the library
// lacks SHA-256 or SHA-512, and DigestRefused when it refuses to start one.
std::unique_ptr<RunningDigest> startDigest(Digest which, const cryptolib::Functions& f);
