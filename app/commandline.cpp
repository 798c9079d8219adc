/*
 * Turns the process's arguments back into one file name. They are joined into a single text,
 * fileNamesToTry lists its possible readings for the system, and the first that is a regular file
 * wins.
 */
#include "app/commandline.h"

#include <type_traits>

#include "app/commandline_os.h"
#include "platform/fileinfo.h"

CommandLineArgument joinCommandLineArguments(const CommandLineArguments& arguments) {
    CommandLineArgument joined;
    for (const CommandLineArgument& argument : arguments) {
        // Compares addresses, not texts, so a repeated argument still gets its blank: "a", "a"
        // gives "a a".
        if (&argument != &arguments.front()) {
            joined += ' ';
        }
        joined += argument;
    }
    return joined;
}

CommandLineArgument trimCommandLineText(const CommandLineArgument& text) {
    // Blanks and control characters: every unit up to U+0020; bytes of
    // UTF-8 sequences are above it once read unsigned.
    const auto blank = [](CommandLineArgument::value_type unit) {
        return static_cast<std::make_unsigned_t<CommandLineArgument::value_type>>(unit) <= 0x20;
    };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    // For a text of blanks only, begin has reached end, and the result is empty.
    return text.substr(begin, end - begin);
}

std::optional<std::filesystem::path> commandLineFile(const CommandLineArguments& arguments) {
    for (const CommandLineArgument& text : fileNamesToTry(joinCommandLineArguments(arguments))) {
        if (!text.empty() && platform::isRegularFile(text)) {
            return std::filesystem::path(text);
        }
    }
    return std::nullopt;
}
