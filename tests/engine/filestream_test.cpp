// The file stream: what it refuses to open and why; reads go to the file's
// end as it is then, a read error is an error, a change while reading shows
// in the file's identity, and whether a name still leads to the open file.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "engine/filestream.h"
#include "engine/onepass.h"
#include "tests/engine/support/testsupport.h"

using namespace enginetest;

namespace {

// Only FileStreamError is caught, so an exception of another type escapes and fails the calling
// test. The text returned for a successful open contains none of the expected reasons, so a
// wrongly accepted path fails the callers' searches and shows up readably in their messages.
std::string openErrorText(const std::filesystem::path& path) {
    try {
        FileStream stream(path);
    } catch (const FileStreamError& e) {
        return e.what();
    }
    return "(opened)";
}

// `make` is a function rather than a ready path because the parameters are built before a test
// body has its TempDir. `reason` needs to be only a part of the error text.
struct RefusedPath {
    std::string name;
    std::function<std::filesystem::path(const TempDir&)> make;
    std::string reason;
};

std::vector<RefusedPath> refusedPaths() {
    return {
        {"missing", [](const TempDir& d) { return d.path() / "no such file"; },
         "No such file or directory"},
        {"folder", [](const TempDir& d) { return d.path(); }, "it is a folder, not a file"},
        {"fifo",
         [](const TempDir& d) {
             const auto p = d.path() / "pipe";
             // EXPECT, not ASSERT: a fatal assertion returns without a value, which a lambda
             // returning a path cannot do.
             EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
             return p;
         },
         "it is a named pipe, not a file"},
        {"socket",
         [](const TempDir& d) {
             const auto p = d.path() / "sock";
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
             // bind() is what creates the socket's entry in the folder. Closing the descriptor
             // does not remove it, so the path still names a socket when the stream tries to open
             // it.
             EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
             return p;
         },
         "it is a socket, not a file"},
        {"devZero", [](const TempDir&) { return std::filesystem::path("/dev/zero"); },
         "it is a device, not a file"},
        {"underAFile", [](const TempDir& d) { return d.write("plain.txt", "x") / "child"; },
         "Not a directory"},
        {"symlinkLoop",
         [](const TempDir& d) {
             const auto p = d.path() / "loop";
             // The link's target is its own name, so following it never arrives at a file and the
             // system gives up with ELOOP. Creating it works because the target is not resolved
             // then.
             std::filesystem::create_symlink(p, p);
             return p;
         },
         "Too many levels of symbolic links"},
    };
}

class RefusedOpen : public testing::TestWithParam<RefusedPath> {};

}  // namespace

TEST_P(RefusedOpen, throwsNamingFileAndReason) {
    TempDir dir;
    const auto path = GetParam().make(dir);
    const std::string text = openErrorText(path);
    // The path must appear whole and in double quotes, whatever the reason for refusing it.
    EXPECT_NE(text.find("\"" + path.string() + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusedOpen, testing::ValuesIn(refusedPaths()),
                         [](const testing::TestParamInfo<RefusedPath>& info) {
                             // These become part of the test names, so they must be unique and
                             // made of letters, digits and underscores; hence "devZero" without a
                             // blank.
                             return info.param.name;
                         });

TEST(FileStream, unreadableByPermissionIsRefused) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempDir dir;
    const auto path = dir.write("secret", "x");
    // Done after the write, since mode 000 shuts out the owner as well.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    EXPECT_NE(openErrorText(path).find("Permission denied"), std::string::npos);
}

TEST(FileStream, symlinkToFileIsFollowed) {
    TempDir dir;
    const auto target = dir.write("target", "123456789");
    const auto link = dir.path() / "link";
    std::filesystem::create_symlink(target, link);
    FileStream stream(link);
    EXPECT_EQ(stream.size(), 9);
    // CBF43926 is the well-known CRC-32 check value for the nine digits "123456789". With the size
    // of 9 it shows that the target was read, not the link itself.
    EXPECT_EQ(hashAs(Digest::CRC32, stream), "CBF43926");
}

TEST(FileStream, seekAndReadAcrossTheEnd) {
    TempDir dir;
    FileStream stream(dir.write("f", "abcdef"));
    char buffer[16];
    stream.seek(4);
    // From offset 4 of 6 bytes, a request for 16 gives the 2 that are left and moves the position
    // to 6. It is an ASSERT because the next line uses those two bytes.
    ASSERT_EQ(stream.read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(stream.position(), 6);
    EXPECT_EQ(stream.read(buffer, sizeof buffer), 0u);
    // Seeking beyond the end is allowed; the read there reports the end with 0 instead of
    // throwing.
    stream.seek(100);
    EXPECT_EQ(stream.read(buffer, sizeof buffer), 0u);
}

namespace {

// Passes reads through and runs `afterFirstRead` once, between reads.
class InterferingStream final : public Stream {
public:
    // The file is held by reference and must outlive this stream.
    InterferingStream(FileStream& file, std::function<void()> afterFirstRead)
        : file_(file), afterFirstRead_(std::move(afterFirstRead)) {}
    std::int64_t size() override { return file_.size(); }
    std::int64_t position() override { return file_.position(); }
    void seek(std::int64_t position) override { file_.seek(position); }
    std::size_t read(void* buffer, std::size_t count) override {
        const std::size_t n = file_.read(buffer, count);
        // The bytes are already in the buffer here, so the callback affects only later reads.
        // Clearing it afterwards makes it run once.
        if (afterFirstRead_) {
            afterFirstRead_();
            afterFirstRead_ = nullptr;
        }
        return n;
    }

private:
    FileStream& file_;
    std::function<void()> afterFirstRead_;
};

struct Change {
    std::string name;
    std::function<void(const std::filesystem::path&, const std::string& data)> apply;
    // What a digest covers: the bytes up to the end as reads then find it.
    std::function<std::string(const std::string& data)> covered;
};

std::vector<Change> changes() {
    // The same bytes are appended to the file and expected in the digest, so both lambdas hold a
    // copy.
    const std::string tail = randomBytes(5000, 32);
    // The change comes after the first read, which is expected to take one whole block. With three
    // blocks of B bytes, the digests therefore cover B, B + 1000 and 3B + 5000 bytes; even the
    // emptied file keeps its first block.
    return {
        {"shrunkToEmpty", [](const auto& p, const auto&) { std::filesystem::resize_file(p, 0); },
         [](const auto& d) { return d.substr(0, kPassBlockSize); }},
        {"shrunkInsideSecondBlock",
         [](const auto& p, const auto&) { std::filesystem::resize_file(p, kPassBlockSize + 1000); },
         [](const auto& d) { return d.substr(0, kPassBlockSize + 1000); }},
        {"grown",
         [tail](const auto& p, const auto&) {
             // The temporary stream is closed at the end of this statement, so the tail is in the
             // file before the next read.
             std::ofstream(p, std::ios::binary | std::ios::app) << tail;
         },
         [tail](const auto& d) { return d + tail; }},
    };
}

// GoogleTest finds this by the argument's namespace, so it must stay beside Change. Without it, a
// failure would print the struct as raw bytes.
void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

class ChangedWhileRead : public testing::TestWithParam<Change> {};

}  // namespace

TEST_P(ChangedWhileRead, digestReadsToTheNewEndAndTheIdentityDiffers) {
    useNoLibrary();
    TempDir dir;
    const std::string data = randomBytes(3 * kPassBlockSize, 30);
    const auto path = dir.write("changes.bin", data);
    for (Digest kind : {Digest::CRC32, Digest::MD5, Digest::SHA1}) {
        // The previous digest's run left the file changed, so it is restored before it is opened
        // and its starting identity taken.
        dir.write("changes.bin", data);
        FileStream file(path);
        const FileIdentity atStart = file.identity();
        InterferingStream stream(file, [&] { GetParam().apply(path, data); });
        // The change happens inside this hashing, so the identity can be compared only afterwards.
        // The expected digest comes from memory, not from the file.
        EXPECT_EQ(hashAs(kind, stream), hashAs(kind, GetParam().covered(data))) << digestName(kind);
        EXPECT_NE(file.identity(), atStart) << digestName(kind);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedWhileRead, testing::ValuesIn(changes()),
                         [](const testing::TestParamInfo<Change>& info) {
                             return info.param.name;
                         });

TEST(FileStream, identityOfAnUnchangedFileStaysAfterReading) {
    TempDir dir;
    // One byte more than a block, so that reading does not end with the first block.
    FileStream file(dir.write("f", randomBytes(kPassBlockSize + 1, 33)));
    const FileIdentity atStart = file.identity();
    EXPECT_EQ(atStart.size, static_cast<std::int64_t>(kPassBlockSize + 1));
    // Only the reading matters, not the digest. It may update the file's access time, which must
    // not count as a change.
    hashAs(Digest::CRC32, file);
    EXPECT_EQ(file.identity(), atStart);
}

TEST(FileStream, identityDiffersAfterOnlyTheModificationTimeChanged) {
    TempDir dir;
    const auto path = dir.write("f", "same bytes");
    FileStream file(path);
    const FileIdentity atStart = file.identity();
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    const FileIdentity after = file.identity();
    // Size and file being equal, the difference below must come from another part of the identity.
    EXPECT_EQ(after.size, atStart.size);
    EXPECT_EQ(after.file, atStart.file);
    EXPECT_NE(after, atStart);
}

// The name a job reads by stands for the open file only while it leads to
// it: through a link, and not once another file took it or it was removed.
TEST(FileStream, isNamedByThePathUntilAnotherFileTakesItOrItGoes) {
    TempDir dir;
    const auto path = dir.write("f.bin", "old");
    const auto link = dir.path() / "link";
    std::filesystem::create_symlink(path, link);
    FileStream viaLink(link);
    FileStream file(path);
    EXPECT_TRUE(file.isNamedBy(path));
    EXPECT_TRUE(file.isNamedBy(link));
    EXPECT_TRUE(viaLink.isNamedBy(link));
    // Equal content is not enough: this is another file with the same bytes.
    EXPECT_FALSE(file.isNamedBy(dir.write("other.bin", "old")));

    // The open streams keep the old file, while the name, and the link through it, now lead to the
    // new one.
    std::filesystem::rename(dir.path() / "other.bin", path);
    EXPECT_FALSE(file.isNamedBy(path));
    EXPECT_FALSE(viaLink.isNamedBy(link));

    FileStream replacement(path);
    std::filesystem::remove(path);
    // A name that leads nowhere gives false, not an exception.
    EXPECT_FALSE(replacement.isNamedBy(path));
}

// /proc/self/mem is a regular file whose first page (address 0) is never
// mapped: reading it fails with EIO, a real read error on demand.
TEST(FileStream, readErrorThrowsWithTheSystemsReason) {
    useNoLibrary();
    for (Digest kind : {Digest::CRC32, Digest::MD5, Digest::SHA1}) {
        // Opening succeeds; the failure comes only with the first read.
        FileStream file("/proc/self/mem");
        try {
            hashAs(kind, file);
            // Non-fatal, so the remaining digests are still tried.
            ADD_FAILURE() << digestName(kind) << ": no error";
        } catch (const FileStreamError& e) {
            EXPECT_STREQ(e.what(), "Cannot read the file: Input/output error") << digestName(kind);
        }
    }
}

TEST(FileStream, abortedReadsEndTheDigestWithoutError) {
    useNoLibrary();
    TempDir dir;
    const std::string data = randomBytes(2 * kPassBlockSize, 31);
    FileStream file(dir.write("f", data));
    InterferingStream stream(file, [&file] { file.abortReads(); });
    // The read after the abort looks like the end of the file, so the result is a normal digest of
    // the first block alone. The digest itself does not tell that it was cut short.
    EXPECT_EQ(hashAs(Digest::SHA1, stream), hashAs(Digest::SHA1, data.substr(0, kPassBlockSize)));
}
