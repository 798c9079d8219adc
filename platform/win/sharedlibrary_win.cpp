#include <windows.h>

#include "platform/sharedlibrary.h"

namespace platform {

bool SharedLibrary::open(const std::filesystem::path& file, bool inFolder) {
    close();
    DWORD oldMode = 0;
    ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    // Never the current folder or PATH, where anyone may have put a file of
    // that name: a bare name is looked for in the program's own folder and
    // System32 only; a file in a folder gets its own dependencies from that
    // folder (libssl's libcrypto), the program's folder and System32.
    const DWORD search = inFolder
                             ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                             : LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    HMODULE h = ::LoadLibraryExW(file.c_str(), nullptr, search);
    ::SetThreadErrorMode(oldMode, nullptr);
    handle_ = reinterpret_cast<void*>(h);
    return handle_ != nullptr;
}

void SharedLibrary::close() {
    if (handle_)
        ::FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    if (!handle_)
        return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace platform
