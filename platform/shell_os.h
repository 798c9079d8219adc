// The operating system's half of shell.h: each platform's source implements
// these; shell.cpp decides whether a test hook takes the call instead.
#pragma once

#include <filesystem>
#include <string>

namespace platform::os {

bool openAddress(const std::string& url);
bool openInTextEditor(const std::filesystem::path& file);
bool restartSelf();

}  // namespace platform::os
