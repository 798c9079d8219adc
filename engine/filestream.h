// A read-only file stream over the OS file API. Windows: an existing file,
// read access, sharing read and write. POSIX: open(2) with O_CLOEXEC.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "engine/stream.h"

// Opening or reading failed; what() gives the reason.
class FileStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What tells one version of an open file from another: the file itself
// (volume and file number) and its size and last write time. Equal values
// before and after reading mean the bytes read belong to one version.
struct FileIdentity {
    std::uint64_t volume = 0;  // st_dev; Windows: the volume serial number
    std::uint64_t file = 0;    // st_ino; Windows: the file index
    std::int64_t size = 0;
    std::int64_t modified = 0;  // ns since the epoch; Windows: FILETIME ticks
    bool operator==(const FileIdentity&) const = default;
};

class FileStream final : public Stream {
public:
    // Opens `path`. Throws FileStreamError when it is missing, unreadable or
    // not a regular file (folders, FIFOs, sockets and devices are refused, so
    // a job can never hang on them).
    explicit FileStream(const std::filesystem::path& path);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::int64_t size() override;
    std::int64_t position() override;
    void seek(std::int64_t position) override;
    // Throws FileStreamError with the system's reason on a read error.
    std::size_t read(void* buffer, std::size_t count) override;

    // The open file's identity as it is now. Throws FileStreamError when the
    // system can't tell.
    FileIdentity identity() const;

    // Whether `path` names the open file now: false when another file has
    // been renamed over it, or it names nothing (the file was removed).
    bool isNamedBy(const std::filesystem::path& path) const;

    // Makes every later read() return 0, from any thread, so that a digest
    // running over the stream ends at once (used when the program exits).
    void abortReads() { aborted_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> aborted_{false};
    std::int64_t position_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};
