/*
 * Turns raw system facts into the texts of the system report: a description line, a machine id, a
 * locale name and a release name. Apart from the machine id reader, which opens the file it is
 * given, the functions work only on their arguments, so results don't depend on the machine they
 * run on. Input that can't be understood gives an empty string, "xx" or plain "Windows".
 */
#include "platform/systeminfo.h"

#include <fstream>

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view text) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // be trimmed like blanks.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// os-release values follow shell quoting: "..." with backslash escapes, or '...'.
std::string unquoteShellValue(std::string_view value) {
    // The size test keeps a lone quote from serving as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
        std::string out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The character after a backslash is taken as it stands, so \" gives a bare quote; a
            // backslash at the very end is kept.
            if (value[i] == '\\' && i + 1 < value.size()) {
                ++i;
            }
            out += value[i];
        }
        return out;
    }
    return std::string(value);
}

}  // namespace

namespace platform {

std::string describeOperatingSystem(std::string_view name, std::string_view version,
                                    std::string_view build, bool is64Bit) {
    std::string text(name);
    text += " (Version ";
    text += version;
    text += ", Build ";
    text += build;
    text += is64Bit ? ", 64-bit Edition)" : ", 32-bit Edition)";
    return text;
}

std::string readMachineIdFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return {};
    }
    return std::string(trim(line));
}

std::string localeNameFromPosix(std::string_view name) {
    // With neither mark present the search gives npos, and substr keeps the whole name.
    name = name.substr(0, name.find_first_of(".@"));
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) {
        return "xx";
    }
    const std::string_view language = name.substr(0, underscore);
    const std::string_view country = name.substr(underscore + 1);
    bool valid = language.size() >= 2 && language.size() <= 3;
    for (char c : language) {
        valid = valid && isAsciiLetter(c);
    }
    bool letters = country.size() == 2;
    for (char c : country) {
        letters = letters && isAsciiLetter(c);
    }
    // Either form of country passes: "es_419" gives "es-419", while "en_USA" fails both tests and
    // gives "xx".
    bool digits = country.size() == 3;  // UN M.49 regions such as es_419
    for (char c : country) {
        digits = digits && isAsciiDigit(c);
    }
    if (!valid || !(letters || digits)) {
        return "xx";
    }
    std::string result;
    for (char c : language) {
        result += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    result += '-';
    for (char c : country) {
        result += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return result;
}

std::string prettyNameFromOsRelease(std::string_view text) {
    constexpr std::string_view key = "PRETTY_NAME=";
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // Moves on before the line is tested; a last line without a newline leaves the text empty,
        // which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // substr stops at the line's end, so a line shorter than the key just compares unequal.
        // The first match wins.
        if (line.substr(0, key.size()) == key) {
            return unquoteShellValue(line.substr(key.size()));
        }
    }
    return {};
}

std::string windowsReleaseName(unsigned major, unsigned minor, unsigned build, bool workstation) {
    // These releases all report version 10.0, so the build number tells them apart. Thresholds run
    // from newest to oldest: server build 20348 misses 26100 and stops at Windows Server 2022.
    if (major == 10 && minor == 0) {
        if (workstation) {
            return build >= 22000 ? "Windows 11" : "Windows 10";
        }
        if (build >= 26100) {
            return "Windows Server 2025";
        }
        if (build >= 20348) {
            return "Windows Server 2022";
        }
        return build >= 17763 ? "Windows Server 2019" : "Windows Server 2016";
    }
    const struct {
        unsigned major, minor;
        const char* workstation;
        const char* server;
    } releases[] = {
        {6, 3, "Windows 8.1", "Windows Server 2012 R2"},
        {6, 2, "Windows 8", "Windows Server 2012"},
        {6, 1, "Windows 7", "Windows Server 2008 R2"},
        {6, 0, "Windows Vista", "Windows Server 2008"},
        {5, 2, "Windows XP", "Windows Server 2003"},
        {5, 1, "Windows XP", "Windows XP"},
        {5, 0, "Windows 2000", "Windows 2000"},
    };
    for (const auto& release : releases) {
        if (release.major == major && release.minor == minor) {
            return workstation ? release.workstation : release.server;
        }
    }
    return "Windows";
}

}  // namespace platform
