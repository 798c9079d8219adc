// The five digests and their text form: upper-case hex, two digits per byte;
// CRC-32 as its 32-bit value, eight digits, most significant first.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/digest.h"
#include "engine/stream.h"

// A failure of the crypto library during a digest ("EVP_DigestInit_ex error",
// "EVP_DigestUpdate error", "EVP_DigestFinal_ex error").
class DigestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The library refused to start a digest ("EVP_DigestInit_ex error"), as it
// does for algorithms that its configured policy forbids (a FIPS setting
// refuses MD5, or every digest when no FIPS provider is there). MD5 and SHA-1
// then run on the built-in code; SHA-256 and SHA-512 throw this.
class DigestRefused : public DigestError {
public:
    using DigestError::DigestError;
};

// A digest that only the crypto library computes, while the library is
// missing or lacks its entry point ("HashSHA256 isn't available!").
class DigestUnavailable : public DigestError {
public:
    using DigestError::DigestError;
};

class TIdHash {
public:
    virtual ~TIdHash() = default;
    // Digests `stream` from its current position until a read yields no
    // bytes (its end as it is then, not a size taken beforehand) and returns
    // the text: the hash job's one read (hashInOneRead) with this digest
    // alone. The position is left where reading stopped. Throws DigestError
    // on a crypto-library failure; a read error propagates.
    virtual std::string HashStreamAsHex(Stream& stream) = 0;
};

// CRC-32 (ISO 3309 / ITU-T V.42), built in; the fastest path the CPU allows.
class TIdHashCRC32 final : public TIdHash {
public:
    std::string HashStreamAsHex(Stream& stream) override;
};

// MD5 (RFC 1321): through the crypto library when it is loaded, offers it
// and agrees to start it, else built in. The choice is made at every call.
class TIdHashMessageDigest5 final : public TIdHash {
public:
    std::string HashStreamAsHex(Stream& stream) override;
};

// SHA-1 (FIPS 180-4): as MD5, library first, else built in.
class TIdHashSHA1 final : public TIdHash {
public:
    std::string HashStreamAsHex(Stream& stream) override;
};

// SHA-256 (FIPS 180-4): the crypto library only. HashStreamAsHex throws
// DigestUnavailable("HashSHA256 isn't available!") when IsAvailable() is false,
// and DigestRefused when the library refuses to start it.
class TIdHashSHA256 final : public TIdHash {
public:
    static bool IsAvailable();
    std::string HashStreamAsHex(Stream& stream) override;
};

// SHA-512 (FIPS 180-4): the crypto library only; as SHA-256 when missing.
class TIdHashSHA512 final : public TIdHash {
public:
    static bool IsAvailable();
    std::string HashStreamAsHex(Stream& stream) override;
};

// A fresh digest object of the kind `digest` names.
std::unique_ptr<TIdHash> makeIdHash(Digest digest);

// Upper-case hex MD5 of `bytes`, always by the built-in code, never through
// the crypto library: callers on threads that run beside hash jobs (the
// update check) must not touch the library, which the jobs load and unload
// without counting its users.
std::string md5HexOfBytes(std::string_view bytes);
