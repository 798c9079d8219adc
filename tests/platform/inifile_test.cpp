#include <gtest/gtest.h>

#include <stdexcept>

#include "inifile.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

const std::string bom = "\xEF\xBB\xBF";

struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

class IniRead : public testing::TestWithParam<ReadCase> {};

}  // namespace

TEST_P(IniRead, readsTheValueTheDialectGives) {
    const ReadCase& c = GetParam();
    IniFile ini("unused.ini");
    ini.parse(c.file);
    EXPECT_EQ(ini.value(c.section, c.key), c.expected);
}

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
    IniFile ini(dir / "settings.ini");
    ini.load();
    ini.writeString("Settings", "Case", "Uppercase");
    ini.save();
    ini.writeString("Settings", "MD5", "OFF");
    ini.save();
    EXPECT_EQ(readWholeFile(dir / "settings.ini"),
              "\xEF\xBB\xBF[Settings]\r\nCase=Uppercase\r\nMD5=OFF\r\n\r\n");
    EXPECT_TRUE(folderHasOnly(dir.path(), {"settings.ini"}));
}

TEST(IniFile, missingFileGivesEmptyStoreAndCreatesNothing) {
    TempDir dir;
    IniFile ini(dir / "settings.ini");
    ini.load();
    EXPECT_EQ(ini.readString("Settings", "Case", "fallback"), "fallback");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(IniFile, roundTripKeepsUnknownSectionsAndKeysInOrder) {
    TempDir dir;
    writeWholeFile(dir / "settings.ini",
                   "; comment\r\n[Extra]\r\nzeta = 1\r\nflag\r\n\r\n[settings]\r\nMD5=OFF\r\n"
                   "Mine=x\r\n");
    IniFile ini(dir / "settings.ini");
    ini.load();
    ini.writeString("Settings", "md5", "ON");
    ini.writeString("Settings", "Case", "Lowercase");
    ini.writeString("New", "k", "v");
    ini.save();
    EXPECT_EQ(readWholeFile(dir / "settings.ini"),
              bom +
                  "[Extra]\r\nzeta=1\r\nflag\r\n\r\n[settings]\r\nMD5=ON\r\nMine=x\r\n"
                  "Case=Lowercase\r\n\r\n[New]\r\nk=v\r\n\r\n");

    IniFile again(dir / "settings.ini");
    again.load();
    EXPECT_EQ(again.serialize(), ini.serialize());
}

TEST(IniFile, keyWithoutValueGainsOneWhenWritten) {
    IniFile ini("unused.ini");
    ini.parse("[S]\r\nflag\r\n");
    ini.writeString("S", "FLAG", "1");
    EXPECT_EQ(ini.serialize(), bom + "[S]\r\nflag=1\r\n\r\n");
}

TEST(IniFile, loadReplacesEarlierContent) {
    TempDir dir;
    IniFile ini(dir / "settings.ini");
    ini.writeString("S", "k", "v");
    ini.load();
    EXPECT_EQ(ini.value("S", "k"), std::nullopt);
}

TEST(IniFile, folderInPlaceOfTheFileReadsAsEmpty) {
    TempDir dir;
    fs::create_directory(dir / "settings.ini");
    IniFile ini(dir / "settings.ini");
    ini.load();
    EXPECT_EQ(ini.serialize(), bom);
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
    IniFile ini(dir / "settings.ini");
    ini.load();
    ini.writeString("Settings", "MD5", "OFF");
    ini.save();
    IniFile again(dir / "settings.ini");
    again.load();
    EXPECT_EQ(again.value("Settings", "MD5"), "OFF");
    EXPECT_EQ(again.serialize(), ini.serialize());
}

std::string binaryBytes() {
    std::string bytes;
    for (int round = 0; round < 64; ++round) {
        for (int c = 0; c < 256; ++c) {
            bytes += static_cast<char>((c * 7 + round) & 0xFF);
        }
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniGarbage,
    testing::Values(GarbageCase{"binary", binaryBytes()},
                    GarbageCase{"nulBytes", std::string("[Settings]\0\0\r\nA\0=\0B\r\n", 19)},
                    GarbageCase{"invalidUtf8",
                                "[Settings]\r\n\xFF\xFE\xC0\x80=\xED\xA0\x80\r\n"
                                "\xC3=\xE2\x82\r\n"},
                    GarbageCase{"tenMegabyteLine",
                                "[Settings]\r\nlong=" + std::string(10 * 1024 * 1024, 'x')},
                    GarbageCase{"noSections", "Case=Uppercase\r\nMD5=OFF\r\njust text\r\n"},
                    GarbageCase{"onlyBrackets", "[\r\n]\r\n[]\r\n[[]]\r\n=\r\n=="},
                    GarbageCase{"halfBom", "\xEF\xBB[Settings]\r\nMD5=ON\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, binaryKeysSurviveARoundTrip) {
    IniFile ini("unused.ini");
    ini.parse("[S]\r\n\xFF\xFE=\xC0\x80\r\n");
    EXPECT_EQ(ini.value("S", "\xFF\xFE"), "\xC0\x80");
}

class AtomicWrite : public testing::Test {
protected:
    TempDir dir;
};

TEST_F(AtomicWrite, replacesTheWholeFile) {
    writeWholeFile(dir / "settings.ini", std::string(1000, 'o'));
    writeFileAtomically(dir / "settings.ini", "new");
    EXPECT_EQ(readWholeFile(dir / "settings.ini"), "new");
    EXPECT_TRUE(folderHasOnly(dir.path(), {"settings.ini"}));
}

#ifndef _WIN32
TEST_F(AtomicWrite, keepsThePermissionsOfTheReplacedFile) {
    writeWholeFile(dir / "settings.ini", "old");
    fs::permissions(dir / "settings.ini",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    writeFileAtomically(dir / "settings.ini", "new");
    EXPECT_EQ(fs::status(dir / "settings.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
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
        writeFileAtomically(target, "data");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("Cannot create file \"" + target.string() + "\". ", 0), 0u)
            << message;
        const std::string prefix = "Cannot create file \"" + target.string() + "\". ";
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

TEST(IniFile, failedSaveThrowsAndKeepsTheOldFile) {
    TempDir dir;
    IniFile ini(dir / "missing" / "settings.ini");
    ini.writeString("Settings", "MD5", "OFF");
    EXPECT_THROW(ini.save(), std::runtime_error);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}
