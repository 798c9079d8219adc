/*
 * Keeps named text values under one registry key of the current user. openUpdateStateStore opens
 * the key, creating it on first use, and hands the handle to a store object that owns it until
 * destruction. Names and values are UTF-8 on the caller's side and become UTF-16 for the registry
 * calls. A value that cannot be read gives false, while a failed open or write throws with the
 * system's text for the error.
 */
#include <windows.h>

#include <stdexcept>
#include <vector>

#include "platform/updatestore.h"
#include "platform/win/winstrings.h"

namespace platform {

namespace {

class RegistryUpdateStateStore : public UpdateStateStore {
public:
    explicit RegistryUpdateStateStore(HKEY key) : key_(key) {}
    ~RegistryUpdateStateStore() override { RegCloseKey(key_); }
    // A copy would hold the same handle and close it a second time.
    RegistryUpdateStateStore(const RegistryUpdateStateStore&) = delete;
    RegistryUpdateStateStore& operator=(const RegistryUpdateStateStore&) = delete;

    bool readString(const std::string& name, std::string& value) override {
        const std::wstring wideName = platform::win::widen(name);
        DWORD type = 0;
        DWORD size = 0;
        // With no data buffer the call reports only the type and the size in bytes. A
        // REG_EXPAND_SZ value is accepted too, and its %variables% stay unexpanded.
        if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &type, nullptr, &size) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return false;
        }
        // One element more than the data needs: 10 bytes give 6 elements, and the call below is
        // told of 5 of them.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS) {
            return false;
        }
        // The stored data need not end in a zero.
        std::wstring_view text(buffer.data(), size / sizeof(wchar_t));
        // Without a zero, find gives npos and substr keeps the whole text.
        text = text.substr(0, text.find(L'\0'));
        value = platform::win::narrow(text);
        return true;
    }

    void writeString(const std::string& name, const std::string& value) override {
        const std::wstring wideValue = platform::win::widen(value);
        // The size is in bytes and counts the terminating zero: "abc" is stored as 8 bytes.
        const LSTATUS status =
            RegSetValueExW(key_, platform::win::widen(name).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(wideValue.c_str()),
                           static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t)));
        if (status != ERROR_SUCCESS) {
            throw std::runtime_error("Failed to set data for '" + name + "'. " +
                                     platform::win::errorText(static_cast<DWORD>(status)));
        }
    }

private:
    HKEY key_;
};

}  // namespace

std::unique_ptr<UpdateStateStore> openUpdateStateStore(const std::string& subkey) {
    const std::wstring path =
        L"SOFTWARE\\Microsoft\\TL\\ServiceModules\\" + platform::win::widen(subkey) + L"\\Settings";
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                           KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        throw std::runtime_error("Failed to create key " + platform::win::narrow(path) + ". " +
                                 platform::win::errorText(static_cast<DWORD>(status)));
    }
    return std::make_unique<RegistryUpdateStateStore>(key);
}

}  // namespace platform
