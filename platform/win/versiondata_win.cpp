/*
 * Reads the version resource of an executable file. Both public functions load the whole resource
 * into a buffer through readVersionInfo, then have VerQueryValueW look up parts of it: the named
 * texts of one language, or the numbers of the fixed header. The pointers it hands back lie inside
 * that buffer, which must therefore outlive their use. A failed load or a missing mandatory part
 * throws std::system_error with a Win32 code, while a missing text is passed over.
 */
#include <windows.h>

#include <winver.h>
#include <cstdio>
#include <cwchar>
#include <system_error>
#include <vector>

#include "platform/versiondata.h"
#include "platform/win/winstrings.h"

namespace platform {

namespace {

[[noreturn]] void failWithLastError(const char* call) {
    // Read before anything else, since a later system call could replace the code.
    DWORD code = GetLastError();
    if (code == ERROR_SUCCESS) {
        code = ERROR_RESOURCE_TYPE_NOT_FOUND;  // VerQueryValueW may fail without setting one
    }
    // what(): the call, then the system's reason, in UTF-8.
    throw std::system_error(static_cast<int>(code), platform::win::systemCategory(), call);
}

std::vector<BYTE> readVersionInfo(const std::filesystem::path& file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    // Zero is how this call reports failure, which includes a file without a version resource.
    if (size == 0) {
        failWithLastError("GetFileVersionInfoSizeW");
    }
    std::vector<BYTE> buffer(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, buffer.data())) {
        failWithLastError("GetFileVersionInfoW");
    }
    return buffer;
}

}  // namespace

TEXEVersionData ReadEXEVersionData(const std::filesystem::path& file) {
    std::vector<BYTE> buffer = readVersionInfo(file);

    struct Translation {
        WORD language;
        WORD codePage;
    };
    void* translations = nullptr;
    UINT length = 0;
    // The length is in bytes here, so one language and code page pair needs 4.
    if (!VerQueryValueW(buffer.data(), L"\\VarFileInfo\\Translation", &translations, &length) ||
        length < sizeof(Translation)) {
        failWithLastError("VerQueryValueW");
    }
    // The block may list several pairs; the texts are taken for the first one alone.
    const auto* first = static_cast<const Translation*>(translations);
    wchar_t key[16];
    // The pair names the string table in hex: 0x0409 and 0x04B0 give "040904b0", 8 digits and a
    // zero, well within the 16 elements.
    std::swprintf(key, 16, L"%.4x%.4x", first->language, first->codePage);

    TEXEVersionData data;
    const struct {
        const wchar_t* name;
        std::string TEXEVersionData::*field;
    } fields[] = {
        {L"CompanyName", &TEXEVersionData::CompanyName},
        {L"FileDescription", &TEXEVersionData::FileDescription},
        {L"FileVersion", &TEXEVersionData::FileVersion},
        {L"InternalName", &TEXEVersionData::InternalName},
        {L"LegalCopyright", &TEXEVersionData::LegalCopyright},
        {L"LegalTrademarks", &TEXEVersionData::LegalTrademarks},
        {L"OriginalFileName", &TEXEVersionData::OriginalFileName},
        {L"ProductName", &TEXEVersionData::ProductName},
        {L"ProductVersion", &TEXEVersionData::ProductVersion},
        {L"Comments", &TEXEVersionData::Comments},
        {L"PrivateBuild", &TEXEVersionData::PrivateBuild},
        {L"SpecialBuild", &TEXEVersionData::SpecialBuild},
    };
    // Each name is looked up on its own, so one that is absent leaves its field as it was and the
    // rest are still read.
    for (const auto& field : fields) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\") + key + L"\\" + field.name;
        void* value = nullptr;
        UINT characters = 0;
        if (VerQueryValueW(buffer.data(), query.c_str(), &value, &characters) && value) {
            const auto* text = static_cast<const wchar_t*>(value);
            // For texts the length is in characters and may count the terminating zero; wcsnlen
            // stops at that zero and reads no further than the length.
            data.*field.field =
                platform::win::narrow(std::wstring_view(text, wcsnlen(text, characters)));
        }
    }
    return data;
}

FixedFileVersion ReadFixedFileVersion(const std::filesystem::path& file) {
    std::vector<BYTE> buffer = readVersionInfo(file);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(buffer.data(), L"\\", &value, &length) ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        failWithLastError("VerQueryValueW");
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Each DWORD packs two parts, the high word first: 0x00020003 and 0x0001000A give 2, 3, 1, 10.
    return {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
            HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
}

}  // namespace platform
