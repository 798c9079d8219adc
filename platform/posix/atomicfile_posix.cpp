#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <stdexcept>
#include <system_error>

#include "../inifile.h"

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& target, int error) {
    throw std::runtime_error(std::string(what) + " \"" + target.string() + "\". " +
                             std::generic_category().message(error));
}

// Opens a new file beside `target` with a name no one else uses.
int createTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += "." + std::to_string(random() % 1000000000u) + ".tmp";
        // 0666 less the umask, as a file the user saves normally gets.
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path temporary;
    const int fd = createTemporaryBeside(target, temporary);
    if (fd < 0) {
        fail("Cannot create file", target, errno);
    }
    auto abandon = [&](const char* what, int error) {
        close(fd);
        unlink(temporary.c_str());
        fail(what, target, error);
    };

    // A replaced file keeps its permissions.
    struct stat old {};
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        fchmod(fd, old.st_mode & 07777);
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            abandon("Cannot write file", errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (fsync(fd) != 0) {
        abandon("Cannot write file", errno);
    }
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        fail("Cannot write file", target, error);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        fail("Cannot create file", target, error);
    }
    // The rename itself reaches the disk with the folder.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
}
