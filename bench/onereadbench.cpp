// The one-read job: five digests from one read of the file, in parallel.
// Figures: the job against the design's limit (each digest alone, and their
// sum spread over the cores) and against rhash's single pass; the bytes read
// from the file; the job with the file evicted from the page cache; a 4 KiB
// file's whole job against the sequential job; peak memory of a big job over
// a 1 MiB one. All timings in wall time (whatever --wall says): the job
// spans several threads. Each section runs on its own, for instance
//   pendrel-bench oneread          (add --size-mib 256 on a busy machine)
//   pendrel-bench reads cold small onereadmem
// The Windows build runs the same sections; what only POSIX has (rhash,
// /proc/self/io, page-cache eviction) is in the helpers below.
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchsection.h"
#include "bench/childmemory.h"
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

// Counts the bytes the file stream delivers: the same figure on every
// system (on Linux next to rchar, which also counts what the C library and
// the crypto library read).
class CountingStream final : public Stream {
public:
    CountingStream(Stream& inner, std::uint64_t& delivered)
        : inner_(inner), delivered_(delivered) {}
    std::int64_t size() override { return inner_.size(); }
    std::int64_t position() override { return inner_.position(); }
    void seek(std::int64_t position) override { inner_.seek(position); }
    std::size_t read(void* buffer, std::size_t count) override {
        const std::size_t n = inner_.read(buffer, count);
        delivered_ += n;
        return n;
    }

private:
    Stream& inner_;
    std::uint64_t& delivered_;
};

// The job's work without its window: load, open, one read feeding the
// selected digests, the file-change check, release. With `delivered`, adds
// the bytes read from the file to it.
OnePassResult oneReadJob(const std::filesystem::path& file, const DigestSelection& selection,
                         std::uint64_t* delivered = nullptr) {
    LoadOpenSSLLibrary();
    OnePassResult result;
    {
        FileStream stream(file);
        const FileIdentity atStart = stream.identity();
        if (delivered) {
            CountingStream counted(stream, *delivered);
            result = hashInOneRead(counted, selection);
        } else {
            result = hashInOneRead(stream, selection);
        }
        if (stream.identity() != atStart)
            throw std::runtime_error("the file changed while it was read");
    }
    UnLoadOpenSSLLibrary();
    return result;
}

// The job as it was: one pass of the file per digest, one after another,
// the file's identity taken at the start and checked after each pass (on
// Windows each look costs a round trip for the volume's serial number).
void sequentialJob(const std::filesystem::path& file, std::uint64_t* delivered = nullptr) {
    LoadOpenSSLLibrary();
    {
        FileStream fileStream(file);
        const FileIdentity atStart = fileStream.identity();
        std::uint64_t ignored = 0;
        CountingStream counted(fileStream, delivered ? *delivered : ignored);
        Stream& stream = delivered ? static_cast<Stream&>(counted) : fileStream;
        for (const DigestFacts& facts : kDigests) {
            if ((facts.digest == Digest::SHA256 && !TIdHashSHA256::IsAvailable()) ||
                (facts.digest == Digest::SHA512 && !TIdHashSHA512::IsAvailable()))
                continue;
            stream.seek(0);
            makeIdHash(facts.digest)->HashStreamAsHex(stream);
            if (fileStream.identity() != atStart)
                throw std::runtime_error("the file changed while it was read");
        }
    }
    UnLoadOpenSSLLibrary();
}

// What only one system offers, each behind one helper.

// rhash's single pass over all five digests, in seconds; none where rhash
// can't run (kNoRhash says why).
#ifdef _WIN32
constexpr const char* kNoRhash = "rhash comparison skipped (Linux only)";
#else
constexpr const char* kNoRhash = "rhash is not available: comparison skipped";
#endif
std::optional<double> rhashSeconds(const BenchContext& c) {
#ifdef _WIN32
    (void)c;
    return std::nullopt;
#else
    const std::string command =
        "rhash --crc32 --md5 --sha1 --sha256 --sha512 '" + c.bigFile.string() + "' >/dev/null 2>&1";
    int status = 0;
    const double rhash = bestSeconds(c, [&] { status = std::system(command.c_str()); });
    if (status != 0)
        return std::nullopt;
    return rhash;
#endif
}

// The bytes this process has read through the system (rchar); none where the
// system doesn't tell.
std::optional<std::uint64_t> bytesReadByProcess() {
#ifdef _WIN32
    return std::nullopt;
#else
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return std::nullopt;
#endif
}

// Drops the file's pages from the page cache (written back first: dirty
// pages stay). False where it can't be done: a Windows program has no
// reliable way (under Wine the cache is the Linux host's, out of reach).
bool evict(const std::filesystem::path& file) {
#ifdef _WIN32
    (void)file;
    return false;
#else
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + file.string());
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    return true;
#endif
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
    if (const std::optional<double> rhash = rhashSeconds(c))
        benchLine("oneread", fmt("rhash's single pass %.3f s; job/rhash %.3fx (target <= 0.55 on "
                                 "2 cores)",
                                 *rhash, job / *rhash));
    else
        benchLine("oneread", kNoRhash);
}

void readsSection(const BenchContext& c) {
    setCryptoSearch(defaultCryptoSearch());
    const auto size = static_cast<double>(c.bigSize);
    std::uint64_t onceDelivered = 0;
    std::uint64_t sequentialDelivered = 0;
    const std::optional<std::uint64_t> start = bytesReadByProcess();
    oneReadJob(c.bigFile, allFive(), &onceDelivered);
    const std::optional<std::uint64_t> afterOnce = bytesReadByProcess();
    sequentialJob(c.bigFile, &sequentialDelivered);
    const std::optional<std::uint64_t> afterSequential = bytesReadByProcess();
    if (start && afterOnce && afterSequential)
        benchLine("reads",
                  fmt("bytes read over file size, all five: one read %.4fx (target <= 1.01); "
                      "sequential job %.4fx",
                      static_cast<double>(*afterOnce - *start) / size,
                      static_cast<double>(*afterSequential - *afterOnce) / size));
    benchLine("reads", fmt("bytes from the file stream over file size, all five: one read %.4fx "
                           "(target <= 1.01); sequential job %.4fx",
                           static_cast<double>(onceDelivered) / size,
                           static_cast<double>(sequentialDelivered) / size));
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
    if (!evict(c.bigFile)) {
        benchLine("cold",
                  "evicting a file from the page cache is not available on Windows: "
                  "section skipped");
        return;
    }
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

int oneReadJobChild(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return 2;
    setCryptoSearch(defaultCryptoSearch());
    oneReadJob(args[0], allFive());
    reportOwnPeakMemory(args[1]);
    return 0;
}

const BenchChildRegistration oneReadJobChildMode("oneread-job", oneReadJobChild);

void memorySection(const BenchContext& c) {
    const long big = childPeakMemoryKiB(c, "oneread-job", c.bigFile);
    const long small = childPeakMemoryKiB(c, "oneread-job", c.smallFile);
    if (big < 0 || small < 0) {
        benchLine("onereadmem", "child process failed");
        return;
    }
    benchLine("onereadmem",
              fmt("%s of the one-read job: %ld KiB for %llu MiB, %ld KiB for 1 MiB; "
                  "difference %.2f MiB (target <= 16)",
                  kPeakMemoryName, big, static_cast<unsigned long long>(c.bigSize >> 20), small,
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
