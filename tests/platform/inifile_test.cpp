/*
 * Pins down the INI dialect that platform::IniFile reads, the exact bytes it writes and how it
 * copes with odd files. Some tests parse text in memory and look up values; others go through
 * load, writeString and save in a temporary folder. The expected output has one form: a byte order
 * mark, then the sections in order, each with its header, its keys and a blank line, all with CRLF
 * line ends. The garbage tests tie both halves together, as saved text must load again and
 * serialize to the same bytes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/inifile.h"
#include "tests/platform/testsupport.h"

namespace fs = std::filesystem;

namespace {

// The UTF-8 byte order mark. Serialized text starts with it even when the store is empty, so
// output equal to bom alone means that nothing was read.
const std::string bom = "\xEF\xBB\xBF";

struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    // nullopt means the key is not found, which differs from a key that is there with an empty
    // value.
    std::optional<std::string> expected;
};

class IniRead : public testing::TestWithParam<ReadCase> {};

}  // namespace

TEST_P(IniRead, readsTheValueTheDialectGives) {
    const ReadCase& c = GetParam();
    // The name plays no part, because parse works on the text it is given and nothing is loaded or
    // saved.
    platform::IniFile ini("unused.ini");
    ini.parse(c.file);
    EXPECT_EQ(ini.value(c.section, c.key), c.expected);
}

// A line is split at its first equals sign, so "url=a=b=c" gives "a=b=c", and blanks and control
// characters are trimmed from both parts. "[Settings] x" is no header, so the MD5 line after it
// belongs to no section and is dropped. A byte order mark is skipped only at the very start;
// inside the text it becomes part of the key name, and looking up "k" finds nothing. Of two equal
// keys the first wins, while a repeated section adds to the earlier one.
INSTANTIATE_TEST_SUITE_P(
    Dialect, IniRead,
    testing::Values(
        ReadCase{"plain", "[Settings]\r\nCase=Uppercase\r\n", "Settings", "Case", "Uppercase"},
        ReadCase{"bomSkipped", bom + "[Settings]\r\nMD5=OFF\r\n", "Settings", "MD5", "OFF"},
        ReadCase{"lfOnly", "[Settings]\nMD5=OFF\n", "Settings", "MD5", "OFF"},
        ReadCase{"crOnly", "[Settings]\rMD5=OFF\rSHA1=ON", "Settings", "SHA1", "ON"},
        ReadCase{"noFinalLineEnd", "[Settings]\r\nMD5=OFF", "Settings", "MD5", "OFF"},
        ReadCase{"sectionNameIgnoresCase", "[settings]\r\nCase=Uppercase\r\n", "Settings", "Case",
                 "Uppercase"},
        ReadCase{"keyNameIgnoresCase", "[Settings]\r\ncase=Uppercase\r\n", "Settings", "CASE",
                 "Uppercase"},
        ReadCase{"valueKeepsCase", "[Settings]\r\nCase=uppercase\r\n", "Settings", "Case",
                 "uppercase"},
        ReadCase{"blanksAroundEquals", "[Settings]\r\n  MD5 \t=  OFF  \r\n", "Settings", "MD5",
                 "OFF"},
        ReadCase{"blanksInSectionLine", "  [  Settings  ]  \r\nMD5=OFF\r\n", "Settings", "MD5",
                 "OFF"},
        ReadCase{"valueSplitAtFirstEquals", "[S]\r\nurl=a=b=c\r\n", "S", "url", "a=b=c"},
        ReadCase{"emptyValue", "[Settings]\r\nMD5=\r\n", "Settings", "MD5", ""},
        ReadCase{"keyWithoutEquals", "[Settings]\r\nMD5\r\n", "Settings", "MD5", ""},
        ReadCase{"commentIgnored", "[Settings]\r\n;MD5=OFF\r\n", "Settings", ";MD5", std::nullopt},
        ReadCase{"indentedComment", "[Settings]\r\n   ; MD5=OFF\r\n", "Settings", "MD5",
                 std::nullopt},
        ReadCase{"hashIsNoComment", "[Settings]\r\n#MD5=OFF\r\n", "Settings", "#MD5", "OFF"},
        ReadCase{"beforeFirstSectionIgnored", "MD5=OFF\r\n[Settings]\r\n", "Settings", "MD5",
                 std::nullopt},
        ReadCase{"repeatedSectionContinues",
                 "[Settings]\r\nA=1\r\n[Other]\r\n[SETTINGS]\r\nB=2\r\n", "Settings", "B", "2"},
        ReadCase{"firstDuplicateKeyWins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        ReadCase{"keyInOtherSection", "[Other]\r\nMD5=OFF\r\n", "Settings", "MD5", std::nullopt},
        ReadCase{"bracketNotAtEnd", "[Settings] x\r\nMD5=OFF\r\n", "Settings", "MD5", std::nullopt},
        ReadCase{"emptyText", "", "Settings", "MD5", std::nullopt},
        ReadCase{"bomOnly", bom, "Settings", "MD5", std::nullopt},
        ReadCase{"bomInsideLineNotSkipped", "[S]\r\n" + bom + "k=1\r\n", "S", "k", std::nullopt},
        ReadCase{"nonAsciiKeptAsBytes", "[S]\r\nname=P\xC3\xA9ndrel\r\n", "S", "name",
                 "P\xC3\xA9ndrel"},
        ReadCase{"controlCharactersTrimmed", "[S]\r\n\x01k=v\x02\r\n", "S", "k", "v"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, partExampleByteForByte) {
    TempDir dir;
    platform::IniFile ini(dir / "settings.ini");
    ini.load();
    ini.writeString("Settings", "Case", "Uppercase");
    ini.save();
    ini.writeString("Settings", "MD5", "OFF");
    ini.save();
    // The second save replaces the file and doesn't append to it: there is one byte order mark and
    // one header, and the later key follows the earlier one.
    EXPECT_EQ(readWholeFile(dir / "settings.ini"),
              "\xEF\xBB\xBF[Settings]\r\nCase=Uppercase\r\nMD5=OFF\r\n\r\n");
    // No helper file may stay behind in the folder after a save.
    EXPECT_TRUE(folderHasOnly(dir.path(), {"settings.ini"}));
}

TEST(IniFile, missingFileGivesEmptyStoreAndCreatesNothing) {
    TempDir dir;
    platform::IniFile ini(dir / "settings.ini");
    ini.load();
    EXPECT_EQ(ini.readString("Settings", "Case", "fallback"), "fallback");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Names already in the file keep their spelling: writing "Settings" and "md5" changes the value
// under "[settings]" and "MD5". A new key goes to the end of its section and a new section to the
// end of the file. The comment line is not written back, "zeta = 1" loses its blanks, and "flag"
// stays without an equals sign.
TEST(IniFile, roundTripKeepsUnknownSectionsAndKeysInOrder) {
    TempDir dir;
    writeWholeFile(dir / "settings.ini",
                   "; comment\r\n[Extra]\r\nzeta = 1\r\nflag\r\n\r\n[settings]\r\nMD5=OFF\r\n"
                   "Mine=x\r\n");
    platform::IniFile ini(dir / "settings.ini");
    ini.load();
    ini.writeString("Settings", "md5", "ON");
    ini.writeString("Settings", "Case", "Lowercase");
    ini.writeString("New", "k", "v");
    ini.save();
    EXPECT_EQ(readWholeFile(dir / "settings.ini"),
              bom +
                  "[Extra]\r\nzeta=1\r\nflag\r\n\r\n[settings]\r\nMD5=ON\r\nMine=x\r\n"
                  "Case=Lowercase\r\n\r\n[New]\r\nk=v\r\n\r\n");

    platform::IniFile again(dir / "settings.ini");
    again.load();
    // Output that is loaded again must serialize to the same text, otherwise the file would change
    // with each load and save.
    EXPECT_EQ(again.serialize(), ini.serialize());
}

TEST(IniFile, keyWithoutValueGainsOneWhenWritten) {
    platform::IniFile ini("unused.ini");
    ini.parse("[S]\r\nflag\r\n");
    ini.writeString("S", "FLAG", "1");
    EXPECT_EQ(ini.serialize(), bom + "[S]\r\nflag=1\r\n\r\n");
}

// Nothing was saved, so there is no file to load. The value set in memory must be gone all the
// same, as load starts from an empty store.
TEST(IniFile, loadReplacesEarlierContent) {
    TempDir dir;
    platform::IniFile ini(dir / "settings.ini");
    ini.writeString("S", "k", "v");
    ini.load();
    EXPECT_EQ(ini.value("S", "k"), std::nullopt);
}

// A folder at the path is treated like a missing file: load doesn't throw.
TEST(IniFile, folderInPlaceOfTheFileReadsAsEmpty) {
    TempDir dir;
    fs::create_directory(dir / "settings.ini");
    platform::IniFile ini(dir / "settings.ini");
    ini.load();
    EXPECT_EQ(ini.serialize(), bom);
}

// What lies at the settings path may be anything; only a regular file up to
// the cap is read, and reading never waits or fills memory. The path is
// left as it was.
struct UnsafeCase {
    const char* name;
    // Puts something at `file`; "[Settings]\r\nMD5=OFF" when it is a file.
    std::function<void(const fs::path& file)> make;
    bool read;  // whether MD5=OFF is seen
};

class IniLoadSafety : public testing::TestWithParam<UnsafeCase> {};

TEST_P(IniLoadSafety, readsOnlyARegularFileUpToTheCap) {
    TempDir dir;
    const fs::path file = dir / "settings.ini";
    GetParam().make(file);
    // symlink_status describes the link itself and not its target, so a link replaced by a regular
    // file would be noticed.
    const auto before = fs::symlink_status(file).type();
    // file_size is asked only for a regular file, since it fails on a folder or a fifo. Zero then
    // means there is no size to compare. For a link to a regular file this is the size of the
    // target.
    const std::uintmax_t size = fs::is_regular_file(file) ? fs::file_size(file) : 0;

    platform::IniFile ini(file);
    ini.load();
    EXPECT_EQ(ini.value("Settings", "MD5"),
              GetParam().read ? std::optional<std::string>("OFF") : std::nullopt);
    if (!GetParam().read) {
        // A refused file must leave nothing at all in the store. Reading an oversized file up to
        // the cap and keeping that part would fail here.
        EXPECT_EQ(ini.serialize(), bom);
    }
    EXPECT_EQ(fs::symlink_status(file).type(), before);
    if (size != 0) {
        EXPECT_EQ(fs::file_size(file), size);
    }
}

// The settings text padded with a comment line to exactly `size` bytes.
std::string settingsOfSize(std::size_t size) {
    std::string text = "[Settings]\r\nMD5=OFF\r\n;";
    // The fixed text takes 22 bytes, so a size of 30 adds 8 fillers. A size below 22 would wrap
    // around in the unsigned subtraction. The filler sits in a comment line, so it changes the
    // length and not the settings.
    text.append(size - text.size(), 'x');
    return text;
}

// Built in a function so that the cases needing fifos and symbolic links can be added only where
// they are available.
std::vector<UnsafeCase> unsafeCases() {
    std::vector<UnsafeCase> cases = {
        {"atTheCap",
         [](const fs::path& file) {
             // The cap is inclusive: a file of exactly this size is read, and one byte more makes
             // load refuse the whole file.
             writeWholeFile(file, settingsOfSize(platform::kMaxIniFileBytes));
         },
         true},
        {"overTheCap",
         [](const fs::path& file) {
             writeWholeFile(file, settingsOfSize(platform::kMaxIniFileBytes + 1));
         },
         false},
        {"folder", [](const fs::path& file) { fs::create_directory(file); }, false},
    };
#ifndef _WIN32
    // Without O_NONBLOCK the open waits for a writer that never comes.
    cases.push_back(
        {"fifo", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, false});
    // Reading /dev/zero never reaches an end, so the kind of file behind the link has to be
    // checked and not just the link.
    cases.push_back({"linkToDevZero",
                     [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, false});
    cases.push_back({"linkToRegularFile",
                     [](const fs::path& file) {
                         // A link as such is accepted when it leads to a regular file.
                         writeWholeFile(file.parent_path() / "real.ini",
                                        "[Settings]\r\nMD5=OFF\r\n");
                         // A relative link target is resolved from the folder of the link, so it
                         // finds the file written just before.
                         fs::create_symlink("real.ini", file);
                     },
                     true});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Paths, IniLoadSafety, testing::ValuesIn(unsafeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Section lookup is by an index: a file of many distinct sections still reads
// every one, in order, with names matched without regard to case.
TEST(IniFile, manySectionsAllReadInOrder) {
    // Enough sections to make a linear search show: comparing every header with all earlier ones
    // would take about 3.2 billion comparisons (80000 * 80000 / 2).
    constexpr int count = 80000;
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "[Section" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
    }
    text += "[SECTION0]\r\nmore=yes\r\n";  // continues the first
    // The text comes to just under 2 million bytes: 15 fixed ones for each section plus its number
    // written twice.
    ASSERT_LE(text.size(), platform::kMaxIniFileBytes * 2);
    platform::IniFile ini("unused.ini");
    ini.parse(text);
    for (const int i : {0, 1, count / 2, count - 1}) {
        EXPECT_EQ(ini.value("section" + std::to_string(i), "K"), std::to_string(i)) << i;
    }
    EXPECT_EQ(ini.value("Section0", "more"), "yes");
    // Numbers run from 0 to count - 1, so count is the first one that must not be found.
    EXPECT_EQ(ini.value("Section" + std::to_string(count), "k"), std::nullopt);

    // The different case must still find Section7, so the key lands in its place between Section6
    // and Section8. A section that doesn't exist yet is added after the last one.
    ini.writeString("section7", "new", "1");
    ini.writeString("Added", "k", "v");
    const std::string out = ini.serialize();
    EXPECT_TRUE(out.starts_with(bom + "[Section0]\r\nk=0\r\nmore=yes\r\n\r\n[Section1]\r\n"));
    EXPECT_NE(out.find("[Section7]\r\nk=7\r\nnew=1\r\n\r\n[Section8]"), std::string::npos);
    EXPECT_TRUE(out.ends_with("[Section79999]\r\nk=79999\r\n\r\n[Added]\r\nk=v\r\n\r\n"));
}

// Garbage never crashes and reads as well as the rules allow.
struct GarbageCase {
    const char* name;
    std::string bytes;
};

class IniGarbage : public testing::TestWithParam<GarbageCase> {};

TEST_P(IniGarbage, loadsWithoutCrashAndStillSaves) {
    TempDir dir;
    writeWholeFile(dir / "settings.ini", GetParam().bytes);
    platform::IniFile ini(dir / "settings.ini");
    ini.load();
    // Writing a known key shows that the store is still usable after garbage, whether or not a
    // Settings section was recognized in it.
    ini.writeString("Settings", "MD5", "OFF");
    ini.save();
    platform::IniFile again(dir / "settings.ini");
    again.load();
    EXPECT_EQ(again.value("Settings", "MD5"), "OFF");
    EXPECT_EQ(again.serialize(), ini.serialize());
}

std::string binaryBytes() {
    std::string bytes;
    for (int round = 0; round < 64; ++round) {
        for (int c = 0; c < 256; ++c) {
            // As 7 is odd, c * 7 takes each of the 256 byte values once in a round, including line
            // ends, brackets and equals signs. The round number shifts the starting point, and 64
            // rounds give 16384 bytes.
            bytes += static_cast<char>((c * 7 + round) & 0xFF);
        }
    }
    return bytes;
}

// Texts with NUL bytes need an explicit length, because a plain literal would end at the first
// NUL; the 19 stops right after "B", before the last line end. The long line leaves room for what
// the test adds: the file starts at 47 bytes under the cap and is 31 under it once saved, so it
// can still be loaded again.
INSTANTIATE_TEST_SUITE_P(
    Files, IniGarbage,
    testing::Values(
        GarbageCase{"binary", binaryBytes()},
        GarbageCase{"nulBytes", std::string("[Settings]\0\0\r\nA\0=\0B\r\n", 19)},
        GarbageCase{"invalidUtf8",
                    "[Settings]\r\n\xFF\xFE\xC0\x80=\xED\xA0\x80\r\n"
                    "\xC3=\xE2\x82\r\n"},
        GarbageCase{"longLineJustUnderTheCap",
                    "[Settings]\r\nlong=" + std::string(platform::kMaxIniFileBytes - 64, 'x')},
        GarbageCase{"noSections", "Case=Uppercase\r\nMD5=OFF\r\njust text\r\n"},
        GarbageCase{"onlyBrackets", "[\r\n]\r\n[]\r\n[[]]\r\n=\r\n=="},
        GarbageCase{"halfBom", "\xEF\xBB[Settings]\r\nMD5=ON\r\n"},
        GarbageCase{"binaryThenASectionWithoutLineEnd",
                    std::string("\x00\xff\xfe[Set\x01tings]", 14)},
        GarbageCase{"binaryThenAnUnclosedSection", std::string("\x00\xff\xfe[Set\x01tings\n", 14)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, binaryKeysSurviveARoundTrip) {
    platform::IniFile ini("unused.ini");
    // Neither the key nor the value is valid UTF-8, and both must stay as raw bytes. Trimming has
    // to treat them as unsigned: with a signed char, 0xFF is -1 and would pass for a control
    // character.
    ini.parse("[S]\r\n\xFF\xFE=\xC0\x80\r\n");
    EXPECT_EQ(ini.value("S", "\xFF\xFE"), "\xC0\x80");
}

TEST(IniFile, failedSaveThrowsAndKeepsTheOldFile) {
    TempDir dir;
    // The parent folder doesn't exist and save is not expected to create it, so it has to throw
    // and leave nothing behind.
    platform::IniFile ini(dir / "missing" / "settings.ini");
    ini.writeString("Settings", "MD5", "OFF");
    EXPECT_THROW(ini.save(), std::runtime_error);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}
