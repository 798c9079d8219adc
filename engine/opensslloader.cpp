// Process-wide state of the crypto library: the load lock, the two library
// files, the resolved entry points and the loaded flag.
#include "engine/opensslloader.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "engine/internal/cryptolib.h"
#include "platform/folders.h"
#include "platform/sharedlibrary.h"

namespace {

using platform::SharedLibrary;

enum class Series { V3, V11, V10 };

struct SeriesFiles {
    Series series;
    const char* crypto;
    const char* ssl[2];  // alternatives, the first that opens wins
};

#ifdef _WIN32
#ifdef _WIN64
const SeriesFiles kSeries[] = {
    {Series::V3, "libcrypto-3-x64.dll", {"libssl-3-x64.dll", nullptr}},
    {Series::V11, "libcrypto-1_1-x64.dll", {"libssl-1_1-x64.dll", nullptr}},
    {Series::V10, "libeay32.dll", {"ssleay32.dll", "libssl32.dll"}},
};
#else
const SeriesFiles kSeries[] = {
    {Series::V3, "libcrypto-3.dll", {"libssl-3.dll", nullptr}},
    {Series::V11, "libcrypto-1_1.dll", {"libssl-1_1.dll", nullptr}},
    {Series::V10, "libeay32.dll", {"ssleay32.dll", "libssl32.dll"}},
};
#endif
#else
const SeriesFiles kSeries[] = {
    {Series::V3, "libcrypto.so.3", {"libssl.so.3", nullptr}},
    {Series::V11, "libcrypto.so.1.1", {"libssl.so.1.1", nullptr}},
    {Series::V10, "libcrypto.so.1.0.0", {"libssl.so.1.0.0", nullptr}},
};
#endif

// OpenSSL 1.0 only: initialisation, the locking callback and clean-up. Later
// series initialise and lock by themselves, and their global clean-up cannot
// be undone in the process, so none of this is called for them.
struct LegacyCalls {
    void (*addAllAlgorithms)() = nullptr;
    int (*randPoll)() = nullptr;
    void (*loadErrorStrings)() = nullptr;
    int (*sslLibraryInit)() = nullptr;
    int (*numLocks)() = nullptr;
    void (*setLockingCallback)(void (*)(int, int, const char*, int)) = nullptr;
    void (*evpCleanup)() = nullptr;
    void (*errFreeStrings)() = nullptr;
    void (*cleanupExData)() = nullptr;
};

constexpr int kCryptoLock = 1;  // CRYPTO_LOCK in the mode argument

struct CryptoState {
    std::mutex lock;
    bool loaded = false;
    SharedLibrary crypto;
    SharedLibrary ssl;
    Series series = Series::V3;
    cryptolib::Functions functions;
    LegacyCalls legacy;
    CryptoSearch search = defaultCryptoSearch();
};

CryptoState& state() {
    static CryptoState s;
    return s;
}

// The locks behind the 1.0 locking callback; they live from the load to the
// release, after the callback has been removed.
std::unique_ptr<std::mutex[]> gLegacyLocks;

void legacyLockingCallback(int mode, int n, const char*, int) {
    if (mode & kCryptoLock)
        gLegacyLocks[static_cast<std::size_t>(n)].lock();
    else
        gLegacyLocks[static_cast<std::size_t>(n)].unlock();
}

template <typename Fn>
void resolve(const SharedLibrary& library, Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(library.symbol(name));
}

// Opens the two files of one series in one place (a folder, or the system's
// search when `folder` is empty). True when both opened.
bool openSeries(CryptoState& s, const SeriesFiles& files, const std::filesystem::path& folder) {
    // A folder is made absolute: the loader takes a file's dependencies from
    // its folder only when given the full path.
    std::error_code error;
    const std::filesystem::path base =
        folder.empty() ? folder : std::filesystem::absolute(folder, error);
    if (error)
        return false;
    auto where = [&base](const char* name) {
        return base.empty() ? std::filesystem::path(name) : base / name;
    };
    SharedLibrary crypto;
    if (!crypto.open(where(files.crypto), !folder.empty()))
        return false;
    for (const char* sslName : files.ssl) {
        if (!sslName)
            break;
        SharedLibrary ssl;
        if (ssl.open(where(sslName), !folder.empty())) {
            s.crypto = std::move(crypto);
            s.ssl = std::move(ssl);
            s.series = files.series;
            return true;
        }
    }
    return false;
}

bool openLibraries(CryptoState& s) {
    std::vector<std::filesystem::path> places;
    for (const auto& folder : s.search.folders)
        if (!folder.empty())
            places.push_back(folder);
    if (s.search.systemSearch)
        places.emplace_back();
    for (const auto& place : places)
        for (const auto& files : kSeries)
            if (openSeries(s, files, place))
                return true;
    return false;
}

bool resolveEntryPoints(CryptoState& s) {
    cryptolib::Functions f;
    const SharedLibrary& c = s.crypto;
    if (s.series == Series::V10) {
        resolve(c, f.ctxInit, "EVP_MD_CTX_init");
        resolve(c, f.ctxCleanup, "EVP_MD_CTX_cleanup");
    } else {
        resolve(c, f.ctxNew, "EVP_MD_CTX_new");
        resolve(c, f.ctxFree, "EVP_MD_CTX_free");
    }
    resolve(c, f.digestInit, "EVP_DigestInit_ex");
    resolve(c, f.digestUpdate, "EVP_DigestUpdate");
    resolve(c, f.digestFinal, "EVP_DigestFinal_ex");
    resolve(c, f.md5, "EVP_md5");
    resolve(c, f.sha1, "EVP_sha1");
    resolve(c, f.sha256, "EVP_sha256");
    resolve(c, f.sha512, "EVP_sha512");

    const bool haveContext = s.series == Series::V10 ? f.ctxInit != nullptr
                                                     : f.ctxNew != nullptr && f.ctxFree != nullptr;
    if (!haveContext || !f.digestInit || !f.digestUpdate || !f.digestFinal || !f.md5 || !f.sha1)
        return false;
    s.functions = f;
    return true;
}

bool initialise(CryptoState& s) {
    if (s.series != Series::V10) {
        // Automatic in 1.1 and 3; asking explicitly reports a failure early.
        int (*initCrypto)(std::uint64_t, const void*) = nullptr;
        resolve(s.crypto, initCrypto, "OPENSSL_init_crypto");
        constexpr std::uint64_t kLoadCryptoStrings = 0x02, kAddAllDigests = 0x08;
        return !initCrypto || initCrypto(kLoadCryptoStrings | kAddAllDigests, nullptr) == 1;
    }
    LegacyCalls& l = s.legacy;
    resolve(s.crypto, l.addAllAlgorithms, "OPENSSL_add_all_algorithms_noconf");
    resolve(s.crypto, l.randPoll, "RAND_poll");
    resolve(s.crypto, l.loadErrorStrings, "ERR_load_crypto_strings");
    resolve(s.ssl, l.sslLibraryInit, "SSL_library_init");
    resolve(s.crypto, l.numLocks, "CRYPTO_num_locks");
    resolve(s.crypto, l.setLockingCallback, "CRYPTO_set_locking_callback");
    resolve(s.crypto, l.evpCleanup, "EVP_cleanup");
    resolve(s.crypto, l.errFreeStrings, "ERR_free_strings");
    resolve(s.crypto, l.cleanupExData, "CRYPTO_cleanup_all_ex_data");
    if (l.addAllAlgorithms)
        l.addAllAlgorithms();
    if (l.randPoll)
        l.randPoll();
    if (l.loadErrorStrings)
        l.loadErrorStrings();
    if (l.sslLibraryInit && l.sslLibraryInit() != 1)
        return false;
    if (l.numLocks && l.setLockingCallback) {
        const int count = l.numLocks();
        gLegacyLocks.reset(new std::mutex[static_cast<std::size_t>(count > 0 ? count : 1)]);
        l.setLockingCallback(&legacyLockingCallback);
    }
    return true;
}

}  // namespace

bool cryptolib::Functions::offers(Digest digest) const {
    if (!digestInit || !digestUpdate || !digestFinal || !(ctxInit || (ctxNew && ctxFree)))
        return false;
    switch (digest) {
        case Digest::CRC32:
            return false;
        case Digest::MD5:
            return md5 != nullptr;
        case Digest::SHA1:
            return sha1 != nullptr;
        case Digest::SHA256:
            return sha256 != nullptr;
        case Digest::SHA512:
            return sha512 != nullptr;
    }
    return false;
}

cryptolib::Functions cryptolib::resolved() {
    CryptoState& s = state();
    std::lock_guard guard(s.lock);
    return s.functions;
}

CryptoSearch defaultCryptoSearch() {
    CryptoSearch search;
    try {
        const auto dir = platform::executableDir();
        if (!dir.empty())
            search.folders.push_back(dir);
    } catch (...) {
        // Without our own folder the system's search still applies.
    }
    return search;
}

void setCryptoSearch(const CryptoSearch& search) {
    CryptoState& s = state();
    std::lock_guard guard(s.lock);
    s.search = search;
}

// A copy: the search may change under the lock once it is released.
CryptoSearch cryptoSearch() {
    CryptoState& s = state();
    std::lock_guard guard(s.lock);
    return s.search;
}

bool LoadOpenSSLLibrary() {
    CryptoState& s = state();
    std::lock_guard guard(s.lock);
    if (s.loaded)
        return true;
    // Files left open by an earlier failed load are dropped before a new
    // search, so each load finds the library files as they are now.
    s.crypto.close();
    s.ssl.close();
    if (!openLibraries(s) || !resolveEntryPoints(s) || !initialise(s)) {
        s.functions = {};
        return false;
    }
    s.loaded = true;
    return true;
}

void UnLoadOpenSSLLibrary() {
    CryptoState& s = state();
    std::lock_guard guard(s.lock);
    if (s.loaded && s.series == Series::V10) {
        LegacyCalls& l = s.legacy;
        if (l.setLockingCallback)
            l.setLockingCallback(nullptr);
        if (l.evpCleanup)
            l.evpCleanup();
        if (l.errFreeStrings)
            l.errFreeStrings();
        if (l.cleanupExData)
            l.cleanupExData();
    }
    gLegacyLocks.reset();
    s.legacy = {};
    s.functions = {};
    s.crypto.close();
    s.ssl.close();
    s.loaded = false;
}
