// pendrel-bench: makes a file of random bytes, warms the page cache and runs
// the registered sections, one line per figure.
//   pendrel-bench [--size-mib N] [--dir FOLDER] [--repeat N] [--wall] [--list] [SECTION...]
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "bench/benchsection.h"
#include "engine/filestream.h"

namespace {

// Generates 1 MiB at a time, so memory use doesn't grow with the file. A failed open or write
// leaves the stream in a failed state, which is why one test after the loop is enough to throw.
void writeRandomFile(const std::filesystem::path& path, std::uint64_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    // The seed depends on the size alone: two runs with the same size hash the same bytes.
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ size;
    for (std::uint64_t written = 0; written < size;) {
        for (auto& word : block) {  // splitmix64
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
        // The last write is cut to what is left: a size of 2.5 MiB gives writes of 1, 1 and 0.5
        // MiB.
        const std::uint64_t n = std::min<std::uint64_t>(size - written, block.size() * 8);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        written += n;
    }
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Reads the file to its end and drops the data, so that the first timed pass doesn't pay for the
// disk.
void warm(const std::filesystem::path& path) {
    FileStream stream(path);
    std::vector<char> buffer(1 << 20);
    while (stream.read(buffer.data(), buffer.size()) > 0) {
    }
}

int usage() {
    std::fprintf(stderr,
                 "usage: pendrel-bench [--size-mib N] [--dir FOLDER] [--repeat N] [--wall] "
                 "[--list] [SECTION...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // This has to come before option parsing, which would answer --child with the usage text. The
    // handler gets only what follows the mode name, and its result becomes the exit code; an
    // unknown mode gives 2.
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        const BenchChildFunction child = benchChildMode(argv[2]);
        return child ? child(std::vector<std::string>(argv + 3, argv + argc)) : 2;
    }
    std::uint64_t sizeMiB = 1024;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    int repeat = 2;
    bool wall = false;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that lacks its value fails this test and falls through to usage(), because it
        // starts with a dash.
        if (arg == "--size-mib" && i + 1 < argc)
            sizeMiB = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--repeat" && i + 1 < argc)
            repeat = std::atoi(argv[++i]);
        else if (arg == "--wall")
            wall = true;
        else if (arg == "--list") {
            for (const auto& s : benchSections())
                std::printf("%-8s %s\n", s.name.c_str(), s.summary.c_str());
            return 0;
        } else if (!arg.empty() && arg[0] != '-')
            only.push_back(arg);
        else
            return usage();
    }
    // strtoull gives 0 for text that isn't a number, so that ends here too.
    if (sizeMiB == 0)
        return usage();

    BenchContext context;
    // MiB to bytes: 1024 << 20 is 1,073,741,824.
    context.bigSize = sizeMiB << 20;
    context.repeat = repeat;
    context.cpuClock = !wall;
#ifdef _WIN32
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        // A result equal to the buffer size means the path was cut off, so the buffer doubles and
        // the call is repeated; a smaller one is the length without the terminator.
        if (n < self.size()) {
            self.resize(n);
            break;
        }
        self.resize(self.size() * 2);
    }
    context.selfExe = self;
#else
    context.selfExe = std::filesystem::canonical("/proc/self/exe");
#endif
    // A random tag keeps benchmarks running at the same time in one folder off each other's files.
    const std::string tag = std::to_string(std::random_device{}());
    context.bigFile = dir / ("pendrel-bench-" + tag + ".bin");
    context.smallFile = dir / ("pendrel-bench-" + tag + "-1MiB.bin");

    int status = 0;
    try {
        std::printf("file     %s, %llu MiB of random bytes; best of %d runs per timing, %s\n",
                    context.bigFile.string().c_str(), static_cast<unsigned long long>(sizeMiB),
                    repeat, wall ? "wall time" : "CPU time");
        writeRandomFile(context.bigFile, context.bigSize);
        writeRandomFile(context.smallFile, 1 << 20);
        warm(context.bigFile);
        warm(context.smallFile);
        for (const auto& section : benchSections())
            if (only.empty() || std::find(only.begin(), only.end(), section.name) != only.end())
                section.run(context);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pendrel-bench: %s\n", e.what());
        status = 1;
    }
    // Reached after an exception as well, so a failed section doesn't leave the big file behind.
    // The error_code overloads don't throw when a file was never made.
    std::error_code ignored;
    std::filesystem::remove(context.bigFile, ignored);
    std::filesystem::remove(context.smallFile, ignored);
    return status;
}
