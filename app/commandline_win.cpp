#include "app/commandline_os.h"

namespace {

// Win32 drops a name's trailing dots and blanks when it looks the name up
// ("plain.txt. ." opens "plain.txt"), so a name that really ends in one has no
// Win32 name at all: the file's name is the text without them.
CommandLineArgument withoutTrailingDotsAndBlanks(const CommandLineArgument& text) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == L'.' || text[end - 1] == L' ')) {
        --end;
    }
    return text.substr(0, end);
}

}  // namespace

std::vector<CommandLineArgument> fileNamesToTry(const CommandLineArgument& joined) {
    // The trimmed text first: the untrimmed one would "exist" as its file and
    // be shown with the blanks that Win32 ignored. The untrimmed one still
    // finds a name that begins with a blank.
    return {withoutTrailingDotsAndBlanks(trimCommandLineText(joined)),
            withoutTrailingDotsAndBlanks(joined)};
}
