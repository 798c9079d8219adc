/*
 * Keeps the letter case and the digests' on/off switches as text values in one ini section.
 * Construction loads the file into memory, and the getters answer from that copy without touching
 * the disk. Both setters go through store, which loads, changes one key and saves, in that order.
 */
#include "app/appsettings.h"

#include "platform/atomicfile.h"
#include "platform/fileinfo.h"
#include "platform/folders.h"

namespace {
constexpr const char* kSection = "Settings";
constexpr const char* kCaseKey = "Case";
}  // namespace

std::filesystem::path AppSettings::locateFolder(const std::filesystem::path& exeDir,
                                                const std::string& company,
                                                const std::string& product) {
    return platform::ChooseSettingsFolder(exeDir, company, product);
}

// The path for ini_ is built from folder_, not from the moved-from parameter; this relies on
// folder_ being declared before ini_.
AppSettings::AppSettings(std::filesystem::path folder)
    : folder_(std::move(folder)), ini_(folder_ / "settings.ini") {
    platform::removeStaleTemporaryFiles(folder_);
    ini_.load();
}

LetterCase AppSettings::letterCase() const {
    return ini_.readString(kSection, kCaseKey, "") == "Uppercase" ? LetterCase::Upper
                                                                  : LetterCase::Lower;
}

bool AppSettings::isEnabled(Digest digest) const {
    return ini_.readString(kSection, factsOf(digest).settingsKey, "") != "OFF";
}

void AppSettings::storeLetterCase(LetterCase value) {
    store(kCaseKey, value == LetterCase::Upper ? "Uppercase" : "Lowercase");
}

void AppSettings::storeEnabled(Digest digest, bool on) {
    store(factsOf(digest).settingsKey, on ? "ON" : "OFF");
}

void AppSettings::store(std::string_view key, const char* value) {
    // Read again first: another window of the program may have changed other
    // keys since this one started, and they stay as the file holds them.
    ini_.load();
    // Must stay between load and save: a load after it could replace the new value with the file's
    // old one.
    ini_.writeString(kSection, key, value);
    ini_.save();
}

void AppSettings::deleteFile() const {
    platform::removeFile(ini_.path());
}
