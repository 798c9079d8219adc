#include <windows.h>

#include "platform/namedmutex.h"
#include "platform/win/winstrings.h"

namespace platform {

void CreateNamedMutex(const std::string& name) {
    // The handle is kept on purpose until the process ends; an existing
    // mutex of that name is no error.
    static HANDLE held = nullptr;
    HANDLE created = CreateMutexW(nullptr, FALSE, platform::win::widen(name).c_str());
    if (created && !held) {
        held = created;
    }
}

}  // namespace platform
