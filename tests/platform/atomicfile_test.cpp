// The atomic writer behind "settings.ini" and the exported report, on the
// POSIX file system: links, permissions, special files, long names, other
// users' files and links, and the temporary files a killed writer left.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/atomicfile.h"
#include "tests/platform/testsupport.h"

namespace fs = std::filesystem;

class AtomicWrite : public testing::Test {
protected:
    TempDir dir;
};

TEST_F(AtomicWrite, replacesTheWholeFile) {
    writeWholeFile(dir / "settings.ini", std::string(1000, 'o'));
    platform::writeFileAtomically(dir / "settings.ini", "new");
    EXPECT_EQ(readWholeFile(dir / "settings.ini"), "new");
    EXPECT_TRUE(folderHasOnly(dir.path(), {"settings.ini"}));
}

#ifndef _WIN32
TEST_F(AtomicWrite, keepsThePermissionsOfTheReplacedFile) {
    writeWholeFile(dir / "settings.ini", "old");
    fs::permissions(dir / "settings.ini",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    platform::writeFileAtomically(dir / "settings.ini", "new");
    EXPECT_EQ(fs::status(dir / "settings.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

// A file the user made read-only stays as it is. The check is the write
// bits' (or the read-only attribute's), not an open that fails, so it holds
// when the tests run as root too.
TEST_F(AtomicWrite, readOnlyTargetIsRefusedAndUnchanged) {
    const fs::path target = dir / "settings.ini";
    writeWholeFile(target, "old");
    fs::permissions(target,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    try {
        platform::writeFileAtomically(target, "new");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        const std::string prefix = "Cannot create file \"" + target.string() + "\". ";
        const std::string message = error.what();
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_GT(message.size(), prefix.size()) << "no reason given";
#ifndef _WIN32
        EXPECT_EQ(message, prefix + "Permission denied");
#endif
    }
    EXPECT_EQ(readWholeFile(target), "old");
    EXPECT_TRUE(folderHasOnly(dir.path(), {"settings.ini"}));
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

#ifndef _WIN32
// A link is followed: its target gets the new text and keeps its mode, the
// link stays a link.
struct LinkCase {
    const char* name;
    const char* linkTo;  // as stored in the link, relative to the folder
    const char* file;    // the regular file that ends up written
};

class AtomicWriteThroughLink : public testing::TestWithParam<LinkCase> {};

TEST_P(AtomicWriteThroughLink, writesTheTargetAndKeepsTheLink) {
    TempDir dir;
    fs::create_directory(dir / "real");
    writeWholeFile(dir / "real" / "report.txt", "old");
    fs::permissions(dir / "real" / "report.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real/report.txt", dir / "hop");
    fs::create_symlink(GetParam().linkTo, dir / "link.txt");

    platform::writeFileAtomically(dir / "link.txt", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(fs::read_symlink(dir / "link.txt"), GetParam().linkTo);
    EXPECT_EQ(readWholeFile(dir / GetParam().file), "new");
    EXPECT_TRUE(folderHasOnly(dir.path(), {"real", "hop", "link.txt"}));
    if (std::string_view(GetParam().file) == "real/report.txt") {
        EXPECT_EQ(fs::status(dir / "real" / "report.txt").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(folderHasOnly(dir / "real", {"report.txt"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, AtomicWriteThroughLink,
                         testing::Values(LinkCase{"relative", "real/report.txt", "real/report.txt"},
                                         LinkCase{"chainOfLinks", "hop", "real/report.txt"},
                                         LinkCase{"danglingCreatesTheTarget", "real/new.txt",
                                                  "real/new.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicWrite, absoluteLinkIsFollowed) {
    writeWholeFile(dir / "real.txt", "old");
    fs::create_symlink(dir / "real.txt", dir / "link.txt");
    platform::writeFileAtomically(dir / "link.txt", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(readWholeFile(dir / "real.txt"), "new");
}

// A pipe or a device is never replaced by a regular file, whether named
// directly or through a link (a settings.ini linked to /dev/null as root
// would otherwise replace the device).
struct SpecialCase {
    const char* name;
    std::function<void(const fs::path& target)> make;
};

class AtomicWriteSpecial : public testing::TestWithParam<SpecialCase> {};

TEST_P(AtomicWriteSpecial, isRefusedAndLeftAsItWas) {
    TempDir dir;
    const fs::path target = dir / "settings.ini";
    GetParam().make(target);
    const auto type = fs::symlink_status(target).type();
    const auto pointed = fs::status(target).type();
    try {
        platform::writeFileAtomically(target, "data");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + target.string() + "\". Not a regular file");
    }
    EXPECT_EQ(fs::symlink_status(target).type(), type);
    EXPECT_EQ(fs::status(target).type(), pointed);
    EXPECT_TRUE(folderHasOnly(dir.path(), {"settings.ini"}));
}

INSTANTIATE_TEST_SUITE_P(Targets, AtomicWriteSpecial,
                         testing::Values(SpecialCase{"fifo",
                                                     [](const fs::path& target) {
                                                         ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
                                                     }},
                                         SpecialCase{"linkToDevNull",
                                                     [](const fs::path& target) {
                                                         fs::create_symlink("/dev/null", target);
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name at or near NAME_MAX is still replaced through a temporary file
// (a new inode), not written in place: the temporary name doesn't grow with
// the target's. The mode is kept.
class AtomicWriteLongName : public testing::TestWithParam<std::size_t> {};

TEST_P(AtomicWriteLongName, isReplacedWhole) {
    TempDir dir;
    const fs::path target = dir / std::string(GetParam(), 'n');
    writeWholeFile(target, std::string(1000, 'o'));
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    platform::writeFileAtomically(target, "new");
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(readWholeFile(target), "new");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, AtomicWriteLongName, testing::Values(240, 250, 254, 255));

// Where even a short name beside the target passes PATH_MAX, the target is
// written in place and keeps its mode.
TEST_F(AtomicWrite, noRoomForATemporaryPathWritesInPlace) {
    // A folder of 4090 bytes: "/a" fits within PATH_MAX, no temporary name does.
    fs::path folder = dir.path();
    while (folder.native().size() < 4090) {
        const std::size_t left = 4090 - folder.native().size() - 1;  // the last name's room
        const std::size_t name = left <= 200 ? left : left - 200 >= 2 ? 200 : 100;
        folder /= std::string(name, 'd');
        ASSERT_TRUE(fs::create_directory(folder));
    }
    ASSERT_EQ(folder.native().size(), 4090u);
    const fs::path target = folder / "a";
    writeWholeFile(target, std::string(1000, 'o'));
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    platform::writeFileAtomically(target, "new");
    EXPECT_EQ(readWholeFile(target), "new");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(folderHasOnly(folder, {"a"}));
}

// In a folder the user can't write, no temporary file can be made: a file the
// user may write is written in place; a new file still fails with the
// system's reason. Run as an ordinary user (see runAsOrdinaryUser).
TEST_F(AtomicWrite, folderTheUserCannotWrite) {
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const fs::path folder = dir / "locked";
    fs::create_directory(folder);
    const fs::path existing = folder / "report.txt";
    writeWholeFile(existing, std::string(100, 'o'));
    fs::permissions(existing, fs::perms::owner_read | fs::perms::owner_write);
    giveToOrdinaryUser(existing);
    giveToOrdinaryUser(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);

    const auto attempt = [](const fs::path& target) {
        return [target] {
            try {
                platform::writeFileAtomically(target, "new");
                return std::string();
            } catch (const std::runtime_error& error) {
                return std::string(error.what());
            }
        };
    };
    EXPECT_EQ(runAsOrdinaryUser(attempt(existing)), "");
    EXPECT_EQ(readWholeFile(existing), "new");
    EXPECT_EQ(fs::status(existing).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(runAsOrdinaryUser(attempt(folder / "new.txt")),
              "Cannot create file \"" + (folder / "new.txt").string() + "\". Permission denied");
    EXPECT_TRUE(folderHasOnly(folder, {"report.txt"}));
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
}

// A file the user may not write (another user's) is refused as well, though
// the folder would let it be replaced.
TEST_F(AtomicWrite, fileOfAnotherUserIsRefused) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs a file of another user; only root can make one";
    }
    fs::permissions(dir.path(), fs::perms::all);  // anyone may create and rename here
    const fs::path target = dir / "theirs.txt";
    writeWholeFile(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    const std::string result = runAsOrdinaryUser([&] {
        try {
            platform::writeFileAtomically(target, "new");
            return std::string();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
    });
    EXPECT_EQ(result, "Cannot create file \"" + target.string() + "\". Permission denied");
    EXPECT_EQ(readWholeFile(target), "old");
    EXPECT_TRUE(folderHasOnly(dir.path(), {"theirs.txt"}));
}

// A link in a sticky, world-writable folder such as /tmp is followed only
// when it belongs to the writer or to the folder's owner, the rule of the
// kernel's fs.protected_symlinks, whatever that setting is on this machine.
// The test writes as root; the other user is kUnprivilegedId.
struct StickyLinkCase {
    const char* name;
    fs::perms folderMode;
    bool folderOfOther;  // the folder belongs to the other user
    bool linkOfOther;    // the link belongs to the other user
    bool followed;
};

class AtomicWriteStickyLink : public testing::TestWithParam<StickyLinkCase> {};

TEST_P(AtomicWriteStickyLink, followsOnlyTheLinksTheKernelWould) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs a link of another user; only root can make one";
    }
    const StickyLinkCase& c = GetParam();
    TempDir dir;
    fs::create_directory(dir / "home");
    writeWholeFile(dir / "home" / ".bashrc", "old");
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, c.folderMode);
    if (c.folderOfOther) {
        ASSERT_EQ(::chown(shared.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    }
    const fs::path link = shared / "report.txt";
    fs::create_symlink(dir / "home" / ".bashrc", link);
    if (c.linkOfOther) {
        ASSERT_EQ(::lchown(link.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    }

    std::string message;
    try {
        platform::writeFileAtomically(link, "new");
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    EXPECT_TRUE(fs::is_symlink(link));
    if (c.followed) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(readWholeFile(dir / "home" / ".bashrc"), "new");
    } else {
        EXPECT_EQ(message, "Cannot create file \"" + link.string() + "\". Permission denied");
        EXPECT_EQ(readWholeFile(dir / "home" / ".bashrc"), "old");
    }
    EXPECT_TRUE(folderHasOnly(shared, {"report.txt"}));
    EXPECT_TRUE(folderHasOnly(dir / "home", {".bashrc"}));
}

const fs::perms kSticky = fs::perms::all | fs::perms::sticky_bit;

INSTANTIATE_TEST_SUITE_P(
    Folders, AtomicWriteStickyLink,
    testing::Values(
        StickyLinkCase{"othersLinkInStickyFolder", kSticky, false, true, false},
        StickyLinkCase{"ownLinkInStickyFolder", kSticky, false, false, true},
        StickyLinkCase{"folderOwnersLink", kSticky, true, true, true},
        StickyLinkCase{"othersLinkInFolderNotSticky", fs::perms::all, false, true, true},
        StickyLinkCase{"othersLinkInStickyFolderOnlyGroupWritable",
                       fs::perms::owner_all | fs::perms::group_all | fs::perms::sticky_bit, false,
                       true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The rule holds at every hop: the user's own link may lead into /tmp, but
// not on through another user's link there.
TEST(AtomicWriteStickyLinkChain, othersLinkFurtherAlongIsRefused) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs a link of another user; only root can make one";
    }
    TempDir dir;
    writeWholeFile(dir / "victim", "old");
    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", kSticky);
    fs::create_symlink(dir / "victim", dir / "shared" / "planted");
    ASSERT_EQ(::lchown((dir / "shared" / "planted").c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    fs::create_symlink("shared/planted", dir / "mine");
    EXPECT_THROW(platform::writeFileAtomically(dir / "mine", "new"), std::runtime_error);
    EXPECT_EQ(readWholeFile(dir / "victim"), "old");
}

// As it was reported: user B plants /tmp/report.txt leading to user A's
// ~/.bashrc, and A (not root) writes there. B is neither A nor the owner of
// the folder (root, as /tmp's).
TEST(AtomicWriteStickyLinkChain, linkPlantedForAnotherUserIsRefusedForThatUser) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs two other users; only root can act as them";
    }
    constexpr uid_t kThirdUser = 1;  // "daemon" on Debian
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const fs::path home = dir / "home";
    fs::create_directory(home);
    writeWholeFile(home / ".bashrc", "old");
    giveToOrdinaryUser(home);
    giveToOrdinaryUser(home / ".bashrc");
    const fs::path tmp = dir / "tmp";
    fs::create_directory(tmp);
    fs::permissions(tmp, kSticky);
    fs::create_symlink(home / ".bashrc", tmp / "report.txt");
    ASSERT_EQ(::lchown((tmp / "report.txt").c_str(), kThirdUser, kThirdUser), 0);

    const std::string result = runAsOrdinaryUser([&] {
        try {
            platform::writeFileAtomically(tmp / "report.txt", "report");
            return std::string();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
    });
    EXPECT_EQ(result,
              "Cannot create file \"" + (tmp / "report.txt").string() + "\". Permission denied");
    EXPECT_EQ(readWholeFile(home / ".bashrc"), "old");
    EXPECT_TRUE(folderHasOnly(tmp, {"report.txt"}));
}

// Temporary files that a killed write left behind go at the next write into
// their folder: names of the writer's pattern only, regular files only.
TEST_F(AtomicWrite, staleTemporaryFilesGoAtTheNextWrite) {
    for (const char* stale : {".pd123456789.tmp", ".pd0.tmp", ".pd4294967295.tmp"}) {
        writeWholeFile(dir / stale, "half a settings file");
    }
    const std::initializer_list<std::string> kept = {
        ".pd12a.tmp",         "x.pd1.tmp", ".pd1.tmp.bak", ".pd.tmp",
        ".pd12345678901.tmp", ".PD1.TMP",  "pd1.tmp"};
    for (const std::string& name : kept) {
        writeWholeFile(dir / name, "someone else's");
    }
    fs::create_directory(dir / ".pd5.tmp");
    writeWholeFile(dir / "elsewhere", "x");
    fs::create_symlink("elsewhere", dir / ".pd6.tmp");
    ASSERT_EQ(mkfifo((dir / ".pd8.tmp").c_str(), 0600), 0);

    platform::writeFileAtomically(dir / "report.txt", "new");
    for (const std::string& name : kept) {
        EXPECT_EQ(readWholeFile(dir / name), "someone else's") << name;
    }
    EXPECT_TRUE(fs::is_directory(dir / ".pd5.tmp"));
    EXPECT_TRUE(fs::is_symlink(dir / ".pd6.tmp"));
    EXPECT_EQ(readWholeFile(dir / "elsewhere"), "x");
    EXPECT_TRUE(fs::is_fifo(dir / ".pd8.tmp"));
    EXPECT_FALSE(fs::exists(dir / ".pd123456789.tmp"));
    EXPECT_FALSE(fs::exists(dir / ".pd0.tmp"));
    EXPECT_FALSE(fs::exists(dir / ".pd4294967295.tmp"));
    EXPECT_EQ(readWholeFile(dir / "report.txt"), "new");
}

// Through a link, the folder written is the link target's.
TEST_F(AtomicWrite, staleTemporaryFilesGoInTheFolderReallyWritten) {
    fs::create_directory(dir / "real");
    writeWholeFile(dir / "real" / ".pd11.tmp", "stale");
    writeWholeFile(dir / ".pd12.tmp", "stale, but not where the file is");
    fs::create_symlink("real/settings.ini", dir / "settings.ini");
    platform::writeFileAtomically(dir / "settings.ini", "new");
    EXPECT_TRUE(folderHasOnly(dir / "real", {"settings.ini"}));
    EXPECT_TRUE(fs::exists(dir / ".pd12.tmp"));
}

// Another user's file of that name is not the writer's own leftover.
TEST_F(AtomicWrite, staleTemporaryFileOfAnotherUserIsKept) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs a file of another user; only root can make one";
    }
    writeWholeFile(dir / ".pd77.tmp", "theirs");
    giveToOrdinaryUser(dir / ".pd77.tmp");
    platform::writeFileAtomically(dir / "report.txt", "new");
    EXPECT_EQ(readWholeFile(dir / ".pd77.tmp"), "theirs");
}
#endif

struct FailureCase {
    const char* name;
    const char* target;      // below the temporary folder
    const char* reasonPart;  // of the system's message
};

class AtomicWriteFailure : public testing::TestWithParam<FailureCase> {};

// Failures that happen even for root: a missing folder, a path through a
// regular file, a folder in the target's place.
TEST_P(AtomicWriteFailure, namesFileAndReasonAndLeavesNothing) {
    TempDir dir;
    writeWholeFile(dir / "file", "x");
    fs::create_directory(dir / "settings.ini");
    const fs::path target = dir / GetParam().target;
    try {
        platform::writeFileAtomically(target, "data");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // The path as the system spells it: on Windows with backslashes only,
        // though the target was given with a slash.
        const std::string shown = fs::path(target).make_preferred().string();
        EXPECT_EQ(message.rfind("Cannot create file \"" + shown + "\". ", 0), 0u) << message;
        const std::string prefix = "Cannot create file \"" + shown + "\". ";
        EXPECT_GT(message.size(), prefix.size()) << "no reason given";
        EXPECT_NE(message.find(GetParam().reasonPart), std::string::npos) << message;
    }
    EXPECT_TRUE(folderHasOnly(dir.path(), {"file", "settings.ini"}));
    EXPECT_EQ(readWholeFile(dir / "file"), "x");
    EXPECT_TRUE(fs::is_empty(dir / "settings.ini"));
}

#ifdef _WIN32
// Windows and Wine word the reasons differently; only their presence is checked.
INSTANTIATE_TEST_SUITE_P(Cases, AtomicWriteFailure,
                         testing::Values(FailureCase{"missingFolder", "missing/settings.ini", ""},
                                         FailureCase{"folderInPlace", "settings.ini", ""}),
                         [](const auto& info) { return std::string(info.param.name); });
#else
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicWriteFailure,
    testing::Values(FailureCase{"missingFolder", "missing/settings.ini", "No such file"},
                    FailureCase{"belowRegularFile", "file/settings.ini", "Not a directory"},
                    FailureCase{"folderInPlace", "settings.ini", "Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });
#endif
