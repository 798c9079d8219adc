#include <windows.h>

#include <vector>

#include "platform/systeminfo.h"
#include "platform/win/winstrings.h"

namespace platform {

namespace {

// Empty on failure; otherwise the text up to the closing zero that GetLocaleInfoW writes.
std::string localeInfo(LCID locale, LCTYPE type) {
    wchar_t buffer[16] = {};
    if (GetLocaleInfoW(locale, type, buffer, 16) <= 0) {
        return {};
    }
    return platform::win::narrow(buffer);
}

bool windowsIs64Bit() {
#ifdef _WIN64
    return true;
#else
    // A 32-bit program runs under WOW64 only on 64-bit Windows, so the flag tells the system's
    // width, not the program's.
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

}  // namespace

MachineId readMachineId() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0,
                      KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return {};
    }
    std::string result;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, L"MachineGuid", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        if (RegQueryValueExW(key, L"MachineGuid", nullptr, &type,
                             reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS) {
            std::wstring_view text(buffer.data(), size / sizeof(wchar_t));
            result = platform::win::narrow(text.substr(0, text.find(L'\0')));
        }
    }
    RegCloseKey(key);
    // The maker's server knows machines by this value.
    return {result, false};
}

std::string LocaleName2() {
    const LCID locale = GetUserDefaultLCID();
    if (!IsValidLocale(locale, LCID_SUPPORTED)) {
        return "xx";
    }
    const std::string language = localeInfo(locale, LOCALE_SISO639LANGNAME);
    const std::string country = localeInfo(locale, LOCALE_SISO3166CTRYNAME);
    if (language.empty() || country.empty()) {
        return "xx";
    }
    return language + "-" + country;
}

std::string OperatingSystemDescription() {
    // RtlGetVersion tells the truth where GetVersionEx is shimmed for
    // programs without a compatibility manifest.
    RTL_OSVERSIONINFOEXW info{};
    // Must be set before the call: the size of the extended structure makes RtlGetVersion fill in
    // the service pack and product type as well.
    info.dwOSVersionInfoSize = sizeof info;
    using RtlGetVersionFunction = LONG(WINAPI*)(RTL_OSVERSIONINFOEXW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(
                                     GetProcAddress(ntdll, "RtlGetVersion")))
                               : nullptr;
    // The function returns zero on success.
    if (!rtlGetVersion || rtlGetVersion(&info) != 0) {
        info = {};
    }
    std::string name =
        platform::windowsReleaseName(info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber,
                                     info.wProductType == VER_NT_WORKSTATION);
    if (info.wServicePackMajor > 0) {
        name += " Service Pack " + std::to_string(info.wServicePackMajor);
    }
    return platform::describeOperatingSystem(
        name, std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion),
        std::to_string(info.dwBuildNumber), windowsIs64Bit());
}

}  // namespace platform
