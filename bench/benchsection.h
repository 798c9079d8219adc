// Sections of pendrel-bench. A section is a function that measures and
// prints its figures; each source file registers its own with
// PENDREL_BENCH_SECTION and is listed in bench/CMakeLists.txt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct BenchContext {
    std::filesystem::path bigFile;    // sizeMiB of random bytes, in the page cache
    std::filesystem::path smallFile;  // 1 MiB of random bytes
    std::uint64_t bigSize = 0;
    int repeat = 2;  // each timing is the best of this many runs
    // Timings in process CPU time (steady on a busy machine; on an idle one
    // it equals wall time for this single-threaded work), or in wall time.
    bool cpuClock = true;
    std::filesystem::path selfExe;  // for sections that measure in a child process
};

using BenchFunction = void (*)(const BenchContext&);

struct BenchSection {
    std::string name;
    std::string summary;
    BenchFunction run;
};

std::vector<BenchSection>& benchSections();

struct BenchRegistration {
    BenchRegistration(const char* name, const char* summary, BenchFunction run) {
        benchSections().push_back({name, summary, run});
    }
};

#define PENDREL_BENCH_CONCAT2(a, b) a##b
#define PENDREL_BENCH_CONCAT(a, b) PENDREL_BENCH_CONCAT2(a, b)
#define PENDREL_BENCH_SECTION(name, summary, function)                                \
    static const BenchRegistration PENDREL_BENCH_CONCAT(benchRegistration, __LINE__)( \
        name, summary, function)

// Child-process modes: `pendrel-bench --child <mode> <args...>` runs the
// registered handler instead of the sections (used to measure peak memory in
// a fresh process).
using BenchChildFunction = int (*)(const std::vector<std::string>& args);
struct BenchChildRegistration {
    BenchChildRegistration(const char* mode, BenchChildFunction run);
};
BenchChildFunction benchChildMode(const std::string& mode);

// Now on the context's clock, in seconds. `children`: the CPU time of
// waited-for child processes instead of our own.
double benchClock(const BenchContext& c, bool children = false);

// Seconds of the fastest of c.repeat runs of `work`.
template <typename Work>
double bestSeconds(const BenchContext& c, Work&& work, bool children = false) {
    double best = 1e300;
    for (int i = 0; i < (c.repeat < 1 ? 1 : c.repeat); ++i) {
        const double start = benchClock(c, children);
        work();
        const double took = benchClock(c, children) - start;
        best = took < best ? took : best;
    }
    return best;
}

// One result line: "<section>: <figure> <value> [target ...]".
void benchLine(const std::string& section, const std::string& text);
std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
