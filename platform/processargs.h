// The process's own arguments as the system gave them, which no library
// has filtered: bytes on POSIX, UTF-16 on Windows.
#pragma once

#include <filesystem>
#include <vector>

namespace platform {

using ProcessArgument = std::filesystem::path::string_type;

// The arguments after the program's own path. On POSIX they are argv's; on
// Windows the UTF-16 command line split by the system, as argv holds only
// the ANSI code page's rendering of it (argc and argv are not read there).
std::vector<ProcessArgument> processArguments(int argc, char** argv);

}  // namespace platform
