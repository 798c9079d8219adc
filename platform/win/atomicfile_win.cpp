#include <windows.h>

#include <random>
#include <stdexcept>

#include "platform/inifile.h"
#include "platform/utf8path.h"
#include "platform/win/winstrings.h"

namespace {

// The path as Windows spells it (backslashes, also where the caller built
// it with slashes, as Qt does) and the system's own reason.
[[noreturn]] void fail(const char* what, const std::filesystem::path& target, DWORD error) {
    throw std::runtime_error(
        std::string(what) + " \"" +
        platform::utf8FromPath(std::filesystem::path(target).make_preferred()) + "\". " +
        platform::win::errorText(error));
}

// The file a symbolic link leads to; the path itself for anything else, and
// for a link whose target can't be opened (the link is then replaced).
std::wstring followLink(const std::filesystem::path& target, DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return target.native();
    }
    HANDLE file =
        CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return target.native();
    }
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD length =
        GetFinalPathNameByHandleW(file, resolved.data(), static_cast<DWORD>(resolved.size()), 0);
    if (length >= resolved.size()) {
        resolved.resize(length + 1);
        length = GetFinalPathNameByHandleW(file, resolved.data(),
                                           static_cast<DWORD>(resolved.size()), 0);
    }
    CloseHandle(file);
    if (length == 0 || length >= resolved.size()) {
        return target.native();
    }
    resolved.resize(length);
    return resolved;
}

HANDLE createTemporaryBeside(const std::wstring& file, std::wstring& temporary) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = file + L"." + std::to_wstring(random() % 1000000000u) + L".tmp";
        HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return handle;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE file, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr)) {
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The fall-back when no temporary file can be made beside the target: the
// new content goes over the old, then the file is cut to its length.
void writeInPlace(const std::wstring& file, const std::filesystem::path& target,
                  std::string_view bytes) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail("Cannot create file", target, GetLastError());
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        fail("Cannot create file", target, ERROR_INVALID_FUNCTION);
    }
    if (!writeAll(handle, bytes) || !SetEndOfFile(handle) || !FlushFileBuffers(handle)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        fail("Cannot write file", target, error);
    }
    CloseHandle(handle);
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::wstring file = followLink(target, GetFileAttributesW(target.c_str()));
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Refused before anything is written, as the rename would be.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            fail("Cannot create file", target, ERROR_ACCESS_DENIED);
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            fail("Cannot create file", target, ERROR_ACCESS_DENIED);
        }
    }

    std::wstring temporary;
    HANDLE handle = createTemporaryBeside(file, temporary);
    if (handle == INVALID_HANDLE_VALUE) {
        // Only where the folder refuses new names; a full disk must not
        // turn into a half-written file.
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_FILENAME_EXCED_RANGE) {
            fail("Cannot create file", target, error);
        }
        writeInPlace(file, target, bytes);
        return;
    }
    if (!writeAll(handle, bytes) || !FlushFileBuffers(handle)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        DeleteFileW(temporary.c_str());
        fail("Cannot write file", target, error);
    }
    CloseHandle(handle);
    // The new file keeps the old one's attributes (hidden, archive, ...).
    const DWORD kept =
        attributes == INVALID_FILE_ATTRIBUTES
            ? 0
            : attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept != 0) {
        SetFileAttributesW(temporary.c_str(), kept);
    }
    if (!MoveFileExW(temporary.c_str(), file.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        fail("Cannot create file", target, error);
    }
}
