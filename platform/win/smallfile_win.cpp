/*
 * Reads a whole disk file into memory, or gives nothing when it can't be opened, isn't a disk
 * file, fails to read or exceeds the caller's cap. The size found at opening only sets the first
 * buffer; reading goes on to the real end of the file, so growth in between is noticed.
 */
#include <windows.h>

#include <algorithm>

#include "platform/smallfile.h"
#include "platform/win/winstrings.h"

namespace platform {

std::optional<std::string> readSmallRegularFile(const std::filesystem::path& path,
                                                std::size_t maxBytes) {
    // A folder can't be opened without FILE_FLAG_BACKUP_SEMANTICS; pipes and
    // devices are told apart by their handle's type below.
    HANDLE file = CreateFileW(platform::win::longPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        CloseHandle(file);
        return std::nullopt;
    }
    // One byte past the cap, so a file that grew meanwhile is caught.
    std::string bytes(static_cast<std::size_t>(size.QuadPart) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        // A full buffer doesn't mean the end yet. With a cap of 100 and a file that had 10 bytes
        // at first, the buffer goes from 11 to 86 and then to 101 bytes; filling all 101 proves
        // that the cap is passed.
        if (have == bytes.size()) {
            if (bytes.size() > maxBytes) {
                CloseHandle(file);
                return std::nullopt;
            }
            bytes.resize(std::min(maxBytes + 1, bytes.size() * 2 + 64));
        }
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + have, static_cast<DWORD>(bytes.size() - have), &read,
                      nullptr)) {
            CloseHandle(file);
            return std::nullopt;
        }
        if (read == 0) {
            break;
        }
        have += read;
    }
    CloseHandle(file);
    if (have > maxBytes) {
        return std::nullopt;
    }
    bytes.resize(have);
    return bytes;
}

}  // namespace platform
