#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "platform/updatestore.h"
#include "tests/platform/testsupport.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// The registry is shared by all programs of the user, so two random numbers keep parallel runs and
// leftovers of an aborted run apart.
std::string uniqueSubkey() {
    std::random_device random;
    return "PENDRELTEST" + std::to_string(random()) + std::to_string(random());
}

}  // namespace

// The same cases run on the registry (Windows) and on the INI file (POSIX,
// in a temporary XDG_CONFIG_HOME).
class UpdateStore : public testing::Test {
protected:
    // The subkey member still exists while this body runs. On POSIX there is nothing to do here,
    // as the TempDir member takes the file away.
    ~UpdateStore() override {
#ifdef _WIN32
        const std::string key = "SOFTWARE\\Microsoft\\TL\\ServiceModules\\" + subkey;
        RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
#endif
    }

    std::unique_ptr<platform::UpdateStateStore> open() {
        return platform::openUpdateStateStore(subkey);
    }

    const std::string subkey = uniqueSubkey();
#ifndef _WIN32
    // Must stay above `xdg`, whose initialiser needs the path. Destruction runs the other way
    // round: the variable is restored first, then the folder goes.
    TempDir config;
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().string()};
    fs::path file() const {
        return config / "TL" / "ServiceModules" / (subkey + ".ini");
    }
#endif
};

// A failed readString must leave the caller's variable alone, hence the "untouched" marker.
TEST_F(UpdateStore, missingValuesReadAsAbsentAndDefaults) {
    auto store = open();
    std::string value = "untouched";
    EXPECT_FALSE(store->readString("LastUpdateCheck", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(store->readInteger("ShowUpdate", 1), 1);
}

// Each write goes through a temporary store that is gone at the end of its statement. Names are
// matched without regard to case, and a stored empty string counts as present, unlike a missing
// one.
TEST_F(UpdateStore, stringsSurviveReopening) {
    open()->writeString("CurrentURL", "A1B2C3");
    open()->writeString("InstalledVersion", "2.3");
    open()->writeString("Empty", "");
    open()->writeString("Text", "P\xC3\xA9ndrel \xE2\x82\xAC");
    auto store = open();
    std::string value;
    EXPECT_TRUE(store->readString("CurrentURL", value));
    EXPECT_EQ(value, "A1B2C3");
    EXPECT_TRUE(store->readString("installedversion", value));
    EXPECT_EQ(value, "2.3");
    EXPECT_TRUE(store->readString("Empty", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(store->readString("Text", value));
    EXPECT_EQ(value, "P\xC3\xA9ndrel \xE2\x82\xAC");
}

TEST_F(UpdateStore, overwritingReplacesTheValue) {
    auto store = open();
    store->writeString("CurrentVersion", "2.4");
    store->writeString("CurrentVersion", "2.5");
    std::string value;
    EXPECT_TRUE(open()->readString("CurrentVersion", value));
    EXPECT_EQ(value, "2.5");
}

TEST_F(UpdateStore, integersAreStoredAsDecimalText) {
    auto store = open();
    store->writeInteger("HowMany", 17);
    store->writeInteger("Negative", -3);
    std::string text;
    EXPECT_TRUE(store->readString("HowMany", text));
    EXPECT_EQ(text, "17");
    EXPECT_EQ(store->readInteger("HowMany", 0), 17);
    EXPECT_EQ(store->readInteger("Negative", 0), -3);
}

struct IntegerCase {
    const char* name;
    const char* stored;
    int expected;  // with fallback 42
};

// Adds the parameter through WithParamInterface because UpdateStore is already a testing::Test;
// TestWithParam would bring in a second one.
class UpdateStoreInteger : public UpdateStore, public testing::WithParamInterface<IntegerCase> {};

TEST_P(UpdateStoreInteger, malformedTextGivesTheFallback) {
    open()->writeString("ShowUpdate", GetParam().stored);
    EXPECT_EQ(open()->readInteger("ShowUpdate", 42), GetParam().expected);
}

// No stored number is 42, so that result can only be the fallback. 99999999999 is above the
// largest 32-bit int, 2147483647, and must not be cut to fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateStoreInteger,
    testing::Values(IntegerCase{"zero", "0", 0}, IntegerCase{"plusSign", "+5", 5},
                    IntegerCase{"minus", "-1", -1}, IntegerCase{"empty", "", 42},
                    IntegerCase{"letters", "abc", 42}, IntegerCase{"trailingText", "12x", 42},
                    IntegerCase{"overflow", "99999999999", 42}, IntegerCase{"fraction", "1.5", 42},
                    IntegerCase{"plusAlone", "+", 42}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
TEST_F(UpdateStore, openingCreatesTheIniFile) {
    open();
    EXPECT_TRUE(fs::is_regular_file(file()));
}

TEST_F(UpdateStore, valuesLiveInTheSettingsSection) {
    auto store = open();
    store->writeInteger("HowMany", 1);
    store->writeString("InstalledVersion", "2.3");
    // Compares exact bytes: a UTF-8 byte order mark, CR LF line ends even on POSIX, and a blank
    // line after the section.
    EXPECT_EQ(readWholeFile(file()),
              "\xEF\xBB\xBF[Settings]\r\nHowMany=1\r\nInstalledVersion=2.3\r\n\r\n");
}

// `first` was opened before the write, so a store that read its file just once, on opening, would
// give the fallback 1 here.
TEST_F(UpdateStore, writesOfAnotherInstanceAreSeen) {
    auto first = open();
    auto second = open();
    second->writeString("ShowUpdate", "0");
    EXPECT_EQ(first->readInteger("ShowUpdate", 1), 0);
}

TEST_F(UpdateStore, unopenableFolderThrows) {
    writeWholeFile(config / "TL", "not a folder");
    EXPECT_THROW(open(), std::runtime_error);
}

// HOME names a plain file, so no folder can be made below it either. Both variables are restored
// before the fixture restores its own.
TEST_F(UpdateStore, noConfigFolderThrows) {
    ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", (config / "file").string());
    writeWholeFile(config / "file", "");
    EXPECT_THROW(open(), std::runtime_error);
}

// The folder is swapped for a file after a successful open, so the error arises in the write
// itself. Reading in the same state reports absence and doesn't throw.
TEST_F(UpdateStore, failedWriteThrowsAndReadsGiveAbsent) {
    auto store = open();
    fs::remove_all(config / "TL");
    writeWholeFile(config / "TL", "not a folder");
    EXPECT_THROW(store->writeString("HowMany", "1"), std::runtime_error);
    std::string value;
    EXPECT_FALSE(store->readString("HowMany", value));
}
#endif
