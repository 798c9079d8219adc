// UTF-8 <-> UTF-16 at the Win32 boundary, and the system's text for an
// error code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::win {

std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

// FormatMessageW's text for `code`, without the trailing period and line
// break ("Access is denied").
std::string errorText(DWORD code);

}  // namespace platform::win
