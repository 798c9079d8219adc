/*
 * Gives the engine tests their inputs, their reference results and a known state of the crypto
 * library. Every hash is made by a fresh object from makeIdHash; the form that takes bytes wraps
 * them in a memory stream and then follows the same path as a stream. Both library helpers unload
 * first and then replace the search setting that later loads use, so a test picks its state before
 * it hashes.
 */
#include "tests/engine/support/testsupport.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/memorystream.h"
#include "engine/opensslloader.h"

namespace enginetest {

std::vector<Digest> allDigests() {
    std::vector<Digest> digests;
    for (const DigestFacts& facts : kDigests)
        digests.push_back(facts.digest);
    return digests;
}

std::string digestName(Digest digest) {
    return std::string(factsOf(digest).settingsKey);
}

std::string hashAs(Digest digest, Stream& stream) {
    return makeIdHash(digest)->HashStreamAsHex(stream);
}

std::string hashAs(Digest digest, std::string_view bytes) {
    MemoryStream stream(bytes);
    return hashAs(digest, stream);
}

std::string randomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Each byte enters at the low end of the register and is shifted out over eight steps. Empty input
// gives 0, and "123456789" gives 0xCBF43926.
std::uint32_t referenceCrc32(std::string_view bytes) {
    std::uint32_t reg = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        reg ^= b;
        for (int i = 0; i < 8; ++i)
            reg = (reg >> 1) ^ ((reg & 1u) ? 0xEDB88320u : 0u);
    }
    return ~reg;
}

bool useSystemLibrary() {
    UnLoadOpenSSLLibrary();
    setCryptoSearch(CryptoSearch{{}, true});
    return LoadOpenSSLLibrary();
}

void useNoLibrary() {
    UnLoadOpenSSLLibrary();
    setCryptoSearch(CryptoSearch{{}, false});
}

TempDir::TempDir() {
    static std::mt19937_64 generator(std::random_device{}());
    path_ = std::filesystem::temp_directory_path() /
            ("pendrel-engine-test-" + std::to_string(generator()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code form doesn't throw, which a destructor must not do; what can't be removed
    // stays behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, std::string_view bytes) const {
    const auto file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

}  // namespace enginetest
