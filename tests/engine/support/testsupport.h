// Helpers shared by the engine tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/digest.h"
#include "engine/idhash.h"

namespace enginetest {

// Every digest, in the table's order.
std::vector<Digest> allDigests();
// The digest's settings key ("SHA256"), which is also a valid test name.
std::string digestName(Digest digest);
// A fresh digest object of `digest` over `stream`.
std::string hashAs(Digest digest, Stream& stream);
std::string hashAs(Digest digest, std::string_view bytes);

// Deterministic pseudo-random bytes.
std::string randomBytes(std::size_t size, std::uint32_t seed);

// Bit-at-a-time CRC-32, the plain definition, to check the fast paths.
std::uint32_t referenceCrc32(std::string_view bytes);

// Crypto library states for a test: the system's library, or none at all.
// useSystemLibrary() says whether the library loaded.
bool useSystemLibrary();
void useNoLibrary();

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

}  // namespace enginetest
