// The file stream on the Windows file API: while it is open, others may read
// and write the file but not delete or rename it; what it refuses to open;
// whether a name still leads to the open file.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/filestream.h"
#include "platform/win32.h"
#include "tests/engine/support/testsupport.h"

using namespace enginetest;
namespace fs = std::filesystem;

namespace {

// Owns one Windows handle and closes it at the end of its scope. Copying is deleted because two
// owners would close the same handle twice.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (ok())
            ::CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Both values mean failure: CreateFileW and CreateNamedPipeW return INVALID_HANDLE_VALUE,
    // while other Windows calls return null.
    bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// Plays the part of another program. Windows checks sharing both ways: the access asked for here
// must be allowed by the handles already open, and the share mode given here must allow the access
// those handles have.
HANDLE openOther(const fs::path& path, DWORD access, DWORD share) {
    return ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

// Makes a single read of at most 64 bytes, enough for the short contents used here. It rewinds
// first but leaves the stream behind the bytes read, so a caller that hashes afterwards must seek
// to 0 again.
std::string readAll(Stream& stream) {
    std::string bytes(64, '\0');
    stream.seek(0);
    bytes.resize(stream.read(bytes.data(), bytes.size()));
    return bytes;
}

std::string openErrorText(const fs::path& path) {
    try {
        FileStream stream(path);
    } catch (const FileStreamError& e) {
        return e.what();
    }
    // A text instead of an exception, so that an unexpected success shows up readably in the
    // failed comparison.
    return "(opened)";
}

}  // namespace

TEST(WinFileStream, othersMayReadAndWriteWhileOpen) {
    TempDir dir;
    // A name outside the ANSI code page: the stream must use the wide API.
    const fs::path path = dir.path() / fs::path(u8"pr\u00fcfung \u2713.txt");
    {
        // The inner block closes this handle before the stream opens. It shares nothing, so the
        // stream would be refused while it lives.
        Handle create(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(create.ok());
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(create.get(), "abc", 3, &written, nullptr));
    }
    FileStream stream(path);
    EXPECT_EQ(readAll(stream), "abc");

    Handle reader(openOther(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
    EXPECT_TRUE(reader.ok()) << ::GetLastError();
    // The reader above is still open, so this open also depends on the reader sharing writing and
    // on this handle sharing reading.
    Handle writer(
        openOther(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
    ASSERT_TRUE(writer.ok()) << ::GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(::SetFilePointer(writer.get(), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER);
    ASSERT_TRUE(::WriteFile(writer.get(), "defg", 4, &written, nullptr));
    // 3 bytes at the opening and 4 appended since: the size must be current, not the one from when
    // the stream was opened.
    EXPECT_EQ(stream.size(), 7);
    EXPECT_EQ(readAll(stream), "abcdefg") << "the stream sees the other handle's writes";
    // Hashing starts where the stream stands, and readAll left it at the end.
    stream.seek(0);
    EXPECT_EQ(hashAs(Digest::CRC32, stream), hashAs(Digest::CRC32, "abcdefg"));
}

TEST(WinFileStream, deleteRenameAndExclusiveOpenAreRefusedWhileOpen) {
    TempDir dir;
    const fs::path path = dir.write("held.txt", "abc");
    const fs::path renamed = dir.path() / "renamed.txt";
    {
        FileStream stream(path);
        // Deleting and renaming need delete access to the file, which the stream's share mode
        // doesn't grant. The error code is checked so that a refusal for another reason doesn't
        // pass.
        EXPECT_FALSE(::DeleteFileW(path.c_str()));
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(::MoveFileW(path.c_str(), renamed.c_str()));
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // A share mode of 0 would forbid the reading that the stream already does, so Windows
        // refuses this open.
        Handle exclusive(openOther(path, GENERIC_READ, 0));
        EXPECT_FALSE(exclusive.ok()) << "an exclusive open was allowed";
        Handle noReadSharing(openOther(path, GENERIC_WRITE, FILE_SHARE_WRITE));
        EXPECT_FALSE(noReadSharing.ok()) << "the stream reads, so others must share reading";
        EXPECT_TRUE(fs::exists(path));
        EXPECT_EQ(readAll(stream), "abc");
    }
    // This works only once the stream at the end of the block has closed its handle.
    EXPECT_TRUE(::DeleteFileW(path.c_str())) << "the stream's handle was released";
}

namespace {

// A path that the stream must refuse to open. It is built by a function because the temporary
// folder exists only once the test runs.
struct Refused {
    const char* name;
    fs::path (*make)(const TempDir&);
    const char* reason;  // empty: the system's text, only the file name checked
};

class WinRefusedOpen : public testing::TestWithParam<Refused> {};

}  // namespace

TEST_P(WinRefusedOpen, throwsNamingFileAndReason) {
    TempDir dir;
    const fs::path path = GetParam().make(dir);
    const std::string text = openErrorText(path);
    // u8string gives char8_t, while the error text is UTF-8 in plain char, so the name is copied
    // over byte by byte for the search.
    const std::u8string name = path.u8string();
    EXPECT_NE(text.find("\"" + std::string(name.begin(), name.end()) + "\""), std::string::npos)
        << text;
    // An empty reason is found at position 0 of any text, so this check passes by itself for the
    // missing file.
    EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WinRefusedOpen,
    testing::Values(
        Refused{"folder", [](const TempDir& d) { return d.path(); }, "it is a folder, not a file"},
        Refused{"folderWithSeparator",
                [](const TempDir& d) {
                    fs::create_directory(d.path() / "sub");
                    // Appending an empty name leaves a separator at the end, as in "sub\".
                    return d.path() / "sub" / "";
                },
                "it is a folder, not a file"},
        Refused{"missing", [](const TempDir& d) { return d.path() / "absent.txt"; }, ""},
        Refused{"nulDevice", [](const TempDir&) { return fs::path(L"\\\\.\\NUL"); },
                "it is a device or a pipe, not a file"}),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.name; });

// Held without read sharing, under a name outside the ANSI code page: the
// text has the name and the system's reason whole, in UTF-8.
TEST(WinFileStream, heldFileNamesItAndTheSystemsReason) {
    TempDir dir;
    const fs::path path = dir.path() / fs::path(u8"lock \u03a9\u0436\u4e2d \u00e9.txt");
    // Stays open through the whole test with a share mode of 0, which is what makes the stream's
    // open fail.
    Handle holder(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.ok()) << ::GetLastError();
    const std::u8string name = path.u8string();
    // The whole text is compared, so a name or reason damaged by a code page conversion would fail
    // the test.
    EXPECT_EQ(openErrorText(path), "Cannot open \"" + std::string(name.begin(), name.end()) +
                                       "\": " + platform::win::errorText(ERROR_SHARING_VIOLATION));
}

// A path over 300 units, given with slashes as Qt gives it.
TEST(WinFileStream, pathOverThreeHundredUnitsIsRead) {
    TempDir dir;
    fs::path folder = dir.path();
    // Three nested folders of 100 units each bring the path over 300, beyond the classic MAX_PATH
    // of 260, while each single name stays within the usual limit of 255.
    for (const wchar_t letter : {L'a', L'b', L'c'}) {
        folder /= std::wstring(100, letter);
        // The prefix lifts the length limit but also turns off the usual path clean-up, so the
        // path behind it must be absolute and use backslashes.
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder.native()).c_str(), nullptr))
            << ::GetLastError();
    }
    const fs::path file = folder / "data.bin";
    {
        Handle create(::CreateFileW((L"\\\\?\\" + file.native()).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(create.ok()) << ::GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(create.get(), "abcdefg", 7, &written, nullptr));
    }
    ASSERT_GT(file.native().size(), 300u);
    // The stream gets the path with slashes and without the prefix, so making it fit for Windows
    // is the stream's own task.
    FileStream stream(fs::path(file.generic_wstring()));
    EXPECT_EQ(stream.size(), 7);
    EXPECT_EQ(readAll(stream), "abcdefg");
    stream.seek(0);
    EXPECT_EQ(hashAs(Digest::CRC32, stream), hashAs(Digest::CRC32, "abcdefg"));
    // The C runtime's removal in TempDir stops at MAX_PATH.
    ::DeleteFileW((L"\\\\?\\" + file.native()).c_str());
    for (; folder != dir.path(); folder = folder.parent_path()) {
        ::RemoveDirectoryW((L"\\\\?\\" + folder.native()).c_str());
    }
}

TEST(WinFileStream, namedPipeIsRefused) {
    // The process id keeps two runs at the same time from using the same pipe name.
    const std::wstring name =
        L"\\\\.\\pipe\\pendrel-engine-test-" + std::to_wstring(::GetCurrentProcessId());
    // An outbound pipe can be opened for reading by a client, so the refusal has to come from the
    // stream's check of what it opened and not from missing access.
    Handle server(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                     PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 64, 64, 0, nullptr));
    ASSERT_TRUE(server.ok()) << ::GetLastError();
    EXPECT_NE(openErrorText(name).find("it is a device or a pipe, not a file"), std::string::npos);
}

namespace {

// A change made through another program's handle while the stream is open.
struct WinChange {
    const char* name;
    // Returns false if a Windows call fails, so a change that never happened isn't taken for one
    // that went unnoticed.
    bool (*apply)(HANDLE other);
};

// GoogleTest calls this to show a parameter; without it the raw bytes of the struct would be
// printed.
void PrintTo(const WinChange& change, std::ostream* out) {
    *out << change.name;
}

class WinChangedWhileOpen : public testing::TestWithParam<WinChange> {};

bool appendFour(HANDLE other) {
    DWORD written = 0;
    return ::SetFilePointer(other, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
           ::WriteFile(other, "more", 4, &written, nullptr) && written == 4;
}

// SetEndOfFile cuts the file at the handle's current position, so moving there comes first. Of
// "abcdef" only "ab" is left.
bool cutToTwoBytes(HANDLE other) {
    return ::SetFilePointer(other, 2, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           ::SetEndOfFile(other);
}

// Same size and bytes, only a later last write time.
bool laterWriteTime(HANDLE other) {
    FILETIME written{};
    if (!::GetFileTime(other, nullptr, nullptr, &written))
        return false;
    // A FILETIME is two 32-bit halves. Joining them in one 64-bit number lets the addition carry
    // from the low half into the high one.
    ULARGE_INTEGER t{};
    t.LowPart = written.dwLowDateTime;
    t.HighPart = written.dwHighDateTime;
    t.QuadPart += 2ull * 10000000;  // two seconds in 100 ns ticks
    written.dwLowDateTime = t.LowPart;
    written.dwHighDateTime = t.HighPart;
    return ::SetFileTime(other, nullptr, nullptr, &written);
}

}  // namespace

TEST(WinFileStream, identityOfAnUnchangedFileStaysAfterReadingToTheEnd) {
    TempDir dir;
    FileStream stream(dir.write("same.bin", "123456789"));
    const FileIdentity atStart = stream.identity();
    EXPECT_EQ(atStart.size, 9);
    EXPECT_NE(atStart.file, 0u);
    // CBF43926 is the well-known CRC-32 check value for "123456789", so the stream was read whole
    // and in order.
    EXPECT_EQ(hashAs(Digest::CRC32, stream), "CBF43926");
    char byte = 0;
    EXPECT_EQ(stream.read(&byte, 1), 0u) << "a read at the end is no error";
    // Reading, even past the end, must not count as a change of the file.
    EXPECT_EQ(stream.identity(), atStart);
}

TEST_P(WinChangedWhileOpen, identityDiffers) {
    // Declared before the stream and so destroyed after it: the file can't be deleted while the
    // stream holds it.
    TempDir dir;
    const fs::path path = dir.write("changes.bin", "abcdef");
    FileStream stream(path);
    const FileIdentity atStart = stream.identity();
    {
        // Shares both ways to fit beside the stream. Reading the old write time needs read access,
        // and setting a new one needs the right to write attributes.
        Handle other(openOther(path, GENERIC_READ | GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE));
        ASSERT_TRUE(other.ok()) << ::GetLastError();
        ASSERT_TRUE(GetParam().apply(other.get())) << ::GetLastError();
    }
    const FileIdentity after = stream.identity();
    // The volume and file number still match, so the difference must come from what else the
    // identity records, such as the size or, for "touched", the write time.
    EXPECT_EQ(after.volume, atStart.volume);
    EXPECT_EQ(after.file, atStart.file);
    EXPECT_NE(after, atStart);
}

INSTANTIATE_TEST_SUITE_P(Changes, WinChangedWhileOpen,
                         testing::Values(WinChange{"appended", appendFour},
                                         WinChange{"truncated", cutToTwoBytes},
                                         WinChange{"touched", laterWriteTime}),
                         [](const testing::TestParamInfo<WinChange>& info) {
                             return info.param.name;
                         });

// While the stream holds the file, its name can't be taken by a rename over it
// (refused as for a removal), but Wine lets the folder be renamed: then the
// name leads to another file.
TEST(WinFileStream, isNamedByThePathUntilItsFolderIsSwapped) {
    TempDir dir;
    fs::create_directory(dir.path() / "in");
    const fs::path path = dir.write("in/f.bin", "old");
    const fs::path other = dir.write("in/f.bin.part", "new");
    FileStream stream(path);
    EXPECT_TRUE(stream.isNamedBy(path));
    // The same path with slashes must count as the same name.
    EXPECT_TRUE(stream.isNamedBy(fs::path(path.generic_wstring())));
    EXPECT_FALSE(stream.isNamedBy(other));
    // Replacing the file would remove the one that the stream holds, which its share mode forbids.
    EXPECT_FALSE(::MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(stream.isNamedBy(path));
    // The file itself isn't renamed here, only the folder above it. Where the system refuses that,
    // the rest can't be tested, and the skip leaves the test at once.
    if (!::MoveFileW((dir.path() / "in").c_str(), (dir.path() / "out").c_str())) {
        GTEST_SKIP() << "the folder of an open file can't be renamed here";
    }
    EXPECT_FALSE(stream.isNamedBy(path)) << "names nothing";
    fs::create_directory(dir.path() / "in");
    // The path is again spelled as it was at the opening, so comparing names alone would wrongly
    // report a match.
    dir.write("in/f.bin", "other");
    EXPECT_FALSE(stream.isNamedBy(path)) << "names another file";
    // The held file is still found under its new path, so the answer follows the file and not the
    // name it was opened by.
    EXPECT_TRUE(stream.isNamedBy(dir.path() / "out" / "f.bin"));
}
