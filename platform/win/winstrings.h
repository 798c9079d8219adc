// UTF-8 <-> UTF-16 at the Win32 boundary, the system's text for an error
// code, and paths in the form that has no MAX_PATH limit.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::win {

std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

// FormatMessageW's text for `code` as UTF-8, without the trailing period and
// line break ("Access is denied"). Every Windows error that becomes text goes
// through here: the "A" calls and std::system_category() give the ANSI code
// page's rendering, which loses every letter outside it.
std::string errorText(DWORD code);
// errorText(GetLastError()).
std::string lastErrorText();
// Win32 error codes whose message() is errorText, for std::system_error.
const std::error_category& systemCategory();

// `path` as the wide file calls take it at any length. A path that stays
// short once made absolute is given back as it is. A longer one is made
// absolute and normalised as Win32 would ("/" to "\", "." and "..", the
// trailing dots and blanks of a name), then gets the "\\?\" prefix
// ("\\?\UNC\" for a share), which lifts the MAX_PATH limit whether or not
// the system enables long paths, and turns Win32's normalisation off, hence
// it is done here first. A path already in the "\\?\" or "\\.\" form is
// left alone.
std::wstring longPath(const std::filesystem::path& path);

// The attributes and size of what `path` names, a symbolic link followed,
// at any length (std::filesystem's queries go through the C runtime, which
// refuses the "\\?\" form). False when nothing is there.
bool fileAttributes(const std::filesystem::path& path, WIN32_FILE_ATTRIBUTE_DATA& data);

}  // namespace platform::win
