#include "platform/processargs.h"

namespace platform {

std::vector<ProcessArgument> processArguments(int argc, char** argv) {
    std::vector<ProcessArgument> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

}  // namespace platform
