#include "app/commandline.h"

#include <type_traits>

#include "app/filename.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

CommandLineArguments processArguments(int argc, char** argv) {
    CommandLineArguments arguments;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words) {
        for (int i = 1; i < count; ++i) {
            arguments.emplace_back(words[i]);
        }
        ::LocalFree(words);
    }
#else
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
#endif
    return arguments;
}

CommandLineArgument joinCommandLineArguments(const CommandLineArguments& arguments) {
    CommandLineArgument joined;
    for (const CommandLineArgument& argument : arguments) {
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
    return text.substr(begin, end - begin);
}

#ifdef _WIN32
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
#endif

std::optional<std::filesystem::path> commandLineFile(const CommandLineArguments& arguments) {
    const CommandLineArgument joined = joinCommandLineArguments(arguments);
#ifdef _WIN32
    // The trimmed text first: the untrimmed one would "exist" as its file and
    // be shown with the blanks that Win32 ignored. The untrimmed one still
    // finds a name that begins with a blank.
    const CommandLineArgument tries[] = {withoutTrailingDotsAndBlanks(trimCommandLineText(joined)),
                                         withoutTrailingDotsAndBlanks(joined)};
#else
    // POSIX names are exact bytes: one may end in a blank or a line feed.
    const CommandLineArgument tries[] = {joined, trimCommandLineText(joined)};
#endif
    for (const CommandLineArgument& text : tries) {
        if (!text.empty() && isExistingFile(text)) {
            return std::filesystem::path(text);
        }
    }
    return std::nullopt;
}
