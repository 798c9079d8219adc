// Version data of an executable: the strings of its version resource and its
// fixed file version.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// The twelve strings of a version resource, in the resource's order. A field
// stays empty when the resource lacks that string.
struct TEXEVersionData {
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string LegalTrademarks;
    std::string OriginalFileName;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;
    std::string PrivateBuild;
    std::string SpecialBuild;
};

struct FixedFileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;
};

// Windows: reads the version resource of `file` (first translation, key
// "%.4x%.4x"); throws std::system_error with the OS error of the call that
// failed. Elsewhere there are no version resources: returns the values built
// into the program from CMake, the same strings the Windows resource carries.
TEXEVersionData ReadEXEVersionData(const std::filesystem::path& file);

// The fixed file version of `file` (Windows: VS_FIXEDFILEINFO; elsewhere the
// built-in version). Throws std::system_error on failure.
FixedFileVersion ReadFixedFileVersion(const std::filesystem::path& file);

}  // namespace platform
