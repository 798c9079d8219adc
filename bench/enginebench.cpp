// Engine figures: digests through the library against raw EVP plus a bare
// read, CRC-32 paths, built-in MD5 / SHA-1 against OpenSSL, the job's five
// sequential passes against rhash, and peak memory.
#include <cstdio>
#include <memory>

#include "bench/benchsection.h"
#include "bench/childmemory.h"
#include "engine/filestream.h"
#include "engine/idhash.h"
#include "engine/internal/crc32.h"
#include "engine/internal/cryptolib.h"
#include "engine/internal/evpdigest.h"
#include "engine/internal/md5.h"
#include "engine/internal/sha1.h"
#include "engine/onepass.h"
#include "engine/opensslloader.h"

namespace {

// Decimal, for the GB/s figures; jobSection counts in GiB of 2^30 bytes instead.
constexpr double kGB = 1e9;

std::vector<unsigned char> firstBytes(const std::filesystem::path& file, std::size_t size) {
    std::vector<unsigned char> bytes(size);
    FileStream stream(file);
    // Cut to what the read returned, so a file shorter than `size` gives a shorter vector rather
    // than trailing zeros.
    bytes.resize(stream.read(bytes.data(), size));
    return bytes;
}

// A read pass over the whole file into one reused buffer.
double bareRead(const BenchContext& c, std::size_t block) {
    // Allocated outside the timed work, so only opening and reading the file count.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[block]);
    return bestSeconds(c, [&] {
        FileStream stream(c.bigFile);
        while (stream.read(buffer.get(), block) > 0) {
        }
    });
}

// `total` bytes fed from a buffer that stays in the CPU cache.
template <typename Feed>
double fromCache(const BenchContext& c, const std::vector<unsigned char>& chunk,
                 std::uint64_t total, Feed&& feed) {
    return bestSeconds(c, [&] {
        // The last call gets only the remainder: 2.5 MiB from a 1 MiB chunk is fed as 1, 1 and 0.5
        // MiB. The loop steps by the chunk's size, so the chunk must not be empty.
        for (std::uint64_t done = 0; done < total; done += chunk.size())
            feed(chunk.data(),
                 static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), total - done)));
    });
}

// Times the library's digest without any file access. Both callers load the library first, as the
// functions come from what has been resolved. Each run makes a fresh digest and finishes it, so
// set-up and the final step are in the figure.
double rawEvp(const BenchContext& c, Digest kind, const std::vector<unsigned char>& chunk,
              std::uint64_t total) {
    const cryptolib::Functions f = cryptolib::resolved();
    return bestSeconds(c, [&] {
        EvpDigest digest(f, kind);
        for (std::uint64_t done = 0; done < total; done += chunk.size())
            digest.update(chunk.data(), static_cast<std::size_t>(
                                            std::min<std::uint64_t>(chunk.size(), total - done)));
        digest.finishHex();
    });
}

template <typename Hash>
double pass(const BenchContext& c, Hash&& hash) {
    return bestSeconds(c, [&] {
        // Opened anew in each run, so every pass starts at the first byte and the opening is timed
        // too.
        FileStream stream(c.bigFile);
        hash.HashStreamAsHex(stream);
    });
}

bool loadLibrary() {
    // The search must be set before the load that uses it. A false result lets the section print a
    // line and skip.
    setCryptoSearch(defaultCryptoSearch());
    return LoadOpenSSLLibrary();
}

void readSection(const BenchContext& c) {
    // Block sizes are in bytes, shifted up from KiB here and back down for printing: 64 << 10 is
    // 65536.
    for (std::size_t block : {std::size_t{64} << 10, std::size_t{256} << 10, std::size_t{1} << 20,
                              std::size_t{4} << 20}) {
        const double s = bareRead(c, block);
        benchLine("read", fmt("bare read, %4zu KiB blocks: %.3f s  (%.2f GB/s)", block >> 10, s,
                              static_cast<double>(c.bigSize) / s / kGB));
    }
    benchLine("read", fmt("the engine reads %zu KiB blocks", kPassBlockSize >> 10));
}

void evpSection(const BenchContext& c) {
    if (!loadLibrary()) {
        benchLine("evp", "no crypto library: skipped");
        return;
    }
    const auto chunk = firstBytes(c.bigFile, kPassBlockSize);
    // Read with the engine's own block size, so that the sum below compares like with like.
    const double read = bareRead(c, kPassBlockSize);
    struct Row {
        const char* name;
        Digest kind;
        // A base pointer lets one table hold four hash types; the objects are declared outside the
        // loop and outlive the rows.
        TIdHash* hash;
    };
    TIdHashMessageDigest5 md5;
    TIdHashSHA1 sha1;
    TIdHashSHA256 sha256;
    TIdHashSHA512 sha512;
    for (const Row& row :
         {Row{"MD5", Digest::MD5, &md5}, Row{"SHA-1", Digest::SHA1, &sha1},
          Row{"SHA-256", Digest::SHA256, &sha256}, Row{"SHA-512", Digest::SHA512, &sha512}}) {
        const double raw = rawEvp(c, row.kind, chunk, c.bigSize);
        const double file = pass(c, *row.hash);
        // The ratio is the engine's cost over its unavoidable parts. A pass of 2.25 s against raw
        // 2.0 s and read 0.2 s gives 2.25 / 2.2 = 1.023, within the target.
        benchLine("evp", fmt("%-7s pass %.3f s vs raw EVP %.3f s (%.2f GB/s) + read %.3f s: %.3fx "
                             "(target <= 1.05)",
                             row.name, file, raw, static_cast<double>(c.bigSize) / raw / kGB, read,
                             file / (raw + read)));
    }
    // Pairs with the load above; the early return needs no release, as nothing was loaded.
    UnLoadOpenSSLLibrary();
}

void crcSection(const BenchContext& c) {
    const auto chunk = firstBytes(c.bigFile, std::size_t{1} << 20);
    for (crc32::Path path : crc32::availablePaths()) {
        std::uint32_t crc = 0;
        const double s = fromCache(c, chunk, c.bigSize, [&](const unsigned char* p, std::size_t n) {
            // The running value goes back in, so each update depends on the one before, as in a
            // real pass over a file.
            crc = crc32::update(path, crc, p, n);
        });
        // Table is tested first, so where it is also the best path it is held to the table's
        // target.
        benchLine("crc",
                  fmt("in memory, %-10s %.2f GB/s%s", std::string(crc32::pathName(path)).c_str(),
                      static_cast<double>(c.bigSize) / s / kGB,
                      path == crc32::Path::Table  ? " (target >= 1.5)"
                      : path == crc32::bestPath() ? " (best path, target >= 8)"
                                                  : ""));
    }
    const double read = bareRead(c, kPassBlockSize);
    TIdHashCRC32 crc;
    const double file = pass(c, crc);
    benchLine("crc", fmt("file pass %.3f s vs bare read %.3f s: %.2fx (target <= 1.2)", file, read,
                         file / read));
}

void builtinSection(const BenchContext& c) {
    if (!loadLibrary()) {
        benchLine("builtin", "no crypto library: skipped");
        return;
    }
    const auto chunk = firstBytes(c.bigFile, kPassBlockSize);
    // At most 512 MiB, for the library and the built-in code alike; a smaller file counts with its
    // own size.
    const std::uint64_t total = std::min<std::uint64_t>(c.bigSize, std::uint64_t{512} << 20);
    const double md5Lib = rawEvp(c, Digest::MD5, chunk, total);
    // The lambda owns the hash state, hence mutable. The state runs on through all repeats and is
    // never finished, so this times the block work alone.
    const double md5Own = fromCache(
        c, chunk, total,
        [md5 = Md5()](const unsigned char* p, std::size_t n) mutable { md5.update(p, n); });
    // Times over the same bytes, library over own, give the speed of own code relative to the
    // library: 1.0 s / 1.25 s = 0.80 would miss the target.
    benchLine("builtin", fmt("MD5 built-in %.2f GB/s vs OpenSSL %.2f GB/s: %.2fx (target >= 0.85)",
                             static_cast<double>(total) / md5Own / kGB,
                             static_cast<double>(total) / md5Lib / kGB, md5Lib / md5Own));
    const double sha1Lib = rawEvp(c, Digest::SHA1, chunk, total);
    // Every path this machine offers gets a line, but only the best one carries a target.
    for (Sha1::Path path : Sha1::availablePaths()) {
        const double own = fromCache(
            c, chunk, total, [sha1 = Sha1(path)](const unsigned char* p, std::size_t n) mutable {
                sha1.update(p, n);
            });
        benchLine("builtin", fmt("SHA-1 built-in (%s) %.2f GB/s vs OpenSSL %.2f GB/s: %.2fx%s",
                                 std::string(Sha1::pathName(path)).c_str(),
                                 static_cast<double>(total) / own / kGB,
                                 static_cast<double>(total) / sha1Lib / kGB, sha1Lib / own,
                                 path == Sha1::bestPath() ? " (best path, target >= 0.40)" : ""));
    }
    UnLoadOpenSSLLibrary();
}

// The job's work: load, five passes from position 0, release.
void allFive(const std::filesystem::path& file) {
    TIdHashCRC32 crc;
    TIdHashMessageDigest5 md5;
    TIdHashSHA1 sha1;
    TIdHashSHA256 sha256;
    TIdHashSHA512 sha512;
    // The result is not needed: the loop asks SHA-256 and SHA-512 whether they are available, and
    // the other three run either way.
    LoadOpenSSLLibrary();
    {
        // The inner block closes the file before the library is released.
        FileStream stream(file);
        for (TIdHash* hash : std::initializer_list<TIdHash*>{&crc, &md5, &sha1, &sha256, &sha512}) {
            if ((hash == &sha256 && !TIdHashSHA256::IsAvailable()) ||
                (hash == &sha512 && !TIdHashSHA512::IsAvailable()))
                continue;
            // Each pass leaves the stream at its end; without the seek the next hash would see no
            // data.
            stream.seek(0);
            hash->HashStreamAsHex(stream);
        }
    }
    UnLoadOpenSSLLibrary();
}

void jobSection(const BenchContext& c) {
    setCryptoSearch(defaultCryptoSearch());
    const double gib = static_cast<double>(c.bigSize) / double(1 << 30);
    // Loading and releasing the library are inside the timed work, so each repeat is a whole job.
    const double ours = bestSeconds(c, [&] { allFive(c.bigFile); });
    benchLine("job", fmt("all five, one after another: %.2f s = %.2f s per GiB (target <= 5.0)",
                         ours, ours / gib));
    // The output is thrown away, so that printing doesn't count and a missing program leaves no
    // message.
    const std::string command =
        "rhash --crc32 --md5 --sha1 --sha256 --sha512 '" + c.bigFile.string() + "' >/dev/null 2>&1";
    int status = 0;
    // The work happens in a child process, which our own CPU time leaves out; system() waits for
    // the child, so its time is there to read afterwards.
    const double rhash = bestSeconds(
        c, [&] { status = std::system(command.c_str()); }, /*children=*/true);
    // The status is that of the last run. The time of a failed command says nothing, so no ratio
    // is printed.
    if (status != 0) {
        benchLine("job", "rhash is not available: comparison skipped");
        return;
    }
    benchLine("job", fmt("rhash --crc32 --md5 --sha1 --sha256 --sha512: %.2f s; ours/rhash %.2fx "
                         "(target <= 1.0)",
                         rhash, ours / rhash));
}

// Runs in a fresh process, so it sets the library search itself. It takes the file to hash and the
// report to write; the peak is reported last, once all the work has counted towards it.
int hashAllChild(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return 2;
    setCryptoSearch(defaultCryptoSearch());
    allFive(args[0]);
    reportOwnPeakMemory(args[1]);
    return 0;
}

// Registered during static initialisation, so the mode is known before main runs. memorySection
// asks for it by this same name.
const BenchChildRegistration hashAllChildMode("hash-all", hashAllChild);

// The 1 MiB file serves as the baseline for code, library and buffers, so the difference shows
// what grows with file size: 20480 KiB against 18432 KiB is 2.00 MiB. A negative figure from
// either child means failure and stops the comparison.
void memorySection(const BenchContext& c) {
    const long big = childPeakMemoryKiB(c, "hash-all", c.bigFile);
    const long small = childPeakMemoryKiB(c, "hash-all", c.smallFile);
    if (big < 0 || small < 0) {
        benchLine("memory", "child process failed");
        return;
    }
    benchLine("memory",
              fmt("peak RSS all five: %ld KiB for %llu MiB, %ld KiB for 1 MiB; difference %.2f "
                  "MiB (target < 4)",
                  big, static_cast<unsigned long long>(c.bigSize >> 20), small,
                  static_cast<double>(big - small) / 1024.0));
}

}  // namespace

// Each registration is a static object named after its line, so two can't share one line. Within
// this file they register from top to bottom.
PENDREL_BENCH_SECTION("read", "bare read passes by block size", readSection);
PENDREL_BENCH_SECTION("evp", "MD5/SHA-1/SHA-256/SHA-512 passes against raw EVP + bare read",
                      evpSection);
PENDREL_BENCH_SECTION("crc", "CRC-32 in memory per path, and its file pass", crcSection);
PENDREL_BENCH_SECTION("builtin", "built-in MD5 and SHA-1 against OpenSSL", builtinSection);
PENDREL_BENCH_SECTION("job", "all five digests one after another, against rhash", jobSection);
PENDREL_BENCH_SECTION("memory", "peak resident memory, big file against 1 MiB", memorySection);
