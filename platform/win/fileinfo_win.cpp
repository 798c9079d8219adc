#include <windows.h>

#include "platform/fileinfo.h"
#include "platform/win/winstrings.h"

namespace platform {

bool isRegularFile(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return win::fileAttributes(path, data) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFolder(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return win::fileAttributes(path, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::uint64_t> fileSize(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!win::fileAttributes(path, data)) {
        return std::nullopt;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return 0;
    }
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool removeFile(const std::filesystem::path& path) {
    return DeleteFileW(win::longPath(path).c_str()) != 0;
}

}  // namespace platform
