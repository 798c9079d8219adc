// The Windows services on the real Windows API (run under Wine by
// scripts/test). The version resource is compiled into this program.
#include <windows.h>
// after windows.h
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <system_error>

#include "platform/atomicfile.h"
#include "platform/fileinfo.h"
#include "platform/folders.h"
#include "platform/inifile.h"
#include "platform/namedmutex.h"
#include "platform/shell.h"
#include "platform/smallfile.h"
#include "platform/systeminfo.h"
#include "platform/updatestore.h"
#include "platform/utf8path.h"
#include "platform/versiondata.h"
#include "platform/win/winstrings.h"
#include "tests/platform/testsupport.h"

namespace fs = std::filesystem;

namespace {

// Mutexes, registry keys and folders under the user's application data outlive or reach beyond one
// test, so their names need a part that no other run is likely to have.
std::string randomSuffix() {
    std::random_device random;
    return std::to_string(random()) + std::to_string(random());
}

// The file's bytes through a call that takes any length ("" when missing).
std::string contentOf(const fs::path& file) {
    // The limit is 1 << 20, that is 1048576 bytes. No value becomes "", so an empty file and a
    // missing one look alike; the callers compare with text that isn't empty.
    return platform::readSmallRegularFile(file, 1 << 20).value_or("");
}

// The names in `dir` (an absolute path of any length), "." and ".." left out;
// the C runtime's directory listing stops at MAX_PATH.
std::size_t entriesIn(const fs::path& dir) {
    WIN32_FIND_DATAW found{};
    // The "\\?\" prefix switches off Windows' own path clean-up, so `dir` must already be absolute
    // and use backslashes.
    const HANDLE search = FindFirstFileW((L"\\\\?\\" + dir.native() + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    std::size_t count = 0;
    // FindFirstFileW has already delivered the first entry, so the loop counts before it asks for
    // the next one.
    do {
        const std::wstring_view name = found.cFileName;
        // The comparison's bool adds 1 for a real entry and 0 for the two dot entries.
        count += name != L"." && name != L"..";
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

// A folder below `base` whose path is over 300 units long, made with the
// "\\?\" form so that it is there whatever the system's limit.
fs::path makeLongFolder(const fs::path& base) {
    // Three names of 100 units, each with a separator, add 303 units to `base`. They are made one
    // by one because CreateDirectoryW creates just the last part of a path. `base` must be
    // absolute, for the prefix.
    fs::path folder = base;
    for (const wchar_t letter : {L'a', L'b', L'c'}) {
        folder /= std::wstring(100, letter);
        const std::wstring extended = L"\\\\?\\" + folder.native();
        if (!CreateDirectoryW(extended.c_str(), nullptr)) {
            // Records the failure and goes on; the caller still gets the path and may check it.
            ADD_FAILURE() << "CreateDirectoryW: " << GetLastError();
        }
    }
    return folder;
}

// Removes what makeLongFolder made below `base`, and `files` in it: the
// C runtime's removal stops at MAX_PATH.
void removeLongFolder(fs::path folder, const fs::path& base,
                      std::initializer_list<const wchar_t*> files) {
    // Files go first, since RemoveDirectoryW takes only empty folders.
    for (const wchar_t* file : files) {
        DeleteFileW((L"\\\\?\\" + (folder / file).native()).c_str());
    }
    // Climbs from the deepest folder and stops at `base`, which stays for its TempDir to remove.
    // `folder` must lie below `base` and be spelled the same way, because meeting it is what ends
    // the loop.
    for (; folder != base; folder = folder.parent_path()) {
        RemoveDirectoryW((L"\\\\?\\" + folder.native()).c_str());
    }
}

}  // namespace

TEST(WindowsVersionData, readsAllTwelveFieldsOfTheFirstTranslation) {
    const platform::TEXEVersionData data = platform::ReadEXEVersionData(platform::executablePath());
    EXPECT_EQ(data.CompanyName, "TOLVANE");
    EXPECT_EQ(data.FileDescription, "Platform tests \xE2\x80\x93 version data");
    EXPECT_EQ(data.FileVersion, "2.3.0.0");
    EXPECT_EQ(data.InternalName, "platform_tests");
    EXPECT_EQ(data.LegalCopyright, "Copyright (C) TOLVANE");
    EXPECT_EQ(data.LegalTrademarks, "Pendrel trademark");
    EXPECT_EQ(data.OriginalFileName, "platform_tests.exe");
    EXPECT_EQ(data.ProductName, "Pendrel");
    EXPECT_EQ(data.ProductVersion, "2.3.0.0");
    EXPECT_EQ(data.Comments, "comments");
    EXPECT_EQ(data.PrivateBuild, "private");
    EXPECT_EQ(data.SpecialBuild, "special");
}

TEST(WindowsVersionData, fixedVersionIsTheProjectVersion) {
    const platform::FixedFileVersion version =
        platform::ReadFixedFileVersion(platform::executablePath());
    EXPECT_EQ(version.major, 2);
    EXPECT_EQ(version.minor, 3);
    EXPECT_EQ(version.release, 0);
    EXPECT_EQ(version.build, 0);
}

TEST(WindowsVersionData, fileWithoutResourceFailsWithTheSystemError) {
    TempDir dir;
    writeWholeFile(dir / "plain.exe", "MZ not really a program");
    EXPECT_THROW(platform::ReadEXEVersionData(dir / "plain.exe"), std::system_error);
    EXPECT_THROW(platform::ReadFixedFileVersion(dir / "plain.exe"), std::system_error);
    try {
        platform::ReadEXEVersionData(dir / "missing.exe");
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_NE(error.code().value(), 0);
    }
}

TEST(WindowsNamedMutex, existsAfterCreationAndMayBeCreatedAgain) {
    const std::string name = "PendrelTest_" + randomSuffix();
    const std::wstring wide(name.begin(), name.end());
    HANDLE before = OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str());
    EXPECT_EQ(before, nullptr);
    platform::CreateNamedMutex(name);
    platform::CreateNamedMutex(name);
    HANDLE after = OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str());
    ASSERT_NE(after, nullptr);
    // Not owned: anyone can take it at once.
    EXPECT_EQ(WaitForSingleObject(after, 0), WAIT_OBJECT_0);
    ReleaseMutex(after);
    CloseHandle(after);
}

TEST(WindowsUpdateStore, valuesAreStringsUnderTheServiceKey) {
    const std::string subkey = "PENDRELTEST" + randomSuffix();
    const std::wstring key =
        L"SOFTWARE\\Microsoft\\TL\\ServiceModules\\" + std::wstring(subkey.begin(), subkey.end());
    {
        auto store = platform::openUpdateStateStore(subkey);
        store->writeInteger("HowMany", 3);
        store->writeString("CurrentURL", "P\xC3\xA9");
    }
    const std::wstring settings = key + L"\\Settings";
    wchar_t buffer[64] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, settings.c_str(), L"HowMany", RRF_RT_ANY, &type,
                           buffer, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::wstring(buffer), L"3");
    size = sizeof buffer;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, settings.c_str(), L"CurrentURL", RRF_RT_REG_SZ,
                           nullptr, buffer, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(buffer), L"P\u00E9");
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

TEST(WindowsUpdateStore, nonStringValuesReadAsAbsent) {
    const std::string subkey = "PENDRELTEST" + randomSuffix();
    const std::wstring key =
        L"SOFTWARE\\Microsoft\\TL\\ServiceModules\\" + std::wstring(subkey.begin(), subkey.end());
    auto store = platform::openUpdateStateStore(subkey);
    const DWORD number = 7;
    RegSetKeyValueW(HKEY_CURRENT_USER, (key + L"\\Settings").c_str(), L"HowMany", REG_DWORD,
                    &number, sizeof number);
    std::string value;
    EXPECT_FALSE(store->readString("HowMany", value));
    EXPECT_EQ(store->readInteger("HowMany", 0), 0);
    // Data without a terminating zero is read whole.
    RegSetKeyValueW(HKEY_CURRENT_USER, (key + L"\\Settings").c_str(), L"Raw", REG_SZ, L"abc",
                    3 * sizeof(wchar_t));
    EXPECT_TRUE(store->readString("Raw", value));
    EXPECT_EQ(value, "abc");
    store.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

// MachineGuid is read from the 64-bit view of HKLM; the test changes the
// throw-away prefix's value and puts it back. ctest runs each test as a
// process of its own, in parallel: a named mutex keeps them off the one
// value one at a time.
class WindowsMachineGuid : public testing::Test {
protected:
    static constexpr const wchar_t* keyPath = L"SOFTWARE\\Microsoft\\Cryptography";

    void SetUp() override {
        turn = CreateMutexW(nullptr, FALSE, L"Local\\PendrelMachineGuidTests");
        ASSERT_NE(turn, nullptr);
        ASSERT_NE(WaitForSingleObject(turn, INFINITE), WAIT_FAILED);
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0,
                                  KEY_READ | KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key64, nullptr),
                  ERROR_SUCCESS);
        DWORD size = sizeof saved;
        hadValue = RegGetValueW(key64, nullptr, L"MachineGuid", RRF_RT_REG_SZ, nullptr, saved,
                                &size) == ERROR_SUCCESS;
    }
    void TearDown() override {
        if (hadValue) {
            set(key64, saved);
        } else {
            RegDeleteValueW(key64, L"MachineGuid");
        }
        RegCloseKey(key64);
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
    static void set(HKEY key, const wchar_t* value) {
        RegSetValueExW(key, L"MachineGuid", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    }

    HANDLE turn = nullptr;
    HKEY key64 = nullptr;
    wchar_t saved[128] = {};
    // Needed beside `saved`, because an empty buffer alone wouldn't tell a missing value from an
    // empty one.
    bool hadValue = false;
};

TEST_F(WindowsMachineGuid, readsTheValueAsStored) {
    set(key64, L"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    const platform::MachineId id = platform::readMachineId();
    EXPECT_EQ(id.value, "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    EXPECT_FALSE(id.confidential);
}

TEST_F(WindowsMachineGuid, readsThe64BitViewNotThe32BitOne) {
    set(key64, L"sixty-four");
    HKEY key32 = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0,
                              KEY_READ | KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key32, nullptr),
              ERROR_SUCCESS);
    set(key32, L"thirty-two");
    EXPECT_EQ(platform::readMachineId().value, "sixty-four");
    RegDeleteValueW(key32, L"MachineGuid");
    RegCloseKey(key32);
}

TEST_F(WindowsMachineGuid, absentValueGivesEmpty) {
    RegDeleteValueW(key64, L"MachineGuid");
    EXPECT_EQ(platform::readMachineId().value, "");
}

TEST(WindowsFolders, settingsFallBackToCreatedFoldersUnderAppData) {
    TempDir exe;
    writeWholeFile(exe / "chk.tmp", "");
    const std::string company = "PendrelTestCompany" + randomSuffix();
    const fs::path appData = platform::userConfigFolder();
    ASSERT_FALSE(appData.empty());
    const fs::path folder = platform::ChooseSettingsFolder(exe.path(), company, "Pendrel \xC3\xA9");
    EXPECT_EQ(folder, appData / platform::pathFromUtf8(company) /
                          platform::pathFromUtf8("Pendrel \xC3\xA9") / "");
    EXPECT_EQ(folder.native().back(), L'\\');
    EXPECT_TRUE(fs::is_directory(folder));
    fs::remove_all(appData / company);
}

TEST(WindowsFolders, writableProgramFolderIsUsedAndTheProbeIsGone) {
    TempDir exe;
    const fs::path folder = platform::ChooseSettingsFolder(exe.path(), "TOLVANE", "Pendrel");
    EXPECT_EQ(folder, exe.path() / "");
    EXPECT_TRUE(fs::is_empty(exe.path()));
}

TEST(WindowsFolders, probeIsRefusedWhileAnotherHandleHoldsIt) {
    TempDir dir;
    const fs::path probe = dir / "chk.tmp";
    HANDLE held = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform::IsDirWritable(dir.path()));
    CloseHandle(held);
    EXPECT_FALSE(fs::exists(probe));
    EXPECT_TRUE(platform::IsDirWritable(dir.path()));
}

TEST(WindowsSystemInfo, localeNameHasLanguageAndCountry) {
    const std::string name = platform::LocaleName2();
    const std::size_t dash = name.find('-');
    const bool shaped =
        dash >= 2 && dash <= 3 && name.size() - dash - 1 >= 2 && name.size() - dash - 1 <= 3 &&
        std::all_of(name.begin(), name.begin() + dash,
                    [](char c) { return c >= 'a' && c <= 'z'; }) &&
        std::all_of(name.begin() + dash + 1, name.end(),
                    [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
    EXPECT_TRUE(name == "xx" || shaped) << name;
}

TEST(WindowsSystemInfo, descriptionNamesAWindowsRelease) {
    const std::string text = platform::OperatingSystemDescription();
    EXPECT_TRUE(hasOperatingSystemShape(text)) << text;
    EXPECT_EQ(text.rfind("Windows", 0), 0u) << text;
    EXPECT_NE(text.find(", 64-bit Edition)"), std::string::npos) << text;
}

// The page lies in a folder that doesn't exist, so there is nothing for a browser to show while
// the tests run.
TEST(WindowsShell, unopenableAddressReportsFailure) {
    TempDir dir;
    EXPECT_FALSE(platform::openAddress((dir / "missing" / "page.html").string()));
}

TEST(WindowsErrorText, isTheSystemsTextInUtf8) {
    // Wine and Windows word it differently; both end without the period.
    const std::string text = platform::win::errorText(ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.');
    // what() joins the given text and the category's message with ": ", so this checks that
    // systemCategory and errorText word an error alike.
    const std::system_error error(ERROR_ACCESS_DENIED, platform::win::systemCategory(), "Call");
    EXPECT_EQ(std::string(error.what()), "Call: " + platform::win::errorText(ERROR_ACCESS_DENIED));
}

// Wide strings, because the units that Windows counts against its path limit are UTF-16 ones.
struct LongPathCase {
    const char* name;
    std::wstring given;
    std::wstring expected;  // "%C" is the current folder, without its final "\"
};

class WindowsLongPath : public testing::TestWithParam<LongPathCase> {};

TEST_P(WindowsLongPath, givesAFormWithoutTheLimit) {
    wchar_t current[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    std::wstring here = current;
    // The current folder ends in a backslash only at a drive's root, as in "C:\". Left there, it
    // would be doubled when the rest of the expected path follows.
    if (here.back() == L'\\') {
        here.pop_back();
    }
    std::wstring expected = GetParam().expected;
    // The current folder is known only at run time, so the table holds a mark in its place. A row
    // has at most one, so a single replacement is enough.
    if (const std::size_t at = expected.find(L"%C"); at != std::wstring::npos) {
        expected.replace(at, 2, here);
    }
    EXPECT_EQ(platform::win::longPath(GetParam().given), expected);
}

// Three of these make 300 units, clearly over MAX_PATH, which is 260.
const std::wstring k100(100, L'x');

// A short path comes back untouched, slashes and ".." included. A long one is tidied before it
// gets the prefix, since Windows no longer does that afterwards: "/./" goes, a name followed by
// ".." goes, and so does the ". " after "name". The limit is applied to the tidied path:
// longThatNormalisesShort has 320 units as given but ends as "C:\a.txt", with no prefix. Paths
// that already begin with "\\?\" or "\\.\" are left as they are, even with ".." inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsLongPath,
    testing::Values(
        LongPathCase{"shortStaysAsGiven", L"C:/dir/../a.txt", L"C:/dir/../a.txt"},
        LongPathCase{"longIsNormalisedThenPrefixed",
                     L"C:/" + k100 + L"/./" + k100 + L"/../" + k100 + L"/" + k100 + L"/name. ",
                     L"\\\\?\\C:\\" + k100 + L"\\" + k100 + L"\\" + k100 + L"\\name"},
        LongPathCase{"longShare", L"\\\\server\\share\\" + k100 + L"\\" + k100 + L"\\" + k100,
                     L"\\\\?\\UNC\\server\\share\\" + k100 + L"\\" + k100 + L"\\" + k100},
        LongPathCase{"longRelative", k100 + L"\\" + k100 + L"\\" + k100,
                     L"\\\\?\\%C\\" + k100 + L"\\" + k100 + L"\\" + k100},
        LongPathCase{"longThatNormalisesShort",
                     L"C:\\" + k100 + L"\\..\\" + k100 + L"\\..\\" + k100 + L"\\..\\a.txt",
                     L"C:\\a.txt"},
        LongPathCase{"alreadyExtended", L"\\\\?\\C:\\" + k100 + L"\\..\\" + k100 + L"\\" + k100,
                     L"\\\\?\\C:\\" + k100 + L"\\..\\" + k100 + L"\\" + k100},
        LongPathCase{"device", L"\\\\.\\pipe\\" + k100 + k100 + k100,
                     L"\\\\.\\pipe\\" + k100 + k100 + k100}),
    [](const auto& info) { return std::string(info.param.name); });

// The temporary file beside the target has a short name of its own, so a
// target whose name comes near the limit of 255 units is written whole, new
// or over an old file.
class WindowsAtomicWriteLongName : public testing::TestWithParam<std::size_t> {};

TEST_P(WindowsAtomicWriteLongName, newAndExistingFilesAreWritten) {
    TempDir dir;
    const fs::path target = dir / std::wstring(GetParam(), L'n');
    platform::writeFileAtomically(target, "first");
    EXPECT_EQ(contentOf(target), "first");
    platform::writeFileAtomically(target, "second");
    EXPECT_EQ(contentOf(target), "second");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

// The lengths close in on 255 to catch a temporary name built from the target's: a four-unit
// suffix still fits behind 250 units but would make 258 out of 254.
INSTANTIATE_TEST_SUITE_P(Lengths, WindowsAtomicWriteLongName,
                         testing::Values(240, 241, 244, 250, 254, 255));

// Another program holds the target open. Sharing reads and writes but not
// deletion blocks the replace, not a plain overwrite: the file is then
// written in place. Without write sharing it can't be written at all, and
// the error names the file and the reason.
struct HolderCase {
    // `access` and `share` go to CreateFileW unchanged for the program that holds the file;
    // `written` says whether the write is expected to succeed against it.
    const char* name;
    DWORD access;
    DWORD share;
    bool written;
};

// GoogleTest finds this by the argument's type and prints the row's name; without it, a failure
// would show the struct's raw bytes. It must stay in the same namespace as HolderCase.
void PrintTo(const HolderCase& holder, std::ostream* out) {
    *out << holder.name;
}

class WindowsAtomicWriteHeld : public testing::TestWithParam<HolderCase> {};

TEST_P(WindowsAtomicWriteHeld, writesWhatTheSharingAllows) {
    TempDir dir;
    // A name outside the ANSI code page, as it shows in the error.
    const fs::path target = dir / fs::path(u8"r\u00e9sum\u00e9 \u03a9\u0436\u4e2d.txt");
    platform::writeFileAtomically(target, "old content");
    HANDLE holder = CreateFileW(target.c_str(), GetParam().access, GetParam().share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    std::string message;
    try {
        platform::writeFileAtomically(target, "new");
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    CloseHandle(holder);
    if (GetParam().written) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(contentOf(target), "new");
    } else {
        const std::string prefix =
            "Cannot create file \"" + platform::utf8FromPath(target) + "\". ";
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_GT(message.size(), prefix.size()) << "no reason given";
        EXPECT_EQ(contentOf(target), "old content");
    }
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "a temporary file was left behind";
}

// The rows with FILE_SHARE_WRITE are those expected to succeed. In the first one the holder has
// write access itself, so the writer must in turn share writing when it opens the file, or Windows
// refuses the open.
INSTANTIATE_TEST_SUITE_P(
    Holders, WindowsAtomicWriteHeld,
    testing::Values(HolderCase{"readAndWriteShared", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, true},
                    HolderCase{"readerSharingReadAndWrite", GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, true},
                    HolderCase{"everythingShared", GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
                    HolderCase{"readOnlyShared", GENERIC_READ, FILE_SHARE_READ, false},
                    HolderCase{"nothingShared", GENERIC_READ, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Below a folder whose path is over 300 units: the settings file is written,
// read back and replaced; the program-folder probe works there.
TEST(WindowsLongPaths, settingsInADeepFolder) {
    TempDir dir;
    const fs::path folder = makeLongFolder(dir.path());
    ASSERT_GT(folder.native().size(), 300u);
    EXPECT_TRUE(platform::IsDirWritable(folder));
    EXPECT_EQ(platform::ChooseSettingsFolder(folder, "TOLVANE", "Pendrel"), folder / "");
    // As Qt spells it, with slashes.
    const fs::path settings = fs::path(folder / "settings.ini").generic_wstring();
    platform::IniFile ini(settings);
    ini.writeString("Settings", "MD5", "OFF");
    ini.save();
    ini.writeString("Settings", "MD5", "ON");
    ini.save();
    platform::IniFile reread(settings);
    reread.load();
    EXPECT_EQ(reread.value("Settings", "MD5"), "ON");
    EXPECT_EQ(entriesIn(folder), 1u);
    removeLongFolder(folder, dir.path(), {L"settings.ini"});
}

// The file calls above the writer take paths of any length too: the settings
// reset's delete and the About window's check for "license.txt".
TEST(WindowsLongPaths, fileQuestionsAndRemovalInADeepFolder) {
    TempDir dir;
    const fs::path folder = makeLongFolder(dir.path());
    const fs::path file = fs::path(folder / "license.txt").generic_wstring();  // as Qt spells it
    platform::writeFileAtomically(file, "text");
    EXPECT_TRUE(platform::isRegularFile(file));
    EXPECT_FALSE(platform::isRegularFile(folder));
    EXPECT_FALSE(platform::isRegularFile(folder / "missing.txt"));
    EXPECT_TRUE(platform::removeFile(file));
    EXPECT_FALSE(platform::isRegularFile(file));
    EXPECT_FALSE(platform::removeFile(file));
    EXPECT_EQ(entriesIn(folder), 0u);
    removeLongFolder(folder, dir.path(), {});
}

namespace {

// The file's DACL in SDDL ("" when it can't be read).
std::wstring daclOf(const fs::path& file) {
    DWORD size = 0;
    GetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size == 0 ||
        !GetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, buffer.data(), size, &size)) {
        return L"";
    }
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            buffer.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        return L"";
    }
    std::wstring dacl(text);
    LocalFree(text);
    return dacl;
}

// The SID of the user running the test, in SDDL.
std::wstring currentUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return L"";
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    std::wstring sid;
    wchar_t* text = nullptr;
    if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        sid = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

bool setDacl(const fs::path& file, const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return false;
    }
    const bool set = SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return set;
}

}  // namespace

// A replaced file keeps what the user set on it: its access rules (a
// protected ACL that inherits nothing from the folder) and its attributes.
TEST(WindowsAtomicWrite, replacedFileKeepsItsSecurityAndAttributes) {
    TempDir dir;
    const fs::path target = dir / "report.txt";
    platform::writeFileAtomically(target, "old");
    // The owner and the system alone, nothing inherited from the folder,
    // which lets everyone read. (Wine shows a file's access rules as they
    // map to its Unix mode, which this list does: no one else may read.)
    ASSERT_TRUE(setDacl(target, L"D:P(A;;FA;;;SY)(A;;FA;;;" + currentUser() + L")"));
    const std::wstring restricted = daclOf(target);
    ASSERT_NE(restricted, L"");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

    platform::writeFileAtomically(target, "new");
    EXPECT_EQ(contentOf(target), "new");
    EXPECT_EQ(daclOf(target), restricted);
    EXPECT_EQ(GetFileAttributesW(target.c_str()) &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

namespace {

// Dates the file's last write a minute back.
void ageFile(const fs::path& file) {
    const HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= 60ull * 10'000'000;
    const FILETIME then{time.LowPart, time.HighPart};
    EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &then));
    CloseHandle(handle);
}

}  // namespace

// A leftover of a killed write goes at the next write into its folder, once
// no writer holds it and it is a few seconds old (a writer lets go of its
// file a moment before renaming it). Other names stay.
TEST(WindowsAtomicWrite, staleTemporaryFilesGoAtTheNextWrite) {
    TempDir dir;
    for (const wchar_t* name :
         {L".pd1.tmp", L".pd2.tmp", L".pd3.tmp", L".pd3a.tmp", L"x.pd4.tmp", L".pd5.tmp.bak"}) {
        writeWholeFile(dir / name, "left");
        if (std::wstring_view(name) != L".pd2.tmp") {
            ageFile(dir / name);
        }
    }
    // As a writer in another program holds its file.
    const HANDLE writer = CreateFileW((dir / ".pd3.tmp").c_str(), GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    platform::writeFileAtomically(dir / "report.txt", "new");
    CloseHandle(writer);

    EXPECT_FALSE(fs::exists(dir / ".pd1.tmp"));
    for (const wchar_t* kept :
         {L".pd2.tmp", L".pd3.tmp", L".pd3a.tmp", L"x.pd4.tmp", L".pd5.tmp.bak"}) {
        EXPECT_EQ(contentOf(dir / kept), "left") << platform::win::narrow(kept);
    }
    EXPECT_EQ(contentOf(dir / "report.txt"), "new");
}
