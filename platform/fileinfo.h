// Questions about a file, and its removal, at any path length: on Windows
// std::filesystem goes through the C runtime, which stops at MAX_PATH and
// refuses the "\\?\" form.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform {

// True when `path` names a regular file, a symbolic link followed.
bool isRegularFile(const std::filesystem::path& path);

// True when `path` names a folder, a symbolic link followed.
bool isFolder(const std::filesystem::path& path);

// The size in bytes of what `path` names, a symbolic link followed, as the
// system reports it (a folder: its entry's size on POSIX, 0 on Windows).
// Nothing when there is no such entry or it can't be read.
std::optional<std::uint64_t> fileSize(const std::filesystem::path& path);

// Deletes the file `path` names (a link itself, not its target). False when
// nothing was deleted (missing, a folder, no right).
bool removeFile(const std::filesystem::path& path);

}  // namespace platform
