#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/processargs.h"

namespace platform {

std::vector<ProcessArgument> processArguments(int, char**) {
    std::vector<ProcessArgument> arguments;
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words) {
        for (int i = 1; i < count; ++i) {
            arguments.emplace_back(words[i]);
        }
        ::LocalFree(words);
    }
    return arguments;
}

}  // namespace platform
