#include <windows.h>

#include "platform/fileinfo.h"
#include "platform/win/winstrings.h"

namespace platform {

bool isRegularFile(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return win::fileAttributes(path, data) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool removeFile(const std::filesystem::path& path) {
    return DeleteFileW(win::longPath(path).c_str()) != 0;
}

}  // namespace platform
