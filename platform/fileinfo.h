// Questions about a file, and its removal, at any path length: on Windows
// std::filesystem goes through the C runtime, which stops at MAX_PATH and
// refuses the "\\?\" form.
#pragma once

#include <filesystem>

namespace platform {

// True when `path` names a regular file, a symbolic link followed.
bool isRegularFile(const std::filesystem::path& path);

// Deletes the file `path` names (a link itself, not its target). False when
// nothing was deleted (missing, a folder, no right).
bool removeFile(const std::filesystem::path& path);

}  // namespace platform
