#include "platform/namedmutex.h"

namespace platform {

// POSIX has no named mutex that lives exactly as long as a process (a named
// semaphore outlives it, a lock file can go stale), and nothing in the program
// opens or tests the Windows one, so there is nothing to do here.
void CreateNamedMutex(const std::string&) {}

}  // namespace platform
