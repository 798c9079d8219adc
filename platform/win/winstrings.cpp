/*
 * Converts between UTF-8 and UTF-16, turns system error codes into text and prepares paths for the
 * wide Windows calls. errorText is the common source of messages for lastErrorText and the error
 * category. longPath gets paths past the MAX_PATH limit by prefixing them, and fileAttributes
 * builds on it and looks through links to their targets.
 */
#include "platform/win/winstrings.h"

namespace platform::win {

std::wstring widen(std::string_view text) {
    // The conversion call rejects a length of zero, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // This first call only measures. As the size is passed in, the length counts no closing zero,
    // and zeros inside the text are converted like other characters.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string errorText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // The system allocates the buffer; on failure it stays null, which LocalFree accepts.
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    // Strips the line break, blanks and periods at the end, so "Access is denied." with its line
    // break becomes "Access is denied" and callers can add their own punctuation.
    while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) {
        text.pop_back();
    }
    if (text.empty()) {
        return "System error " + std::to_string(code);
    }
    return narrow(text);
}

std::string lastErrorText() {
    return errorText(GetLastError());
}

namespace {

class SystemCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "win32"; }
    std::string message(int code) const override { return errorText(static_cast<DWORD>(code)); }
};

bool startsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

const std::error_category& systemCategory() {
    // Error categories are compared by address, so the program must share this one instance.
    static const SystemCategory category;
    return category;
}

std::wstring longPath(const std::filesystem::path& path) {
    const std::wstring& given = path.native();
    if (given.empty() || startsWith(given, L"\\\\?\\") || startsWith(given, L"\\\\.\\")) {
        return given;
    }
    std::wstring full(given.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return given;  // the call that gets it fails as it would have
        }
        // On success the length leaves out the closing zero; for a buffer that is too small it is
        // the size needed, zero included, hence the retry with that size.
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    // MAX_PATH less room for an 8.3 name: the limit of CreateDirectoryW.
    if (startsWith(full, L"\\\\.\\") || startsWith(full, L"\\\\?\\")) {
        return given;
    }
    // MAX_PATH is 260, so the threshold is 248 units. A short path keeps the caller's spelling,
    // relative or not; a long spelling that resolves to a short path is returned resolved.
    if (full.size() < MAX_PATH - 12) {
        return given.size() < MAX_PATH - 12 ? given : full;
    }
    // \\server\share\x becomes \\?\UNC\server\share\x, and C:\x becomes \\?\C:\x. The prefix turns
    // off the handling of dots, slashes and relative paths, so it may only go on a full path.
    if (startsWith(full, L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

bool fileAttributes(const std::filesystem::path& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    const std::wstring file = longPath(path);
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return true;
    }
    // What was read so far describes the link itself. Opening without FILE_FLAG_OPEN_REPARSE_POINT
    // leads to the target, and FILE_FLAG_BACKUP_SEMANTICS lets that be a folder.
    HANDLE handle = CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;  // a link to nothing
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (known) {
        // Only attributes and size come from the target; the times in data remain those of the
        // link.
        data.dwFileAttributes = info.dwFileAttributes;
        data.nFileSizeHigh = info.nFileSizeHigh;
        data.nFileSizeLow = info.nFileSizeLow;
    }
    return known;
}

}  // namespace platform::win
