#include "app/appsettings.h"

#include "platform/fileinfo.h"
#include "platform/folders.h"

namespace {
constexpr const char* kSection = "Settings";
constexpr const char* kCaseKey = "Case";
}  // namespace

std::filesystem::path AppSettings::locateFolder(const std::filesystem::path& exeDir,
                                                const std::string& company,
                                                const std::string& product) {
    return ChooseSettingsFolder(exeDir, company, product);
}

AppSettings::AppSettings(std::filesystem::path folder)
    : folder_(std::move(folder)), ini_(folder_ / "settings.ini") {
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
    ini_.writeString(kSection, kCaseKey, value == LetterCase::Upper ? "Uppercase" : "Lowercase");
    ini_.save();
}

void AppSettings::storeEnabled(Digest digest, bool on) {
    ini_.writeString(kSection, factsOf(digest).settingsKey, on ? "ON" : "OFF");
    ini_.save();
}

void AppSettings::deleteFile() const {
    platform::removeFile(ini_.path());
}
