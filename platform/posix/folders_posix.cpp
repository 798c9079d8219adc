#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/folders.h"

namespace platform {

std::filesystem::path executablePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path executableDir() {
    return executablePath().parent_path();
}

std::filesystem::path userConfigFolder() {
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        // Without HOME the password database supplies the folder.
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || !home[0]) {
        return {};
    }
    return std::filesystem::path(home) / ".config";
}

bool isSystemProgramFolder(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::weakly_canonical(dir, error);
    if (error) {
        real = std::filesystem::absolute(dir, error).lexically_normal();
    }
    auto part = real.begin();
    return part != real.end() && *part == "/" && ++part != real.end() && *part == "usr";
}

bool IsDirWritable(const std::filesystem::path& dir) {
    // O_EXCL keeps the probe from opening, and then deleting, a chk.tmp that was already there;
    // such a file makes the answer false.
    const std::filesystem::path probe = dir / "chk.tmp";
    const int fd = open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

}  // namespace platform
