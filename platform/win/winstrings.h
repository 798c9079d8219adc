// UTF-8 <-> UTF-16 at the Win32 boundary, and the layer's own file and
// error helpers beside those of platform/win32.h.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/win32.h"

namespace platform::win {

std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

// Win32 error codes whose message() is errorText, for std::system_error.
const std::error_category& systemCategory();

// The attributes and size of what `path` names, a symbolic link followed,
// at any length (std::filesystem's queries go through the C runtime, which
// refuses the "\\?\" form). False when nothing is there.
bool fileAttributes(const std::filesystem::path& path, WIN32_FILE_ATTRIBUTE_DATA& data);

}  // namespace platform::win
