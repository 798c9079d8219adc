// A run-time loaded shared library (dlopen / LoadLibraryExW), move-only.
// Where a bare name is looked for is restrictLibrarySearch's rule
// (platform/librarysearch.h).
#pragma once

#include <filesystem>

namespace platform {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary() { close(); }
    SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) {
        other.handle_ = nullptr;
    }
    SharedLibrary& operator=(SharedLibrary&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // `inFolder`: `file` is the absolute path of a file in a given folder;
    // otherwise it is a bare name for the system's library search, which on
    // Windows looks only in the program's own folder and System32 (never
    // the current folder or PATH). The system shows no error box for a
    // missing file. False when it can't be opened.
    bool open(const std::filesystem::path& file, bool inFolder);
    // Drops our reference; the library stays mapped while others hold it.
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    // The address of an exported name, or null.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

}  // namespace platform
