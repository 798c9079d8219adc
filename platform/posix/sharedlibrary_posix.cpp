#include <dlfcn.h>

#include "platform/sharedlibrary.h"

namespace platform {

bool SharedLibrary::open(const std::filesystem::path& file, bool /*inFolder*/) {
    close();
    // A name with a slash is opened as that file; a bare name goes through
    // the dynamic linker's search.
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
}

void SharedLibrary::close() {
    if (handle_)
        ::dlclose(handle_);
    handle_ = nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    if (!handle_)
        return nullptr;
    return ::dlsym(handle_, name);
}

}  // namespace platform
