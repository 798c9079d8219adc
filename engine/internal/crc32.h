// CRC-32 of ISO 3309 / ITU-T V.42 (reflected polynomial 0xEDB88320, register
// preset to all ones, result complemented): the CRC of zip, gzip and PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace crc32 {

// The ways of computing the same value. Table runs everywhere; the
// carry-less-multiply paths only where the CPU has the instructions.
enum class Path { Table, Clmul, Vpclmul };

std::string_view pathName(Path path);
bool pathAvailable(Path path);
// Every path this CPU can run, the table path first.
std::vector<Path> availablePaths();
// The fastest available path, chosen once per process.
Path bestPath();

// Continues a CRC: `crc` is the value returned for the bytes before (0 for
// none), the result is the CRC of everything so far.
std::uint32_t update(std::uint32_t crc, const void* data, std::size_t size);
std::uint32_t update(Path path, std::uint32_t crc, const void* data, std::size_t size);

// Building blocks of the paths, on the raw (not complemented) register.
std::uint32_t tableUpdateRaw(std::uint32_t reg, const unsigned char* data, std::size_t size);
#if defined(__x86_64__) || defined(_M_X64)
std::uint32_t clmulUpdateRaw(std::uint32_t reg, const unsigned char* data, std::size_t size);
std::uint32_t vpclmulUpdateRaw(std::uint32_t reg, const unsigned char* data, std::size_t size);
#endif

}  // namespace crc32
