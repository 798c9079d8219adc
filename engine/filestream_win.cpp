/*
 * Reads a disk file through one Win32 handle held from construction to destruction. The position
 * lives in position_, not in the handle: seek() only stores it, and read() passes it with each
 * request and advances it by the bytes received. identity() and isNamedBy() let a caller detect
 * that the file changed or that its path now leads elsewhere.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "engine/filestream.h"
#include "platform/win32.h"

namespace {

// The path as Windows spells it, also where the caller built it with
// slashes (as Qt does).
std::string openError(const std::filesystem::path& path, const std::string& reason) {
    const std::u8string name = std::filesystem::path(path).make_preferred().u8string();
    return "Cannot open \"" + std::string(name.begin(), name.end()) + "\": " + reason;
}

std::string readError() {
    return "Cannot read the file: " + platform::win::lastErrorText();
}

}  // namespace

FileStream::FileStream(const std::filesystem::path& path) {
    const std::wstring file = platform::win::longPath(path);
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    // Tested before the open so that a folder gets its own message. If the attributes can't be
    // read, the open below goes ahead and supplies the reason.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw FileStreamError(openError(path, "it is a folder, not a file"));
    HANDLE h =
        ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw FileStreamError(openError(path, platform::win::lastErrorText()));
    // CreateFileW also opens devices and pipes. The handle is closed here because the destructor
    // does not run when the constructor throws.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        throw FileStreamError(openError(path, "it is a device or a pipe, not a file"));
    }
    handle_ = h;
}

FileStream::~FileStream() {
    if (handle_)
        ::CloseHandle(static_cast<HANDLE>(handle_));
}

std::int64_t FileStream::size() {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(static_cast<HANDLE>(handle_), &size))
        return position_;
    return size.QuadPart;
}

std::int64_t FileStream::position() {
    return position_;
}

void FileStream::seek(std::int64_t position) {
    position_ = position < 0 ? 0 : position;
}

std::size_t FileStream::read(void* buffer, std::size_t count) {
    // An aborted stream looks like one at its end, so the caller needs its own flag to tell the
    // two apart.
    if (aborted_.load(std::memory_order_relaxed))
        return 0;
    OVERLAPPED at{};
    // The 64-bit position travels as two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(position_);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(position_) >> 32);
    // One call asks for at most 1 GiB, since a DWORD can't hold every size_t: 0x100000000 would be
    // cut to 0 and the empty read taken for the end. Callers must accept fewer bytes than they
    // asked for.
    const DWORD ask = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!::ReadFile(static_cast<HANDLE>(handle_), buffer, ask, &got, &at)) {
        // A read at or past the end fails with this code on a synchronous handle.
        if (::GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        throw FileStreamError(readError());
    }
    position_ += got;
    return got;
}

FileIdentity FileStream::identity() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(static_cast<HANDLE>(handle_), &info))
        throw FileStreamError(readError());
    FileIdentity id;
    id.volume = info.dwVolumeSerialNumber;
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1 and low 2
    // give 0x100000002.
    id.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                        info.nFileSizeLow);
    id.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    return id;
}

bool FileStream::isNamedBy(const std::filesystem::path& path) const {
    // No access asked and all sharing given: no share mode refuses the
    // look-up, and it refuses no one.
    HANDLE named = ::CreateFileW(platform::win::longPath(path).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION namedInfo{};
    BY_HANDLE_FILE_INFORMATION heldInfo{};
    const bool known = ::GetFileInformationByHandle(named, &namedInfo) &&
                       ::GetFileInformationByHandle(static_cast<HANDLE>(handle_), &heldInfo);
    ::CloseHandle(named);
    // `known` must come first: structures left zeroed by failed queries would compare equal. Size
    // and time are not compared, so a file rewritten in place still matches; identity() shows that
    // change.
    return known && namedInfo.dwVolumeSerialNumber == heldInfo.dwVolumeSerialNumber &&
           namedInfo.nFileIndexHigh == heldInfo.nFileIndexHigh &&
           namedInfo.nFileIndexLow == heldInfo.nFileIndexLow;
}
