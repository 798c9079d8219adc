#include <sys/utsname.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/systeminfo.h"

namespace platform {

namespace {

std::string readSmallFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
              : std::string();
}

bool isPlainCLocale(std::string_view name) {
    // "C.UTF-8" counts too: it names no country, so the environment is asked instead.
    return name.empty() || name == "C" || name == "POSIX" || name.substr(0, 2) == "C.";
}

}  // namespace

MachineId readMachineId() {
    return {platform::readMachineIdFile("/etc/machine-id"), true};
}

std::string LocaleName2() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string name = current ? current : "";
    if (isPlainCLocale(name)) {
        // A program that never called setlocale(LC_ALL, "") still has the
        // user's choice in the environment, in POSIX order of precedence.
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            // A variable set to nothing counts as unset, so an empty LC_ALL falls through to
            // LC_CTYPE.
            const char* value = std::getenv(variable);
            if (value && value[0]) {
                name = value;
                break;
            }
        }
    }
    return platform::localeNameFromPosix(name);
}

std::string OperatingSystemDescription() {
    utsname system{};
    uname(&system);
    std::string name = platform::prettyNameFromOsRelease(readSmallFile("/etc/os-release"));
    if (name.empty()) {
        name = platform::prettyNameFromOsRelease(readSmallFile("/usr/lib/os-release"));
    }
    if (name.empty()) {
        name = system.sysname;
    }
    const std::string_view machine = system.machine;
    // "x86_64", "aarch64" and "ppc64le" all contain "64"; s390x is a 64-bit machine whose name
    // doesn't.
    const bool is64Bit = machine.find("64") != std::string_view::npos || machine == "s390x";
    return platform::describeOperatingSystem(name, system.release, system.version, is64Bit);
}

}  // namespace platform
