#include "platform/processend.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

void EndProcessNow(int exitCode) {
    std::fflush(nullptr);
    ::_exit(exitCode);
}

}  // namespace platform
