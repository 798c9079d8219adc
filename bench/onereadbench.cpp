// The one-read job: five digests from one read of the file, in parallel.
// Figures: the job against the design's limit (each digest alone, and their
// sum spread over the cores) and against rhash's single pass; the bytes read
// from the file; the job with the file evicted from the page cache; a 4 KiB
// file's whole job against the sequential job; peak memory of a big job over
// a 1 MiB one. All timings in wall time (whatever --wall says): the job
// spans several threads. Each section runs on its own, for instance
//   pendrel-bench oneread          (add --size-mib 256 on a busy machine)
//   pendrel-bench reads cold small onereadmem
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchsection.h"
#include "engine/filestream.h"
#include "engine/idhash.h"
#include "engine/onepass.h"
#include "engine/opensslloader.h"

namespace {

BenchContext wallClock(const BenchContext& c) {
    BenchContext wall = c;
    wall.cpuClock = false;
    return wall;
}

DigestSelection allFive() {
    DigestSelection all{};
    all.fill(true);
    return all;
}

// The job's work without its window: load, open, one read feeding the
// selected digests, the file-change check, release.
OnePassResult oneReadJob(const std::filesystem::path& file, const DigestSelection& selection) {
    LoadOpenSSLLibrary();
    OnePassResult result;
    {
        FileStream stream(file);
        const FileIdentity atStart = stream.identity();
        result = hashInOneRead(stream, selection);
        if (stream.identity() != atStart)
            throw std::runtime_error("the file changed while it was read");
    }
    UnLoadOpenSSLLibrary();
    return result;
}

// The job as it was: one pass of the file per digest, one after another.
void sequentialJob(const std::filesystem::path& file) {
    LoadOpenSSLLibrary();
    {
        FileStream stream(file);
        for (const DigestFacts& facts : kDigests) {
            if ((facts.digest == Digest::SHA256 && !TIdHashSHA256::IsAvailable()) ||
                (facts.digest == Digest::SHA512 && !TIdHashSHA512::IsAvailable()))
                continue;
            stream.seek(0);
            makeIdHash(facts.digest)->HashStreamAsHex(stream);
        }
    }
    UnLoadOpenSSLLibrary();
}

unsigned cores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void limitSection(const BenchContext& context) {
    setCryptoSearch(defaultCryptoSearch());
    const BenchContext c = wallClock(context);
    double slowest = 0;
    double sum = 0;
    std::string each;
    for (const DigestFacts& facts : kDigests) {
        DigestSelection one{};
        one[digestIndex(facts.digest)] = true;
        const double s = bestSeconds(c, [&] { oneReadJob(c.bigFile, one); });
        slowest = std::max(slowest, s);
        sum += s;
        each += fmt("%s %.3f s  ", std::string(facts.label).c_str(), s);
    }
    benchLine("oneread", "each digest alone, wall time: " + each);
    const double limit = std::max(slowest, sum / cores());
    const double job = bestSeconds(c, [&] { oneReadJob(c.bigFile, allFive()); });
    benchLine("oneread", fmt("limit max(slowest %.3f s, sum %.3f s / %u cores) = %.3f s; "
                             "job %.3f s; job/limit %.3fx (target <= 1.15)",
                             slowest, sum, cores(), limit, job, job / limit));
    const std::string command =
        "rhash --crc32 --md5 --sha1 --sha256 --sha512 '" + c.bigFile.string() + "' >/dev/null 2>&1";
    int status = 0;
    const double rhash = bestSeconds(c, [&] { status = std::system(command.c_str()); });
    if (status == 0)
        benchLine("oneread", fmt("rhash's single pass %.3f s; job/rhash %.3fx (target <= 0.55 on "
                                 "2 cores)",
                                 rhash, job / rhash));
    else
        benchLine("oneread", "rhash is not available: comparison skipped");
}

std::uint64_t bytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

void readsSection(const BenchContext& c) {
    setCryptoSearch(defaultCryptoSearch());
    const auto size = static_cast<double>(c.bigSize);
    std::uint64_t before = bytesReadByProcess();
    oneReadJob(c.bigFile, allFive());
    const double once = static_cast<double>(bytesReadByProcess() - before) / size;
    before = bytesReadByProcess();
    sequentialJob(c.bigFile);
    const double sequential = static_cast<double>(bytesReadByProcess() - before) / size;
    benchLine("reads", fmt("bytes read over file size, all five: one read %.4fx (target <= 1.01); "
                           "sequential job %.4fx",
                           once, sequential));
}

// Drops the file's pages from the page cache (written back first: dirty
// pages stay).
void evict(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + file.string());
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

template <typename Work>
double coldSeconds(const BenchContext& c, Work&& work) {
    double best = 1e300;
    for (int i = 0; i < std::max(1, c.repeat); ++i) {
        evict(c.bigFile);
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void coldSection(const BenchContext& context) {
    setCryptoSearch(defaultCryptoSearch());
    const BenchContext c = wallClock(context);
    std::vector<unsigned char> buffer(kPassBlockSize);
    const double bareCold = coldSeconds(c, [&] {
        FileStream stream(c.bigFile);
        while (stream.read(buffer.data(), buffer.size()) > 0) {
        }
    });
    const double coldJob = coldSeconds(c, [&] { oneReadJob(c.bigFile, allFive()); });
    const double warmJob = bestSeconds(c, [&] { oneReadJob(c.bigFile, allFive()); });
    const double bound = std::max(bareCold, warmJob);
    benchLine("cold", fmt("evicted first: job %.3f s vs max(bare cold read %.3f s, warm job "
                          "%.3f s): %.3fx (target <= 1.15)",
                          coldJob, bareCold, warmJob, coldJob / bound));
}

template <typename Work>
double medianSeconds(int runs, Work&& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

void smallSection(const BenchContext& c) {
    setCryptoSearch(defaultCryptoSearch());
    const std::filesystem::path small = c.bigFile.string() + "-4KiB";
    const std::filesystem::path empty = c.bigFile.string() + "-empty";
    {
        std::vector<char> bytes(4096);
        std::ifstream(c.bigFile, std::ios::binary).read(bytes.data(), 4096);
        std::ofstream(small, std::ios::binary).write(bytes.data(), 4096);
        std::ofstream(empty, std::ios::binary).flush();
    }
    constexpr int kRuns = 200;
    // Interleaved halves, so that a change in the machine's load meets both.
    double oneRead = 0, sequential = 0;
    for (int half = 0; half < 2; ++half) {
        oneRead += medianSeconds(kRuns / 2, [&] { oneReadJob(small, allFive()); }) / 2;
        sequential += medianSeconds(kRuns / 2, [&] { sequentialJob(small); }) / 2;
    }
    benchLine("small", fmt("4 KiB file, median of %d whole jobs: one read %.1f us vs sequential "
                           "%.1f us: %.3fx (target <= 1.0)",
                           kRuns, oneRead * 1e6, sequential * 1e6, oneRead / sequential));
    const OnePassResult none = oneReadJob(empty, allFive());
    const bool right =
        none.outcomes[digestIndex(Digest::CRC32)].text == "00000000" &&
        none.outcomes[digestIndex(Digest::MD5)].text == "D41D8CD98F00B204E9800998ECF8427E" &&
        none.outcomes[digestIndex(Digest::SHA1)].text == "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";
    benchLine("small", fmt("empty file: %s", right ? "digests of no bytes, right" : "WRONG"));
    std::filesystem::remove(small);
    std::filesystem::remove(empty);
}

long childPeakRssKiB(const BenchContext& c, const std::filesystem::path& file) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(c.selfExe.c_str(), c.selfExe.c_str(), "--child", "oneread-job", file.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

int oneReadJobChild(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return 2;
    setCryptoSearch(defaultCryptoSearch());
    oneReadJob(args[0], allFive());
    return 0;
}

const BenchChildRegistration oneReadJobChildMode("oneread-job", oneReadJobChild);

void memorySection(const BenchContext& c) {
    const long big = childPeakRssKiB(c, c.bigFile);
    const long small = childPeakRssKiB(c, c.smallFile);
    if (big < 0 || small < 0) {
        benchLine("onereadmem", "child process failed");
        return;
    }
    benchLine("onereadmem",
              fmt("peak RSS of the one-read job: %ld KiB for %llu MiB, %ld KiB for 1 MiB; "
                  "difference %.2f MiB (target <= 16)",
                  big, static_cast<unsigned long long>(c.bigSize >> 20), small,
                  static_cast<double>(big - small) / 1024.0));
}

}  // namespace

PENDREL_BENCH_SECTION("oneread", "five digests in one read against the design's limit and rhash",
                      limitSection);
PENDREL_BENCH_SECTION("reads", "bytes read from the file over its size, all five on", readsSection);
PENDREL_BENCH_SECTION("cold", "the job with the file evicted from the page cache", coldSection);
PENDREL_BENCH_SECTION("small", "a 4 KiB file's whole job, one read against sequential",
                      smallSection);
PENDREL_BENCH_SECTION("onereadmem", "peak memory of the one-read job, big file against 1 MiB",
                      memorySection);
