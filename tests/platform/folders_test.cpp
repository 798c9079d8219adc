/*
 * Checks how the platform code finds the running program, picks the per-user configuration folder,
 * probes a folder for write access and chooses where settings are kept. The tests call the real
 * functions on the real file system, mostly inside temporary folders and with HOME or
 * XDG_CONFIG_HOME set for the test. The last choice rests on the earlier ones: a program folder
 * that belongs to the system or fails the write probe is passed over for the user folder, which
 * those two variables decide. Cases that depend on them, on /usr or on symbolic links are built
 * only where _WIN32 is not defined.
 */
#include <gtest/gtest.h>

#include "platform/folders.h"
#include "platform/inifile.h"
#include "platform/utf8path.h"
#include "tests/platform/testsupport.h"

namespace fs = std::filesystem;

// The stem leaves out the extension, so one expected name fits both platform_tests and
// platform_tests.exe. Renaming the test program means changing it here.
TEST(Folders, executablePathNamesThisTestProgram) {
    const fs::path self = platform::executablePath();
    ASSERT_TRUE(self.is_absolute());
    EXPECT_TRUE(fs::is_regular_file(self));
    EXPECT_EQ(self.stem(), "platform_tests");
    EXPECT_EQ(platform::executableDir(), self.parent_path());
}

#ifndef _WIN32
struct ConfigFolderCase {
    const char* name;
    // An unset variable (nullopt) and an empty one are separate cases, though both are expected to
    // lead to the folder below HOME.
    std::optional<std::string> xdg;
    std::string expected;  // "HOME" stands for $HOME/.config
};

class UserConfigFolder : public testing::TestWithParam<ConfigFolderCase> {};

TEST_P(UserConfigFolder, followsXdgRules) {
    const ConfigFolderCase& c = GetParam();
    ScopedEnv home("HOME", "/home/tester");
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    // The marker is needed because the fallback adds .config to HOME, while an accepted XDG value
    // is returned as it is: "/tmp/cfg" stays "/tmp/cfg", and "HOME" becomes
    // "/home/tester/.config".
    const fs::path expected =
        c.expected == "HOME" ? fs::path("/home/tester/.config") : fs::path(c.expected);
    EXPECT_EQ(platform::userConfigFolder(), expected);
}

// Only an absolute XDG_CONFIG_HOME counts. An empty or relative value is treated like an unset
// one, so "relative/cfg" must not end up below the current folder.
INSTANTIATE_TEST_SUITE_P(Cases, UserConfigFolder,
                         testing::Values(ConfigFolderCase{"absoluteXdg", "/tmp/cfg", "/tmp/cfg"},
                                         ConfigFolderCase{"unsetXdg", std::nullopt, "HOME"},
                                         ConfigFolderCase{"emptyXdg", "", "HOME"},
                                         ConfigFolderCase{"relativeXdgIgnored", "relative/cfg",
                                                          "HOME"}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

// The probe works by creating chk.tmp, so it has to remove that file again. The check for an empty
// folder also catches a leftover under another name.
TEST(IsDirWritable, writableFolderAnswersYesAndLeavesNoProbe) {
    TempDir dir;
    EXPECT_TRUE(platform::IsDirWritable(dir.path()));
    EXPECT_FALSE(fs::exists(dir / "chk.tmp"));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A chk.tmp that is already there may belong to someone else. The probe has to answer no rather
// than overwrite or delete it, even though the folder itself is writable.
TEST(IsDirWritable, existingProbeAnswersNoAndIsKept) {
    TempDir dir;
    writeWholeFile(dir / "chk.tmp", "mine");
    EXPECT_FALSE(platform::IsDirWritable(dir.path()));
    EXPECT_EQ(readWholeFile(dir / "chk.tmp"), "mine");
}

TEST(IsDirWritable, probeNameTakenByFolderAnswersNo) {
    TempDir dir;
    fs::create_directory(dir / "chk.tmp");
    EXPECT_FALSE(platform::IsDirWritable(dir.path()));
    EXPECT_TRUE(fs::is_directory(dir / "chk.tmp"));
}

// Probing must not create the folder it asks about.
TEST(IsDirWritable, missingFolderAnswersNo) {
    TempDir dir;
    EXPECT_FALSE(platform::IsDirWritable(dir / "missing"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// Fails even for root, unlike a folder without write permission.
TEST(IsDirWritable, folderBelowARegularFileAnswersNo) {
    TempDir dir;
    writeWholeFile(dir / "file", "x");
    EXPECT_FALSE(platform::IsDirWritable(dir / "file"));
    // Here the regular file is the parent of the probed folder, one level higher than in the check
    // before.
    EXPECT_FALSE(platform::IsDirWritable(dir / "file" / "sub"));
}

// Keeps the program folder and the user folder apart, so a test can tell from the returned path
// which one was chosen.
class ChooseSettingsFolderTest : public testing::Test {
protected:
    TempDir config;
    TempDir exe;
#ifdef _WIN32
    ScopedEnv appData{"APPDATA", std::nullopt};  // Windows tests point CSIDL_APPDATA elsewhere
#else
    // Must stay declared after config: members are initialized in order of declaration, and this
    // one reads the path of config. On destruction the variable goes first and the folder after
    // it.
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().string()};
#endif
};

#ifndef _WIN32
TEST_F(ChooseSettingsFolderTest, writableProgramFolderIsUsedWithTrailingSeparator) {
    const fs::path folder = platform::ChooseSettingsFolder(exe.path(), "TOLVANE", "Pendrel");
    // Appending an empty name adds the trailing separator. Paths compare element by element, so
    // "/a/b" and "/a/b/" are not equal and the separator is part of what is checked.
    EXPECT_EQ(folder, exe.path() / "");
    EXPECT_EQ(folder.native().back(), fs::path::preferred_separator);
    // The user folder must not be created when the program folder is good enough.
    EXPECT_TRUE(fs::is_empty(config.path()));
    EXPECT_TRUE(fs::is_empty(exe.path()));
}

TEST_F(ChooseSettingsFolderTest, unwritableProgramFolderFallsBackToUserFolder) {
    // A regular file given as the program folder can't hold a probe, whatever rights the tests run
    // with.
    writeWholeFile(exe / "file", "x");
    const fs::path folder = platform::ChooseSettingsFolder(exe / "file", "TOLVANE", "Pendrel");
    EXPECT_EQ(folder, config / "TOLVANE" / "Pendrel" / "");
    EXPECT_TRUE(fs::is_directory(config / "TOLVANE" / "Pendrel"));
}

TEST_F(ChooseSettingsFolderTest, existingProbeFallsBackToUserFolder) {
    // The program folder is writable, but the existing probe file makes the answer no, and that
    // alone moves the settings to the user folder.
    writeWholeFile(exe / "chk.tmp", "");
    const fs::path folder = platform::ChooseSettingsFolder(exe.path(), "TOLVANE", "Pendrel");
    EXPECT_EQ(folder, config / "TOLVANE" / "Pendrel" / "");
    EXPECT_TRUE(fs::exists(exe / "chk.tmp"));
}

TEST_F(ChooseSettingsFolderTest, existingUserFoldersAreKept) {
    fs::create_directories(config / "TOLVANE" / "Pendrel");
    writeWholeFile(config / "TOLVANE" / "Pendrel" / "settings.ini", "keep");
    // A program folder that doesn't exist is the short way to force the fallback.
    const fs::path folder = platform::ChooseSettingsFolder(exe / "missing", "TOLVANE", "Pendrel");
    EXPECT_EQ(folder, config / "TOLVANE" / "Pendrel" / "");
    EXPECT_EQ(readWholeFile(folder / "settings.ini"), "keep");
}

TEST_F(ChooseSettingsFolderTest, namesAreTakenAsUtf8) {
    const fs::path folder =
        platform::ChooseSettingsFolder(exe / "missing", "T\xC3\x96LVANE", "P\xC3\xA9ndrel");
    // The returned path ends in a separator, so its own filename is empty. parent_path() drops the
    // separator, and filename() then gives the last real name.
    EXPECT_EQ(platform::utf8FromPath(folder.parent_path().filename()), "P\xC3\xA9ndrel");
    EXPECT_TRUE(fs::is_directory(folder));
}

// A new account: the per-user folder's parents don't exist yet either. The
// whole chain is made, so the first write of the settings can succeed.
struct NewAccountCase {
    const char* name;
    std::optional<std::string> xdg;  // below the throw-away home; nullopt: unset
    const char* expected;            // below the throw-away home
};

class NewAccount : public testing::TestWithParam<NewAccountCase> {};

TEST_P(NewAccount, userFolderIsCreatedWithItsParents) {
    TempDir home;
    TempDir exe;
    writeWholeFile(exe / "chk.tmp", "");  // the program's folder is taken as not writable
    ScopedEnv homeVariable("HOME", home.path().string());
    // The case's folder is joined to the temporary home to make it absolute, since a relative
    // value would be ignored and HOME used instead.
    ScopedEnv xdg("XDG_CONFIG_HOME",
                  GetParam().xdg ? std::optional<std::string>((home / *GetParam().xdg).string())
                                 : std::nullopt);
    const fs::path folder = platform::ChooseSettingsFolder(exe.path(), "TOLVANE", "Pendrel");
    EXPECT_EQ(folder, home / GetParam().expected / "TOLVANE" / "Pendrel" / "");
    EXPECT_TRUE(fs::is_directory(folder));
    platform::IniFile ini(folder / "settings.ini");
    ini.writeString("Settings", "Case", "Uppercase");
    EXPECT_NO_THROW(ini.save());
}

INSTANTIATE_TEST_SUITE_P(Homes, NewAccount,
                         testing::Values(NewAccountCase{"noDotConfigYet", std::nullopt, ".config"},
                                         NewAccountCase{"xdgFolderNotMadeYet", "not/made/yet",
                                                        "not/made/yet"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the package and `cmake --install` put the program, nothing is
// written, whoever runs it: root would find those folders writable.
struct SystemFolderCase {
    const char* name;
    const char* dir;
    bool system;
};

class SystemProgramFolder : public testing::TestWithParam<SystemFolderCase> {};

TEST_P(SystemProgramFolder, isEverythingBelowUsr) {
    EXPECT_EQ(platform::isSystemProgramFolder(GetParam().dir), GetParam().system);
}

// The comparison goes by whole path components after dots are resolved. "/usrlocal" shares only
// its first letters with "/usr" and is no match, while "/usr/lib/../../tmp/pendrel" climbs to "/"
// and ends as "/tmp/pendrel".
INSTANTIATE_TEST_SUITE_P(
    Folders, SystemProgramFolder,
    testing::Values(SystemFolderCase{"usrItself", "/usr", true},
                    SystemFolderCase{"package", "/usr/lib/pendrel", true},
                    SystemFolderCase{"localInstall", "/usr/local/lib/pendrel", true},
                    SystemFolderCase{"trailingSeparator", "/usr/lib/pendrel/", true},
                    SystemFolderCase{"dotsResolved", "/usr/lib/../../tmp/pendrel", false},
                    SystemFolderCase{"similarName", "/usrlocal/pendrel", false},
                    SystemFolderCase{"optional", "/opt/pendrel", false},
                    SystemFolderCase{"home", "/home/someone/pendrel", false},
                    SystemFolderCase{"root", "/", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemProgramFolder, linksAreResolved) {
    TempDir dir;
    fs::create_directory_symlink("/usr/lib", dir / "lib");
    EXPECT_TRUE(platform::isSystemProgramFolder(dir / "lib"));
    // The link is followed even when the last component doesn't exist, so a missing folder below
    // it still counts as lying in /usr.
    EXPECT_TRUE(platform::isSystemProgramFolder(dir / "lib" / "not-there"));
    EXPECT_FALSE(platform::isSystemProgramFolder(dir.path()));
}

// As root /usr/lib is writable, and the program would keep its settings
// there: they go to the per-user folder.
TEST_F(ChooseSettingsFolderTest, systemProgramFolderIsPassedOverForTheUserFolder) {
    const fs::path folder = platform::ChooseSettingsFolder("/usr/lib", "TOLVANE", "Pendrel");
    EXPECT_EQ(folder, config / "TOLVANE" / "Pendrel" / "");
    EXPECT_TRUE(fs::is_directory(folder));
}

// ChooseSettingsFolder must not throw here. It returns the same path, with its trailing separator,
// as it would had the folders been made.
TEST_F(ChooseSettingsFolderTest, creationFailureStillGivesTheFolderName) {
    // The company level can't be created below a regular file; the caller's
    // later write reports that.
    writeWholeFile(config / "TOLVANE", "not a folder");
    const fs::path folder = platform::ChooseSettingsFolder(exe / "missing", "TOLVANE", "Pendrel");
    EXPECT_EQ(folder, config / "TOLVANE" / "Pendrel" / "");
    EXPECT_FALSE(fs::is_directory(folder));
}
#endif
