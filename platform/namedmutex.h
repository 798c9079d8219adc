#pragma once

#include <string>

namespace platform {

// Creates a named mutex, not owned, kept open for the life of the process.
// The result is not tested and an existing mutex is no error: several
// instances may run at once. Does nothing where the OS has no such object.
void CreateNamedMutex(const std::string& name);

}  // namespace platform
