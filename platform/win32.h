// What Windows sources above the platform layer take from it: the system's
// text for an error, and paths at any length. Only *_win.cpp files include
// this; platform/win/ stays the layer's own.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace platform::win {

// FormatMessageW's text for `code` as UTF-8, without the trailing period and
// line break ("Access is denied"). Every Windows error that becomes text goes
// through here: the "A" calls and std::system_category() give the ANSI code
// page's rendering, which loses every letter outside it.
std::string errorText(DWORD code);
// errorText(GetLastError()).
std::string lastErrorText();

// `path` as the wide file calls take it at any length. A path that stays
// short once made absolute is given back as it is. A longer one is made
// absolute and normalised as Win32 would ("/" to "\", "." and "..", the
// trailing dots and blanks of a name), then gets the "\\?\" prefix
// ("\\?\UNC\" for a share), which lifts the MAX_PATH limit whether or not
// the system enables long paths, and turns Win32's normalisation off, hence
// it is done here first. A path already in the "\\?\" or "\\.\" form is
// left alone.
std::wstring longPath(const std::filesystem::path& path);

}  // namespace platform::win
