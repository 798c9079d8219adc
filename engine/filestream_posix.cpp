/*
 * Reads a regular file through a POSIX descriptor that the constructor opens and the destructor
 * closes. The read offset lives in position_, not in the kernel: seek only sets it, and read
 * passes it to pread and advances it by the bytes received. Size, identity and the name check
 * query the open descriptor afresh on each call, so they reflect changes made while the file is
 * being read.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/filestream.h"

namespace {

std::string openError(const std::filesystem::path& path, const std::string& reason) {
    return "Cannot open \"" + path.string() + "\": " + reason;
}

std::string readError(int error) {
    return "Cannot read the file: " + std::generic_category().message(error);
}

const char* notRegularReason(mode_t mode) {
    if (S_ISDIR(mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(mode))
        return "it is a named pipe, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    return "it is not a regular file";
}

}  // namespace

FileStream::FileStream(const std::filesystem::path& path) {
    // O_NONBLOCK so that opening a FIFO without a writer returns at once; it
    // is refused below, and for regular files the flag has no effect.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st {};
    if (fd_ < 0) {
        // Some kinds (a socket) fail to open at all; name the kind then.
        const int error = errno;
        // This stat may overwrite errno, so the open's error was saved first; it is reported when
        // stat fails too or finds a regular file.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw FileStreamError(openError(path, notRegularReason(st.st_mode)));
        throw FileStreamError(openError(path, std::generic_category().message(error)));
    }
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A failed fstat leaves the zeroed mode, so mode 0 selects the errno text. The reason is
        // built before close, which could change errno.
        const std::string reason = S_ISREG(st.st_mode) || st.st_mode == 0
                                       ? std::generic_category().message(errno)
                                       : notRegularReason(st.st_mode);
        ::close(fd_);
        fd_ = -1;
        throw FileStreamError(openError(path, reason));
    }
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

FileStream::~FileStream() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::int64_t FileStream::size() {
    struct stat st {};
    // On failure the current position stands in for the size, so nothing appears left to read.
    if (::fstat(fd_, &st) != 0)
        return position_;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t FileStream::position() {
    return position_;
}

void FileStream::seek(std::int64_t position) {
    position_ = position < 0 ? 0 : position;
}

std::size_t FileStream::read(void* buffer, std::size_t count) {
    for (;;) {
        // Checked again after each interrupted pread, so an abort also ends the retries.
        if (aborted_.load(std::memory_order_relaxed))
            return 0;
        const ssize_t n = ::pread(fd_, buffer, count, static_cast<off_t>(position_));
        if (n > 0) {
            // Advances by n, not count: pread may deliver fewer bytes than asked.
            position_ += n;
            return static_cast<std::size_t>(n);
        }
        if (n == 0)
            return 0;
        if (errno == EINTR)
            continue;
        throw FileStreamError(readError(errno));
    }
}

FileIdentity FileStream::identity() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw FileStreamError(readError(errno));
    FileIdentity id;
    id.volume = static_cast<std::uint64_t>(st.st_dev);
    id.file = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::int64_t>(st.st_size);
    // Seconds and nanoseconds join in one number: 2 s and 5 ns give 2000000005.
    id.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

bool FileStream::isNamedBy(const std::filesystem::path& path) const {
    // stat follows a link, as the open did.
    struct stat named {};
    struct stat held {};
    // Inode numbers are unique only within one device, so both must match.
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd_, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}
