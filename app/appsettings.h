// The user's settings file "settings.ini": where it lives, what it holds, and
// how a change is stored. The window applies the values; this class only
// reads and writes them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/lettercase.h"
#include "engine/digest.h"
#include "platform/inifile.h"

class AppSettings {
public:
    // The folder that holds "settings.ini" (SettingsFolder): the program's own
    // folder when it is writable, else the per-user folder of the company and
    // product. Ends in a separator.
    static std::filesystem::path locateFolder(const std::filesystem::path& exeDir,
                                              const std::string& company,
                                              const std::string& product);

    // The store over folder + "settings.ini", read at once. A missing,
    // unreadable or garbled file gives the defaults for what can't be read.
    // Temporary files that a killed write left in the folder are removed.
    explicit AppSettings(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path filePath() const { return ini_.path(); }

    // Exactly "Uppercase" gives upper case; anything else lower case.
    LetterCase letterCase() const;
    // Exactly "OFF" switches a digest off; anything else, or no key, on.
    // The key is the digest's settings key ("CRC32", "MD5", ...).
    bool isEnabled(Digest digest) const;

    // Store the value and rewrite the whole file: the file as it is now
    // (another window may have written it since), with this one value
    // changed. The value stays in the store even when the write fails; then
    // std::runtime_error names the file and the reason.
    void storeLetterCase(LetterCase value);
    void storeEnabled(Digest digest, bool on);

    // Deletes the file (Reset to Defaults); failures are ignored.
    void deleteFile() const;

private:
    void store(std::string_view key, const char* value);

    std::filesystem::path folder_;
    platform::IniFile ini_;
};
