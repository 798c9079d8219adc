#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/atomicfile.h"
#include "platform/temporaryname.h"

namespace platform {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& target,
                       const std::string& reason) {
    throw std::runtime_error(std::string(what) + " \"" + target.string() + "\". " + reason);
}

[[noreturn]] void fail(const char* what, const std::filesystem::path& target, int error) {
    fail(what, target, std::generic_category().message(error));
}

// A link in a sticky, world-writable folder (/tmp) is followed only when it
// belongs to the user or to the folder's owner: the kernel's rule for such
// links (fs.protected_symlinks), kept whatever the system's setting, since
// the walk below reads links itself and the kernel never gets to apply it.
// Another user's link there could lead the write anywhere the user may
// write.
int mayFollow(const std::filesystem::path& link, const struct stat& linkStat) {
    const std::filesystem::path folder = link.has_parent_path() ? link.parent_path() : ".";
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        return errno;
    }
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    if (shared && linkStat.st_uid != ::geteuid() && linkStat.st_uid != st.st_uid) {
        return EACCES;
    }
    return 0;
}

// The file a path ends in, through any chain of symbolic links in its last
// part; a link to a file that doesn't exist yet names the file to create.
// Returns 0, or the error that stops the walk (ELOOP for a cycle, EACCES for
// a link that mayFollow refuses).
int followLinks(std::filesystem::path& path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return 0;  // not a link, or missing: stat() below tells which
        }
        if (const int error = mayFollow(path, st)) {
            return error;
        }
        std::string to(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), to.data(), to.size());
        if (length < 0) {
            return errno;
        }
        to.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next(to);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return ELOOP;
}

// Read-only as the user set it. The write bits are checked as well as the
// system's answer, because the system lets root write anything; a file with
// no write bit at all was protected on purpose, whoever runs the program.
int readOnlyError(const std::filesystem::path& file, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return EACCES;
    }
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        return errno;
    }
    return 0;
}

// Opens a new file beside `target` with a name no one else uses: a short
// one of its own, as one made from the target's name would pass NAME_MAX
// when the target's name comes near it. The file is locked while it is
// written, which tells removeStaleTemporaryFiles in another process that
// it is no one's leftover.
int createTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.parent_path();
        temporary /= platform::temporaryFileName(random() % 1000000000u);
        // 0666 less the umask, as a file the user saves normally gets.
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return fd;
        }
        // Where the file system has no locks, no clean-up can lock the file
        // either, and none removes it.
        if (::flock(fd, LOCK_EX) != 0) {
            return fd;
        }
        // Between the open and the lock another process's clean-up may have
        // taken the new file for a leftover and removed it: then the name is
        // no longer this file's, and another one is made.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(temporary.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// 0, or the error of the first write that failed.
int writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

// The fall-back when no temporary file can be made beside the target: the
// new content goes over the old, then the file is cut to its length, so a
// failed write at least leaves the old size's worth of data.
void writeInPlace(const std::filesystem::path& file, const std::filesystem::path& target,
                  std::string_view bytes) {
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        fail("Cannot create file", target, errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail("Cannot create file", target, "Not a regular file");
    }
    int error = writeAll(fd, bytes);
    if (error == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        fail("Cannot write file", target, error);
    }
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path file = target;
    if (const int error = followLinks(file)) {
        fail("Cannot create file", target, error);
    }
    struct stat old {};
    const bool exists = ::stat(file.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        fail("Cannot create file", target, errno);
    }
    if (exists) {
        if (S_ISDIR(old.st_mode)) {
            fail("Cannot create file", target, EISDIR);
        }
        // A device or a pipe is never replaced by a regular file.
        if (!S_ISREG(old.st_mode)) {
            fail("Cannot create file", target, "Not a regular file");
        }
        if (const int error = readOnlyError(file, old)) {
            fail("Cannot create file", target, error);
        }
    }

    std::filesystem::path temporary;
    const int fd = createTemporaryBeside(file, temporary);
    if (fd < 0) {
        // Only where the folder refuses new names; a full disk must not
        // turn into a half-written file.
        const int error = errno;
        if (error != EACCES && error != EPERM && error != ENAMETOOLONG) {
            fail("Cannot create file", target, error);
        }
        writeInPlace(file, target, bytes);
        return;
    }
    auto abandon = [&](const char* what, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fail(what, target, error);
    };

    if (exists) {
        // The new file takes the old one's owner where the system allows it
        // (root saving a user's file), then its permissions: chown clears the
        // set-id bits, so chmod comes second.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
        }
        ::fchmod(fd, old.st_mode & 07777);
    }
    if (const int error = writeAll(fd, bytes)) {
        abandon("Cannot write file", error);
    }
    if (::fsync(fd) != 0) {
        abandon("Cannot write file", errno);
    }
    // Renamed while still open and locked, so that no clean-up sees an
    // unlocked temporary file that is about to become the target.
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        abandon("Cannot create file", errno);
    }
    // The data reached the disk with fsync; what close could still report
    // no longer concerns the file in place.
    ::close(fd);
    // The rename itself reaches the disk with the folder.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    removeStaleTemporaryFiles(folder);
}

void removeStaleTemporaryFiles(const std::filesystem::path& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!platform::isTemporaryFileName(entry->d_name)) {
            continue;
        }
        // Read or write access, whichever the file's mode allows, is enough
        // for the lock; a link is never opened.
        constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
        int fd = ::openat(dirFd, entry->d_name, O_RDONLY | flags);
        if (fd < 0 && errno == EACCES) {
            fd = ::openat(dirFd, entry->d_name, O_WRONLY | flags);
        }
        if (fd < 0) {
            continue;
        }
        // Only the user's own regular file that no writer holds locked; and
        // only while the name still leads to the file that was locked.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace platform
