// An INI store in the dialect the settings file uses: UTF-8 with the
// byte-order mark skipped on read and written on save; lines trimmed; ";"
// comments and empty lines ignored; "[name]" opens a section (a repeated one
// continues the first); "key = value" split at the first "="; a line without
// "=" is a key without value; lines before the first section ignored;
// section and key names matched without regard to ASCII letter case, values
// exactly. Only a regular file of at most kMaxIniFileBytes is read; anything
// else reads as missing. Saving writes every section in order with its keys
// in order, an empty line after each section, CR LF line ends, and replaces
// the file through writeFileAtomically.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Far above any file the program writes itself; a larger one is taken for
// something that isn't ours and read as missing.
constexpr std::size_t kMaxIniFileBytes = 1024 * 1024;

class IniFile {
public:
    // An empty store over `path`; nothing is read yet.
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // Reads the file. A missing or unreadable file, one that is not a regular
    // file, or one over kMaxIniFileBytes leaves the store empty and is no
    // error; garbage is read as well as the rules allow. Time is linear in
    // the file's size.
    void load();
    // Parses text in the dialect (replaces the store's content).
    void parse(std::string_view text);

    // The first matching key's value; empty text for a key without "=".
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           const std::string& fallback) const;
    // Sets a value; a new key goes to the end of its section, a new section
    // to the end of the store.
    void writeString(std::string_view section, std::string_view key, std::string value);

    // The file's bytes as save() writes them.
    std::string serialize() const;
    // Writes the whole store. Throws std::runtime_error whose message names
    // the file and the system's reason; the old file is then left untouched.
    void save() const;

private:
    struct Entry {
        std::string key;
        std::string value;
        bool hasValue = true;  // false for a line without "=", written back as it was
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    Section* findSection(std::string_view name);
    const Section* findSection(std::string_view name) const;
    Section& addSection(std::string_view name);

    std::filesystem::path path_;
    std::vector<Section> sections_;  // in file order
    // Section name, matched without regard to ASCII case -> index in
    // sections_, so that a file of many sections is read in linear time.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct SameName {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::unordered_map<std::string, std::size_t, NameHash, SameName> sectionIndex_;
};

}  // namespace platform
