/*
 * Flushes the open stdio output streams, then exits without atexit handlers.
 */
#include "platform/processend.h"

#include <unistd.h>

#include <cstdio>

void EndProcessNow(int exitCode) {
    std::fflush(nullptr);
    ::_exit(exitCode);
}
