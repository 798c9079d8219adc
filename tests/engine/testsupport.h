// Helpers shared by the engine tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/idhash.h"

namespace enginetest {

enum class Kind { Crc32, Md5, Sha1, Sha256, Sha512 };
std::string kindName(Kind kind);
// A fresh digest object of `kind` over `stream`.
std::string hashAs(Kind kind, Stream& stream);
std::string hashAs(Kind kind, std::string_view bytes);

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
