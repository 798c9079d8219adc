#include <windows.h>

#include <random>
#include <stdexcept>

#include "../inifile.h"
#include "../utf8path.h"
#include "winstrings.h"

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& target, DWORD error) {
    throw std::runtime_error(std::string(what) + " \"" + platform::utf8FromPath(target) + "\". " +
                             platform::win::errorText(error));
}

HANDLE createTemporaryBeside(const std::filesystem::path& target, std::wstring& temporary) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.native() + L"." + std::to_wstring(random() % 1000000000u) + L".tmp";
        HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    std::wstring temporary;
    HANDLE file = createTemporaryBeside(target, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        fail("Cannot create file", target, GetLastError());
    }
    auto abandon = [&](const char* what) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        DeleteFileW(temporary.c_str());
        fail(what, target, error);
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr)) {
            abandon("Cannot write file");
        }
        data += written;
        left -= written;
    }
    if (!FlushFileBuffers(file)) {
        abandon("Cannot write file");
    }
    CloseHandle(file);
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        fail("Cannot create file", target, error);
    }
}
