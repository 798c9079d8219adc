// The command line's file, from the process's own arguments
// (platform::processArguments, taken before QApplication sees argv): Qt
// takes "-style", "-session" and others out of argv and out of
// QCoreApplication::arguments().
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/processargs.h"

// One argument as the system gave it: bytes on POSIX, UTF-16 on Windows.
using CommandLineArgument = platform::ProcessArgument;
using CommandLineArguments = std::vector<CommandLineArgument>;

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
