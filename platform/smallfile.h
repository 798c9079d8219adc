// Reading a small file the program keeps for itself (settings, update state)
// without trusting what lies at its path: only a regular file is read, the
// open never waits (a FIFO without a writer, a device), and no more than a
// cap is read, so a link to /dev/zero or a huge file can't hold up start-up
// or fill memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The whole file, or nothing when it is missing, unreadable, not a regular
// file, or longer than `maxBytes`.
std::optional<std::string> readSmallRegularFile(const std::filesystem::path& path,
                                                std::size_t maxBytes);

}  // namespace platform
