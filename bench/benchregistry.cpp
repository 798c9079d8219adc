#include <cstdarg>
#include <cstdio>
#include <map>

#include "benchsection.h"

std::vector<BenchSection>& benchSections() {
    static std::vector<BenchSection> sections;
    return sections;
}

namespace {
std::map<std::string, BenchChildFunction>& childModes() {
    static std::map<std::string, BenchChildFunction> modes;
    return modes;
}
}  // namespace

BenchChildRegistration::BenchChildRegistration(const char* mode, BenchChildFunction run) {
    childModes()[mode] = run;
}

BenchChildFunction benchChildMode(const std::string& mode) {
    const auto it = childModes().find(mode);
    return it == childModes().end() ? nullptr : it->second;
}

void benchLine(const std::string& section, const std::string& text) {
    std::printf("%-8s %s\n", (section + ":").c_str(), text.c_str());
    std::fflush(stdout);
}

std::string fmt(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}
