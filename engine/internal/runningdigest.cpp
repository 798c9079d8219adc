/*
 * Puts the built-in checksums and the crypto library's digests behind one interface that takes
 * bytes and gives hex text. startDigest picks the class once, by the digest and by what the
 * library offers. From then on update and finishHex work on that object's own state, and the
 * choice is not looked at again.
 */
#include "engine/internal/runningdigest.h"

#include <utility>

#include "engine/hextext.h"
#include "engine/idhash.h"
#include "engine/internal/crc32.h"
#include "engine/internal/evpdigest.h"
#include "engine/internal/md5.h"
#include "engine/internal/sha1.h"

namespace {

class Crc32Digest final : public RunningDigest {
public:
    void update(const unsigned char* data, std::size_t size) override {
        crc_ = crc32::update(path_, crc_, data, size);
    }
    std::string finishHex() override { return hexText32(crc_); }

private:
    // Chosen once per object, so each update continues crc_ on the same path.
    crc32::Path path_ = crc32::bestPath();
    std::uint32_t crc_ = 0;
};

template <typename BuiltIn>
class BuiltInDigest final : public RunningDigest {
public:
    void update(const unsigned char* data, std::size_t size) override {
        digest_.update(data, size);
    }
    // finish() runs the padding through the digest's state, so call this once, after the last
    // update.
    std::string finishHex() override {
        const auto bytes = digest_.finish();
        return hexText(bytes.data(), bytes.size());
    }

private:
    BuiltIn digest_;
};

class LibraryDigest final : public RunningDigest {
public:
    LibraryDigest(const cryptolib::Functions& f, Digest which) : digest_(f, which) {}
    void update(const unsigned char* data, std::size_t size) override {
        digest_.update(data, size);
    }
    std::string finishHex() override { return digest_.finishHex(); }

private:
    EvpDigest digest_;
};

// The library's code when it offers the digest and agrees to start it, else
// the built-in code. A refusal comes before any byte, so nothing is lost.
template <typename BuiltIn>
std::unique_ptr<RunningDigest> preferringLibrary(const cryptolib::Functions& f, Digest which) {
    if (f.offers(which)) {
        // Only DigestRefused leads to the built-in code; another exception, such as a failed
        // allocation, goes on to the caller.
        try {
            return std::make_unique<LibraryDigest>(f, which);
        } catch (const DigestRefused&) {
        }
    }
    return std::make_unique<BuiltInDigest<BuiltIn>>();
}

// There is no built-in code to fall back on, so a DigestRefused from the constructor reaches the
// caller.
std::unique_ptr<RunningDigest> libraryOnly(const cryptolib::Functions& f, Digest which,
                                           const char* unavailable) {
    if (!f.offers(which))
        throw DigestUnavailable(unavailable);
    return std::make_unique<LibraryDigest>(f, which);
}

}  // namespace

std::unique_ptr<RunningDigest> startDigest(Digest which, const cryptolib::Functions& f) {
    switch (which) {
        case Digest::CRC32:
            return std::make_unique<Crc32Digest>();
        case Digest::MD5:
            return preferringLibrary<Md5>(f, which);
        case Digest::SHA1:
            return preferringLibrary<Sha1>(f, which);
        case Digest::SHA256:
            return libraryOnly(f, which, "HashSHA256 isn't available!");
        case Digest::SHA512:
            return libraryOnly(f, which, "HashSHA512 isn't available!");
    }
    // Reached only when `which` is none of the values above; the caller then gets null.
    return nullptr;
}
