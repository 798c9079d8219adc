#include <gtest/gtest.h>

#include "platform/systeminfo.h"
#include "tests/platform/testsupport.h"

// In the tables with a name generator, `name` becomes the end of the test's name, so it must be
// unique within the table and made of letters, digits and underscores.
struct LocaleCase {
    const char* name;
    const char* posix;
    const char* expected;
};

class LocaleFromPosix : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleFromPosix, givesLanguageDashCountry) {
    EXPECT_EQ(platform::localeNameFromPosix(GetParam().posix), GetParam().expected);
}

// "sr_RS.UTF-8@latin" loses codeset and modifier and gets a dash: "sr-RS". What isn't a language
// with a country gives "xx". Three digits pass as a country (es_419), three letters don't
// (en_USA). The composite row has the form in which glibc's setlocale reports categories that
// differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleFromPosix,
    testing::Values(LocaleCase{"plain", "en_US", "en-US"},
                    LocaleCase{"codeset", "de_DE.UTF-8", "de-DE"},
                    LocaleCase{"modifier", "de_DE@euro", "de-DE"},
                    LocaleCase{"both", "sr_RS.UTF-8@latin", "sr-RS"},
                    LocaleCase{"threeLetterLanguage", "fil_PH", "fil-PH"},
                    LocaleCase{"region", "es_419.UTF-8", "es-419"},
                    LocaleCase{"caseNormalised", "EN_us", "en-US"}, LocaleCase{"c", "C", "xx"},
                    LocaleCase{"cUtf8", "C.UTF-8", "xx"}, LocaleCase{"posix", "POSIX", "xx"},
                    LocaleCase{"empty", "", "xx"}, LocaleCase{"noCountry", "en", "xx"},
                    LocaleCase{"longCountry", "en_USA", "xx"},
                    LocaleCase{"garbage", "\xFF_\xFE", "xx"},
                    LocaleCase{"composite", "LC_CTYPE=en_US;LC_TIME=C", "xx"}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
struct LocaleEnvCase {
    const char* name;
    // std::nullopt unsets the variable, while "" leaves it set but empty; the emptyIgnored row
    // depends on the difference.
    std::optional<std::string> lcAll, lcCtype, lang;
    const char* expected;
};

class LocaleName2FromEnvironment : public testing::TestWithParam<LocaleEnvCase> {};

// The test program never calls setlocale, so its locale is "C" and the
// environment decides.
TEST_P(LocaleName2FromEnvironment, followsPosixPrecedence) {
    const LocaleEnvCase& c = GetParam();
    ScopedEnv lcAll("LC_ALL", c.lcAll);
    ScopedEnv lcCtype("LC_CTYPE", c.lcCtype);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(platform::LocaleName2(), c.expected);
}

// LC_ALL beats LC_CTYPE, which beats LANG. An empty LC_ALL counts as unset, so emptyIgnored goes
// on to LANG and gets "nl-NL".
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleName2FromEnvironment,
    testing::Values(LocaleEnvCase{"lang", std::nullopt, std::nullopt, "fr_CA.UTF-8", "fr-CA"},
                    LocaleEnvCase{"ctypeOverLang", std::nullopt, "pt_BR", "fr_CA", "pt-BR"},
                    LocaleEnvCase{"allOverEverything", "ja_JP.UTF-8", "pt_BR", "fr_CA", "ja-JP"},
                    LocaleEnvCase{"emptyIgnored", "", std::nullopt, "nl_NL", "nl-NL"},
                    LocaleEnvCase{"nothingSet", std::nullopt, std::nullopt, std::nullopt, "xx"},
                    LocaleEnvCase{"cLocale", std::nullopt, std::nullopt, "C.UTF-8", "xx"}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

struct OsReleaseCase {
    const char* name;
    const char* text;
    const char* expected;
};

class OsRelease : public testing::TestWithParam<OsReleaseCase> {};

TEST_P(OsRelease, prettyNameIsUnquoted) {
    EXPECT_EQ(platform::prettyNameFromOsRelease(GetParam().text), GetParam().expected);
}

// The escapes row holds PRETTY_NAME="A \"B\" \$C" once the C++ escapes are resolved, and has no
// final newline, so the end of the text must end the line too. XPRETTY_NAME catches a search that
// doesn't tie the key to the start of a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, OsRelease,
    testing::Values(
        OsReleaseCase{"doubleQuoted",
                      "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
                      "Debian GNU/Linux 12 (bookworm)"},
        OsReleaseCase{"singleQuoted", "PRETTY_NAME='Arch Linux'\n", "Arch Linux"},
        OsReleaseCase{"unquoted", "ID=x\nPRETTY_NAME=Plain\n", "Plain"},
        OsReleaseCase{"escapes", "PRETTY_NAME=\"A \\\"B\\\" \\$C\"", "A \"B\" $C"},
        OsReleaseCase{"crLf", "PRETTY_NAME=\"Win\"\r\n", "Win"},
        OsReleaseCase{"missing", "NAME=Debian\n", ""},
        OsReleaseCase{"otherKeyEndingLikeIt", "XPRETTY_NAME=No\n", ""},
        OsReleaseCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The build is free text, so a kernel's "#1 SMP" goes in unchanged; the last argument picks 64-bit
// or 32-bit.
TEST(OperatingSystem, descriptionHasTheWindowsShape) {
    EXPECT_EQ(platform::describeOperatingSystem("Windows 7 Service Pack 1", "6.1", "7601", true),
              "Windows 7 Service Pack 1 (Version 6.1, Build 7601, 64-bit Edition)");
    EXPECT_EQ(platform::describeOperatingSystem("Debian", "6.1.0", "#1 SMP", false),
              "Debian (Version 6.1.0, Build #1 SMP, 32-bit Edition)");
}

// There is no name field here, so the tests are numbered by their place in the table.
struct ReleaseCase {
    unsigned major, minor, build;
    bool workstation;
    const char* expected;
};

class WindowsRelease : public testing::TestWithParam<ReleaseCase> {};

TEST_P(WindowsRelease, nameFollowsVersionAndProductType) {
    const ReleaseCase& c = GetParam();
    EXPECT_EQ(platform::windowsReleaseName(c.major, c.minor, c.build, c.workstation), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsRelease,
                         testing::Values(ReleaseCase{10, 0, 22631, true, "Windows 11"},
                                         ReleaseCase{10, 0, 19045, true, "Windows 10"},
                                         ReleaseCase{10, 0, 20348, false, "Windows Server 2022"},
                                         ReleaseCase{10, 0, 17763, false, "Windows Server 2019"},
                                         ReleaseCase{10, 0, 14393, false, "Windows Server 2016"},
                                         ReleaseCase{6, 3, 9600, true, "Windows 8.1"},
                                         ReleaseCase{6, 1, 7601, true, "Windows 7"},
                                         ReleaseCase{6, 1, 7601, false, "Windows Server 2008 R2"},
                                         ReleaseCase{5, 1, 2600, true, "Windows XP"},
                                         ReleaseCase{0, 0, 0, true, "Windows"}));

TEST(OperatingSystem, thisSystemIsDescribedInThatShape) {
    const std::string text = platform::OperatingSystemDescription();
    EXPECT_TRUE(hasOperatingSystemShape(text)) << text;
}

TEST(MachineId, firstLineTrimmed) {
    TempDir dir;
    writeWholeFile(dir / "machine-id", "0123456789abcdef0123456789abcdef\n");
    EXPECT_EQ(platform::readMachineIdFile(dir / "machine-id"), "0123456789abcdef0123456789abcdef");
    // writeWholeFile writes in binary mode, so the "\r" reaches the reader on Windows as well and
    // has to be trimmed with the blanks.
    writeWholeFile(dir / "two", "  first \r\nsecond\n");
    EXPECT_EQ(platform::readMachineIdFile(dir / "two"), "first");
}

TEST(MachineId, absentOrEmptyGivesEmpty) {
    TempDir dir;
    EXPECT_EQ(platform::readMachineIdFile(dir / "missing"), "");
    writeWholeFile(dir / "empty", "");
    EXPECT_EQ(platform::readMachineIdFile(dir / "empty"), "");
}

#ifndef _WIN32
TEST(MachineId, readsEtcMachineIdAsConfidential) {
    const platform::MachineId id = platform::readMachineId();
    EXPECT_EQ(id.value, platform::readMachineIdFile("/etc/machine-id"));
    EXPECT_TRUE(id.confidential);
}
#endif
