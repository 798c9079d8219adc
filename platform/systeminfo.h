// Facts about the machine and the user sent with the update check.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The machine's own identifier.
struct MachineId {
    std::string value;  // as the system holds it; empty when absent
    // The system asks that the id itself never leave the machine (Linux
    // machine-id(5)): what is sent must be an application-specific keyed hash
    // of it.
    bool confidential = false;
};

// Windows: "MachineGuid" of HKLM\SOFTWARE\Microsoft\Cryptography in the
// 64-bit view, as stored; not confidential. Linux: the machine id of
// /etc/machine-id (its first line, trimmed); confidential.
MachineId readMachineId();

// The user's locale as language "-" country, e.g. "en-US"; "xx" on failure.
// Windows: the user's default locale (ISO 639 and ISO 3166 names). POSIX:
// the process's LC_CTYPE locale, or when that is "C"/"POSIX" the first set
// of $LC_ALL, $LC_CTYPE, $LANG; "xx" for "C", "POSIX" and names without a
// country.
std::string LocaleName2();

// "<name> (Version <version>, Build <build>, <bits>-bit Edition)".
// Windows: the release name ("Windows 10"), followed by " Service Pack N"
// when one is installed; version "major.minor"; the build number; the
// bitness of Windows itself. Linux: PRETTY_NAME of os-release (else the
// kernel's name), the kernel release as version, the kernel's version text
// (uname -v) as build, the machine's bitness, e.g. "Debian GNU/Linux 12
// (bookworm) (Version 6.1.0-18-amd64, Build #1 SMP PREEMPT_DYNAMIC Debian
// 6.1.76-1 (2024-02-01), 64-bit Edition)".
std::string OperatingSystemDescription();

// The pieces of the answers above, separately testable.
std::string describeOperatingSystem(std::string_view name, std::string_view version,
                                    std::string_view build, bool is64Bit);
// The first line of `file`, trimmed; empty when it can't be read.
std::string readMachineIdFile(const std::filesystem::path& file);
// "de_DE.UTF-8@euro" -> "de-DE"; "xx" when the name has no language and
// country ("C", "POSIX", "en", garbage).
std::string localeNameFromPosix(std::string_view name);
// PRETTY_NAME of an os-release text, unquoted; empty when absent.
std::string prettyNameFromOsRelease(std::string_view text);
// The release name of a Windows version ("Windows 7", "Windows Server 2019");
// "Windows" for one it doesn't know.
std::string windowsReleaseName(unsigned major, unsigned minor, unsigned build, bool workstation);

}  // namespace platform
