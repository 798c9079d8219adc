#include <windows.h>
// after windows.h
#include <shellapi.h>

#include "platform/folders.h"
#include "platform/shell_os.h"
#include "platform/win/winstrings.h"

namespace {

// ShellExecuteW reports success with a value above 32.
bool succeeded(HINSTANCE result) {
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace

namespace platform::os {

bool openAddress(const std::string& url) {
    return succeeded(
        ShellExecuteW(nullptr, L"open", win::widen(url).c_str(), nullptr, nullptr, SW_HIDE));
}

// Notepad takes the rest of its command line as one file name, so a path
// with blanks works unquoted.
bool openInTextEditor(const std::filesystem::path& file) {
    return succeeded(
        ShellExecuteW(nullptr, L"open", L"notepad.exe", file.c_str(), nullptr, SW_SHOWNORMAL));
}

bool restartSelf() {
    const std::filesystem::path self = executablePath();
    return !self.empty() && succeeded(ShellExecuteW(nullptr, nullptr, self.c_str(), nullptr,
                                                    nullptr, SW_SHOWNORMAL));
}

}  // namespace platform::os
