/*
 * Holds the two registries, sections and child modes, that static objects in other source files
 * fill before main reads them. It also supplies the clock behind the timings and the formatting
 * and printing of result lines.
 */
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <time.h>

#include <cassert>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <map>

#include "bench/benchsection.h"

// A function-local static is built on first use, so registration works whatever order the source
// files' static objects are initialized in.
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
    // Longer text is cut to 511 characters plus the terminator.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Only differences between two calls mean anything, and both must use the same arguments. On the
// wall clock `children` has no effect.
double benchClock(const BenchContext& c, bool children) {
    if (!c.cpuClock)
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    if (children) {
#ifdef _WIN32
        assert(!"child processes are timed only where sections start them (POSIX)");
        return 0;
#else
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#endif
    }
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
