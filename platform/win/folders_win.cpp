#include <windows.h>
// after windows.h
#include <shlobj.h>

#include "platform/folders.h"
#include "platform/win/winstrings.h"

namespace platform {

std::filesystem::path executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A truncated result returns the full buffer size, so only a smaller length proves that
        // the path fitted; otherwise 260 units grow to 520 and so on.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path executableDir() {
    return executablePath().parent_path();
}

std::filesystem::path userConfigFolder() {
    // CSIDL_APPDATA's folder, at any length (SHGetFolderPathW stops at
    // MAX_PATH).
    wchar_t* folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) {
        CoTaskMemFree(folder);
        return {};
    }
    std::filesystem::path path(folder);
    CoTaskMemFree(folder);
    return path;
}

bool isSystemProgramFolder(const std::filesystem::path&) {
    return false;
}

bool IsDirWritable(const std::filesystem::path& dir) {
    const std::wstring probe = platform::win::longPath(dir.native() + L"\\chk.tmp");
    // CREATE_NEW leaves an existing chk.tmp alone, and the answer is then false. Closing the
    // handle removes the probe file again.
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

}  // namespace platform
