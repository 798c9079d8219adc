#include <windows.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/temporaryname.h"
#include "platform/utf8path.h"
#include "platform/win/winstrings.h"

namespace platform {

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
std::wstring followLink(const std::wstring& target, DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return target;
    }
    HANDLE file =
        CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return target;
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
        return target;
    }
    resolved.resize(length);
    return resolved;
}

// The folder part of a path as the file calls take it, separator included.
std::wstring folderPartOf(const std::wstring& file) {
    const std::size_t nameStart = file.find_last_of(L"\\/:");
    return nameStart == std::wstring::npos ? std::wstring() : file.substr(0, nameStart + 1);
}

std::filesystem::path folderOf(const std::wstring& file) {
    const std::wstring folder = folderPartOf(file);
    return folder.empty() ? std::filesystem::path(L".") : std::filesystem::path(folder);
}

// A short name of its own in the target's folder: one made from the
// target's name would pass the limit of 255 units on a name when the
// target's name comes near it.
HANDLE createTemporaryBeside(const std::wstring& file, std::wstring& temporary) {
    const std::wstring folder = folderPartOf(file);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary =
            folder + platform::win::widen(platform::temporaryFileName(random() % 1000000000u));
        HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return handle;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// The file's DACL as a self-relative security descriptor; empty when it
// can't be read.
std::vector<unsigned char> accessRulesOf(const std::wstring& file) {
    DWORD size = 0;
    GetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<unsigned char> descriptor(size);
    if (size == 0 || !GetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(),
                                       size, &size)) {
        descriptor.clear();
    }
    return descriptor;
}

// Whether ReplaceFileW could take the file away: not while another program
// holds it without delete sharing. It is not tried then, as a failed
// attempt may leave a file of its own in the folder (Wine's does); the
// rename fails the same way and leads to the write in place.
bool mayBeReplaced(const std::wstring& file) {
    const HANDLE probe =
        CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(probe);
    return true;
}

// The errors of a folder that refuses a new name, or of a name or path that
// is too long for it: the target is then written in place. A full disk and
// the like must not turn into a half-written file.
bool refusesNewName(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_INVALID_NAME:
        case ERROR_BUFFER_OVERFLOW:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:  // Wine's answer to a name its file system can't hold
            return true;
        default:
            return false;
    }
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

// The fall-back where the target can't be replaced: no temporary file can be
// made beside it, or another program holds it open without letting it be
// deleted. The new content goes over the old, then the file is cut to its
// length. Others who hold the file for reading or writing keep it.
void writeInPlace(const std::wstring& file, const std::filesystem::path& target,
                  std::string_view bytes) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    const std::wstring given = platform::win::longPath(target);
    const std::wstring file = followLink(given, GetFileAttributesW(given.c_str()));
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
        const DWORD error = GetLastError();
        if (!refusesNewName(error)) {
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
    // An existing file is replaced with ReplaceFileW, which keeps its
    // security, attributes, creation time and streams; a rename gives it the
    // access rules of a new file in the folder. Where ReplaceFileW can't be
    // used (the file is held without delete sharing, the file system lacks
    // it) or doesn't keep them (Wine's), the old file's access rules are set
    // again on the new one once it is in place.
    const std::vector<unsigned char> accessRules =
        attributes == INVALID_FILE_ATTRIBUTES ? std::vector<unsigned char>() : accessRulesOf(file);
    const auto keepAccessRules = [&] {
        if (!accessRules.empty()) {
            SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION,
                             const_cast<unsigned char*>(accessRules.data()));
        }
    };
    if (attributes != INVALID_FILE_ATTRIBUTES && mayBeReplaced(file) &&
        ReplaceFileW(file.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
        keepAccessRules();
        removeStaleTemporaryFiles(folderOf(file));
        return;
    }
    if (!MoveFileExW(temporary.c_str(), file.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        // A file held open without delete sharing can't be replaced, though
        // the holder may let it be written: it then gets the plain
        // overwrite that its sharing allows.
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)) {
            writeInPlace(file, target, bytes);
            return;
        }
        fail("Cannot create file", target, error);
    }
    keepAccessRules();
    removeStaleTemporaryFiles(folderOf(file));
}

void removeStaleTemporaryFiles(const std::filesystem::path& folder) {
    std::wstring prefix = platform::win::longPath(folder.empty() ? "." : folder);
    if (prefix.back() != L'\\' && prefix.back() != L'/') {
        prefix += L'\\';
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    constexpr unsigned long long kGrace = 5ull * 10'000'000;  // 5 s in 100 ns ticks
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            !platform::isTemporaryFileName(platform::win::narrow(found.cFileName)) ||
            ticks(found.ftLastWriteTime) + kGrace > ticks(now)) {
            continue;
        }
        // A writer holds its file without sharing until it closes it, so
        // this open fails while it writes; the open's own deletion happens
        // as it closes.
        const HANDLE stale =
            CreateFileW((prefix + found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (stale != INVALID_HANDLE_VALUE) {
            CloseHandle(stale);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace platform
