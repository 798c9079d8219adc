// The crypto-library loader against real libraries: a shim libcrypto built by
// these tests (no EVP_sha512; a second one also without the required
// EVP_md5), an empty folder with the system's search off, and the system's
// own library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>

#include "engine/opensslloader.h"
#include "platform/folders.h"
#include "tests/engine/support/testsupport.h"

using namespace enginetest;

namespace {

// The build passes in these folders. The first two shims stand for the later library series, the
// third for series 1.0, whose file has another name.
const std::filesystem::path kNoSha512Dir = PENDREL_SHIM_NO_SHA512_DIR;
const std::filesystem::path kNoMd5Dir = PENDREL_SHIM_NO_MD5_DIR;
const std::filesystem::path kLegacyDir = PENDREL_SHIM_LEGACY_DIR;

// A shim's test controls, reached through our own handle of the same file
// (the dynamic linker gives us the instance the loader opened).
struct ShimControls {
    // Takes the number of the call that is to fail from now on; 0 lets all calls through again.
    void (*fail)(int call) = nullptr;
    int (*calls)(const char* name) = nullptr;
};

ShimControls shimControls(const std::filesystem::path& file = kNoSha512Dir / "libcrypto.so.3") {
    // RTLD_NODELETE keeps the shim mapped after dlclose, so the function pointers stay valid once
    // this function returns. It also keeps the shim's counters and its failure setting alive when
    // the loader unloads the library, and from one test to the next in the same process.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ShimControls c;
    if (handle) {
        c.fail = reinterpret_cast<void (*)(int)>(::dlsym(handle, "pendrel_shim_fail"));
        c.calls = reinterpret_cast<int (*)(const char*)>(::dlsym(handle, "pendrel_shim_calls"));
        ::dlclose(handle);
    }
    // Both pointers are null when the file can't be opened, so tests check them before use.
    return c;
}

class CryptoLoader : public testing::Test {
protected:
    void SetUp() override { UnLoadOpenSSLLibrary(); }
    // The shim stays mapped, so a failure setting would reach later tests if it were not put back
    // to 0. The final search has no folder and no system lookup, so a later load finds nothing
    // unless its test sets a search of its own.
    void TearDown() override {
        if (auto fail = shimControls().fail)
            fail(0);
        UnLoadOpenSSLLibrary();
        setCryptoSearch(CryptoSearch{{}, false});
    }
};

const char* kMd5Abc = "900150983CD24FB0D6963F7D28E17F72";
const char* kSha1Abc = "A9993E364706816ABA3E25717850C26C9CD0D89D";
const char* kSha256Abc = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

}  // namespace

TEST_F(CryptoLoader, shimWithoutSha512_loadsWithOnlySha512Unavailable) {
    setCryptoSearch(CryptoSearch{{kNoSha512Dir}, false});
    ASSERT_TRUE(LoadOpenSSLLibrary());
    EXPECT_TRUE(TIdHashSHA256::IsAvailable());
    // A missing EVP_sha512 must not fail the load; it only makes this one digest unavailable.
    EXPECT_FALSE(TIdHashSHA512::IsAvailable());
    EXPECT_EQ(hashAs(Digest::SHA256, "abc"), kSha256Abc);

    const ShimControls shim = shimControls();
    ASSERT_TRUE(shim.calls);
    // Counts outlive a test and the SHA-256 above has already added to them, so only the
    // difference matters: one update for each of the two short inputs.
    const int before = shim.calls("EVP_DigestUpdate");
    EXPECT_EQ(hashAs(Digest::MD5, "abc"), kMd5Abc);
    EXPECT_EQ(hashAs(Digest::SHA1, "abc"), kSha1Abc);
    EXPECT_EQ(shim.calls("EVP_DigestUpdate"), before + 2)
        << "MD5 and SHA-1 went through the library";

    try {
        hashAs(Digest::SHA512, "abc");
        ADD_FAILURE() << "no error";
    } catch (const DigestError& e) {
        EXPECT_STREQ(e.what(), "HashSHA512 isn't available!");
    }
}

TEST_F(CryptoLoader, folderIsSearchedBeforeTheSystem) {
    setCryptoSearch(CryptoSearch{{kNoSha512Dir}, true});
    ASSERT_TRUE(LoadOpenSSLLibrary());
    EXPECT_TRUE(TIdHashSHA256::IsAvailable());
    // The missing SHA-512 shows which library was taken: the shim lacks it, while a normal system
    // library has it.
    EXPECT_FALSE(TIdHashSHA512::IsAvailable()) << "the system's library was taken";
}

TEST_F(CryptoLoader, noLibraryAnywhere_builtInDigestsAndNoError) {
    TempDir empty;
    setCryptoSearch(CryptoSearch{{empty.path()}, false});
    // A failed load is reported by the return value, not by an exception, and MD5, SHA-1 and
    // CRC-32 must still give their standard results.
    EXPECT_FALSE(LoadOpenSSLLibrary());
    EXPECT_FALSE(TIdHashSHA256::IsAvailable());
    EXPECT_FALSE(TIdHashSHA512::IsAvailable());
    EXPECT_EQ(hashAs(Digest::MD5, "abc"), kMd5Abc);
    EXPECT_EQ(hashAs(Digest::SHA1, "abc"), kSha1Abc);
    EXPECT_EQ(hashAs(Digest::CRC32, "123456789"), "CBF43926");
}

TEST_F(CryptoLoader, missingRequiredEntryPoint_failsAndResolvesNothing) {
    setCryptoSearch(CryptoSearch{{kNoMd5Dir}, false});
    EXPECT_FALSE(LoadOpenSSLLibrary());
    // Loading is all or nothing: one missing required function also withdraws those that were
    // found. MD5 then comes from the built-in code.
    EXPECT_FALSE(TIdHashSHA256::IsAvailable()) << "EVP_sha256 exists but the load failed";
    EXPECT_EQ(hashAs(Digest::MD5, "abc"), kMd5Abc);
}

TEST_F(CryptoLoader, cryptoFileWithoutItsTlsFile_isNotUsed) {
    TempDir folder;
    // The shim itself is good, as other tests load it from its own folder. Here only its
    // libssl.so.3 partner is absent, and that alone must make the load fail.
    std::filesystem::copy_file(kNoSha512Dir / "libcrypto.so.3", folder.path() / "libcrypto.so.3");
    setCryptoSearch(CryptoSearch{{folder.path()}, false});
    EXPECT_FALSE(LoadOpenSSLLibrary());
    EXPECT_FALSE(TIdHashSHA256::IsAvailable());
}

TEST_F(CryptoLoader, filesPlacedBetweenLoadsTakeEffectAtTheNextLoad) {
    TempDir folder;
    setCryptoSearch(CryptoSearch{{folder.path()}, false});
    EXPECT_FALSE(LoadOpenSSLLibrary());
    for (const char* name : {"libcrypto.so.3", "libssl.so.3"})
        std::filesystem::copy_file(kNoSha512Dir / name, folder.path() / name);
    // The search settings are unchanged since the failed attempt, so this passes only if a failure
    // is not remembered and the folder is looked at again.
    EXPECT_TRUE(LoadOpenSSLLibrary());
    EXPECT_TRUE(TIdHashSHA256::IsAvailable());
}

TEST_F(CryptoLoader, loadTwiceUnloadTwiceAndUnloadWithoutLoad) {
    UnLoadOpenSSLLibrary();
    UnLoadOpenSSLLibrary();
    setCryptoSearch(CryptoSearch{{kNoSha512Dir}, false});
    EXPECT_TRUE(LoadOpenSSLLibrary());
    EXPECT_TRUE(LoadOpenSSLLibrary());
    EXPECT_TRUE(TIdHashSHA256::IsAvailable());
    // Loads are not counted: after two loads a single release already makes SHA-256 unavailable.
    // The extra releases before and after must do nothing, and the built-in SHA-1 works in
    // between.
    UnLoadOpenSSLLibrary();
    EXPECT_FALSE(TIdHashSHA256::IsAvailable());
    UnLoadOpenSSLLibrary();
    EXPECT_EQ(hashAs(Digest::SHA1, "abc"), kSha1Abc);
    EXPECT_TRUE(LoadOpenSSLLibrary()) << "loads again after a release";
    EXPECT_EQ(hashAs(Digest::SHA256, "abc"), kSha256Abc);
}

TEST_F(CryptoLoader, laterSeries_noGlobalCleanUpOrLegacyLocking) {
    setCryptoSearch(CryptoSearch{{kNoSha512Dir}, false});
    // Fetched before the first load; the counters can be read after each release because the shim
    // stays mapped.
    const ShimControls shim = shimControls();
    ASSERT_TRUE(shim.calls);
    for (int job = 0; job < 2; ++job) {
        ASSERT_TRUE(LoadOpenSSLLibrary());
        EXPECT_EQ(hashAs(Digest::SHA256, "abc"), kSha256Abc);
        UnLoadOpenSSLLibrary();
    }
    // These are totals for the process, not differences, so two complete load and release rounds
    // must not have made any of these calls.
    EXPECT_EQ(shim.calls("OPENSSL_cleanup"), 0);
    EXPECT_EQ(shim.calls("EVP_cleanup"), 0);
    EXPECT_EQ(shim.calls("CRYPTO_set_locking_callback(set)"), 0);
}

TEST_F(CryptoLoader, series10_initialisesLocksAndCleansUp) {
    setCryptoSearch(CryptoSearch{{kLegacyDir}, false});
    // The counts below are absolute. This is the only test here that loads the legacy shim;
    // another one in the same process would raise the counts and break the comparisons with 1.
    const ShimControls shim = shimControls(kLegacyDir / "libcrypto.so.1.0.0");
    ASSERT_TRUE(shim.calls);
    auto calls = [&shim](const char* name) { return shim.calls(name); };

    ASSERT_TRUE(LoadOpenSSLLibrary());
    EXPECT_EQ(calls("OPENSSL_add_all_algorithms_noconf"), 1);
    EXPECT_EQ(calls("ERR_load_crypto_strings"), 1);
    EXPECT_EQ(calls("RAND_poll"), 1);
    EXPECT_EQ(calls("CRYPTO_set_locking_callback(set)"), 1);
    EXPECT_TRUE(TIdHashSHA256::IsAvailable());
    EXPECT_FALSE(TIdHashSHA512::IsAvailable());

    EXPECT_EQ(hashAs(Digest::MD5, "abc"), kMd5Abc);
    EXPECT_EQ(hashAs(Digest::SHA256, "abc"), kSha256Abc);
    // The count stands at 2 after two digests through the library. SHA-1 after the release must
    // leave it there, which shows that it no longer goes through the library.
    EXPECT_EQ(calls("locking callback"), 2) << "the library used our locks";

    UnLoadOpenSSLLibrary();
    // The callback has to be taken back before the loader lets go of the library, or the library
    // would keep a pointer to locks it may no longer use.
    EXPECT_EQ(calls("CRYPTO_set_locking_callback(null)"), 1);
    EXPECT_EQ(calls("EVP_cleanup"), 1);
    EXPECT_EQ(calls("ERR_free_strings"), 1);
    EXPECT_EQ(calls("CRYPTO_cleanup_all_ex_data"), 1);
    EXPECT_EQ(calls("OPENSSL_cleanup"), 0);
    EXPECT_EQ(hashAs(Digest::SHA1, "abc"), kSha1Abc);
    EXPECT_EQ(calls("locking callback"), 2) << "built-in SHA-1 after the release";
}

TEST_F(CryptoLoader, concurrentLoadsBothSucceed) {
    setCryptoSearch(CryptoSearch{{kNoSha512Dir}, false});
    // Each thread writes its own flag and both are read only after the joins, so the test itself
    // has no data race. Whichever load comes second must also report success.
    bool first = false, second = false;
    std::thread a([&] { first = LoadOpenSSLLibrary(); });
    std::thread b([&] { second = LoadOpenSSLLibrary(); });
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

TEST_F(CryptoLoader, systemLibraryOffersEveryDigest) {
    setCryptoSearch(CryptoSearch{{}, true});
    // A machine without the library is no failure, so the test is skipped there.
    if (!LoadOpenSSLLibrary())
        GTEST_SKIP() << "the system has no libcrypto";
    EXPECT_TRUE(TIdHashSHA256::IsAvailable());
    EXPECT_TRUE(TIdHashSHA512::IsAvailable());
}

TEST_F(CryptoLoader, defaultSearchIsOwnFolderThenSystem) {
    const CryptoSearch search = defaultCryptoSearch();
    // Stops the test unless there is exactly one folder, which also makes front() valid. Nothing
    // is loaded here; only the settings are compared.
    ASSERT_EQ(search.folders.size(), 1u);
    EXPECT_EQ(search.folders.front(), platform::executableDir());
    EXPECT_TRUE(search.systemSearch);
}

namespace {

struct FailingCall {
    // Uses the shim's numbering: 1 for init, 2 for update, 3 for final.
    int call;
    const char* message;
    // A refusal to start: MD5 and SHA-1 run on the built-in code instead.
    bool builtInStandsIn;
};

// Takes the parameter through WithParamInterface because CryptoLoader already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class LibraryCallFails : public CryptoLoader, public testing::WithParamInterface<FailingCall> {};

}  // namespace

TEST_P(LibraryCallFails, md5AndSha1FallBackOnlyWhenRefusedAtStart_otherwiseTheMessage) {
    setCryptoSearch(CryptoSearch{{kNoSha512Dir}, false});
    ASSERT_TRUE(LoadOpenSSLLibrary());
    const ShimControls shim = shimControls();
    ASSERT_TRUE(shim.fail);
    // Set after the load and in force until TearDown, so it applies to MD5, SHA-1 and SHA-256
    // alike.
    shim.fail(GetParam().call);
    for (const auto& [kind, standard] :
         {std::pair{Digest::MD5, kMd5Abc}, std::pair{Digest::SHA1, kSha1Abc}}) {
        // With call 1 the library refuses before taking any data, and the built-in code must
        // deliver the standard value. With calls 2 and 3 the digest has already started, so the
        // library's message must come out instead.
        if (GetParam().builtInStandsIn) {
            EXPECT_EQ(hashAs(kind, "abc"), standard) << digestName(kind);
            continue;
        }
        try {
            hashAs(kind, "abc");
            ADD_FAILURE() << digestName(kind) << ": no error";
        } catch (const DigestError& e) {
            EXPECT_STREQ(e.what(), GetParam().message) << digestName(kind);
        }
    }
    // SHA-256 has no built-in code: the failure always reaches the caller,
    // and only a refusal at the start is a DigestRefused.
    try {
        hashAs(Digest::SHA256, "abc");
        ADD_FAILURE() << "SHA256: no error";
    } catch (const DigestError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
        // The pointer cast gives null for any other type, so call 1 must throw a DigestRefused,
        // while calls 2 and 3 must throw a DigestError that is not one.
        EXPECT_EQ(dynamic_cast<const DigestRefused*>(&e) != nullptr, GetParam().builtInStandsIn);
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, LibraryCallFails,
                         testing::Values(FailingCall{1, "EVP_DigestInit_ex error", true},
                                         FailingCall{2, "EVP_DigestUpdate error", false},
                                         FailingCall{3, "EVP_DigestFinal_ex error", false}),
                         [](const testing::TestParamInfo<FailingCall>& info) {
                             return std::to_string(info.param.call);
                         });
