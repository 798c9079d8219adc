#include "app/commandline_os.h"

std::vector<CommandLineArgument> fileNamesToTry(const CommandLineArgument& joined) {
    // POSIX names are exact bytes: one may end in a blank or a line feed.
    return {joined, trimCommandLineText(joined)};
}
