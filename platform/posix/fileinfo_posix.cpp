#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileinfo.h"

namespace platform {

bool isRegularFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool removeFile(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0;
}

}  // namespace platform
