// The command line's file: taken from the process's own arguments, which
// Qt has not filtered (QApplication takes "-style", "-session" and others
// out of argv and out of QCoreApplication::arguments()).
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// One argument as the system gave it: bytes on POSIX, UTF-16 on Windows.
using CommandLineArgument = std::filesystem::path::string_type;
using CommandLineArguments = std::vector<CommandLineArgument>;

// The arguments after the program's own path. Call it before QApplication
// sees argv. On Windows the UTF-16 command line is split by the system, as
// argv holds only the ANSI code page's rendering of it.
CommandLineArguments processArguments(int argc, char** argv);

// The arguments joined with one blank between each two. Quotes are already
// gone, so an unquoted path with single blanks comes back whole.
CommandLineArgument joinCommandLineArguments(const CommandLineArguments& arguments);

// `text` without its leading and trailing blanks and control characters.
CommandLineArgument trimCommandLineText(const CommandLineArgument& text);

// The existing file the arguments name: on POSIX the joined text as it is
// when that names one (a name may end in a blank or a line feed), else the
// trimmed text; on Windows the trimmed text first, both without the trailing
// dots and blanks that Win32 ignores. Nothing when neither names one. A link
// is followed; a folder does not count.
std::optional<std::filesystem::path> commandLineFile(const CommandLineArguments& arguments);
