// The crypto loader on Windows: the series' DLL names, the required and
// optional entry points, load and release (the DLL really leaves the process)
// and the path without any OpenSSL DLL. The DLLs are the test's own fake
// libcrypto (support/win/fakecrypto.cpp) beside a dummy libssl, built under
// each series' names into folders beside this program; and the real OpenSSL
// that ships with the program, where the build copies it beside this one.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/opensslloader.h"
#include "platform/folders.h"
#include "tests/engine/support/testsupport.h"

using namespace enginetest;
namespace fs = std::filesystem;

namespace {

fs::path fixture(const char* name) {
    return platform::executableDir() / "fakecrypto" / name;
}

// The true digests of "abc". The fake library never produces them, so a match shows that the
// built-in code did the work.
const char* kMd5Abc = "900150983CD24FB0D6963F7D28E17F72";
const char* kSha1Abc = "A9993E364706816ABA3E25717850C26C9CD0D89D";

// The fake library's digest of "abc": the tag byte over the digest's length,
// then the length 3 and the byte sum 0x126.
std::string fakeAbc(const char* tagHex, int size) {
    // The size is in bytes and the tag is two hex digits. For MD5, 16 - 8 = 8 repeats of "05" give
    // 16 digits, and the two numbers add 16 more, which makes the 32 digits of an MD5 text. The
    // sum is 0x61 + 0x62 + 0x63 = 0x126.
    std::string text;
    for (int i = 0; i < size - 8; ++i)
        text += tagHex;
    return text + "00000003" + "00000126";
}

// GetModuleHandleW doesn't raise the module's reference count, so asking can't keep the DLL in the
// process. The full path matters: a bare name would also match a DLL of the same name from another
// folder.
bool isLoaded(const fs::path& file) {
    return ::GetModuleHandleW(file.c_str()) != nullptr;
}

// The count of one call in the fake library loaded from `file`, or -1.
int fakeCalls(const fs::path& file, const char* name) {
    HMODULE module = ::GetModuleHandleW(file.c_str());
    if (!module)
        return -1;
    // The step through void* avoids compiler warnings about a cast between unrelated function
    // types.
    auto calls = reinterpret_cast<int (*)(const char*)>(
        reinterpret_cast<void*>(::GetProcAddress(module, "fake_crypto_calls")));
    // A library without this export, such as a real libcrypto, also gives -1, which can't be
    // mistaken for a count of zero.
    return calls ? calls(name) : -1;
}

// The loaded library is state of the whole process, so each test starts and ends with none loaded,
// whatever the test before it did.
class WinCryptoLoader : public testing::Test {
protected:
    void SetUp() override { UnLoadOpenSSLLibrary(); }
    // Windows refuses to delete a DLL that is still mapped into a process. TearDown runs before
    // the members are destroyed, so the folder can be removed.
    void TearDown() override { useNoLibrary(); }
    TempDir scratch;  // outlives TearDown, so the DLLs are released first
};

// One set of fixture files and what the loader should find in it.
struct SeriesCase {
    const char* name;
    const char* folder;
    const char* crypto;
    const char* ssl;
    bool hasSha512;
    const char* contextCall;  // the series' way of making a context
};

class SeriesNames : public WinCryptoLoader, public testing::WithParamInterface<SeriesCase> {};

}  // namespace

TEST_P(SeriesNames, loadsResolvesAndReleases) {
    const SeriesCase& c = GetParam();
    const fs::path crypto = fixture(c.folder) / c.crypto;
    const fs::path ssl = fixture(c.folder) / c.ssl;
    // The search has this one folder and no system library, so the files found can only be the
    // fixture's.
    setCryptoSearch(CryptoSearch{{fixture(c.folder)}, false});
    // The second round shows that a release leaves the loader able to load the same files again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(LoadOpenSSLLibrary());
        EXPECT_TRUE(isLoaded(crypto));
        EXPECT_TRUE(isLoaded(ssl));
        EXPECT_TRUE(TIdHashSHA256::IsAvailable());
        EXPECT_EQ(TIdHashSHA512::IsAvailable(), c.hasSha512);

        EXPECT_EQ(hashAs(Digest::MD5, "abc"), fakeAbc("05", 16));
        EXPECT_EQ(hashAs(Digest::SHA1, "abc"), fakeAbc("01", 20));
        EXPECT_EQ(hashAs(Digest::SHA256, "abc"), fakeAbc("32", 32));
        if (c.hasSha512) {
            EXPECT_EQ(hashAs(Digest::SHA512, "abc"), fakeAbc("64", 64));
        }
        // One context for each digest computed above: MD5, SHA1, SHA256 and, where present,
        // SHA512. The second round expects the same number and not double, because the counters
        // live in the DLL and start at zero when it is loaded anew.
        EXPECT_EQ(fakeCalls(crypto, c.contextCall), c.hasSha512 ? 4 : 3);
        EXPECT_EQ(fakeCalls(crypto, "OPENSSL_cleanup"), 0);

        UnLoadOpenSSLLibrary();
        // The module goes only when its last reference is released, so one FreeLibrary too few in
        // the loader would show here.
        EXPECT_FALSE(isLoaded(crypto)) << "the DLL stayed in the process";
        EXPECT_FALSE(isLoaded(ssl));
        EXPECT_FALSE(TIdHashSHA256::IsAvailable());
        EXPECT_EQ(hashAs(Digest::MD5, "abc"), kMd5Abc) << "built-in after the release";
    }
}

// The series differ in file names, in how a context is made and in whether SHA512 exists. The last
// two cases share the name of the crypto file and differ in that of the TLS file.
INSTANTIATE_TEST_SUITE_P(Files, SeriesNames,
                         testing::Values(SeriesCase{"v3", "v3", "libcrypto-3-x64.dll",
                                                    "libssl-3-x64.dll", true, "EVP_MD_CTX_new"},
                                         SeriesCase{"v11", "v11", "libcrypto-1_1-x64.dll",
                                                    "libssl-1_1-x64.dll", false, "EVP_MD_CTX_new"},
                                         SeriesCase{"v10", "v10", "libeay32.dll", "ssleay32.dll",
                                                    true, "EVP_MD_CTX_init"},
                                         SeriesCase{"v10libssl32", "v10libssl32", "libeay32.dll",
                                                    "libssl32.dll", false, "EVP_MD_CTX_init"}),
                         [](const testing::TestParamInfo<SeriesCase>& info) {
                             // This becomes part of the test's name, where GoogleTest takes only
                             // letters, digits and underscores.
                             return info.param.name;
                         });

TEST_F(WinCryptoLoader, laterSeriesAskForInitialisationOnce) {
    const fs::path crypto = fixture("v3") / "libcrypto-3-x64.dll";
    setCryptoSearch(CryptoSearch{{fixture("v3")}, false});
    ASSERT_TRUE(LoadOpenSSLLibrary());
    // A second load while the library is in place succeeds too, but must not initialise it again.
    ASSERT_TRUE(LoadOpenSSLLibrary());
    EXPECT_EQ(fakeCalls(crypto, "OPENSSL_init_crypto"), 1);
    hashAs(Digest::SHA256, "abc");
    // Every context made must also be freed. The fake has only eight slots, so a leak would soon
    // make its EVP_MD_CTX_new return null.
    EXPECT_EQ(fakeCalls(crypto, "EVP_MD_CTX_free"), fakeCalls(crypto, "EVP_MD_CTX_new"));
}

// A load is all or nothing: one required function missing makes the whole library unusable, even
// for the digests it does export. MD5 then comes from the built-in code.
TEST_F(WinCryptoLoader, missingRequiredEntryPoint_loadFails) {
    setCryptoSearch(CryptoSearch{{fixture("nomd5")}, false});
    EXPECT_FALSE(LoadOpenSSLLibrary());
    EXPECT_FALSE(TIdHashSHA256::IsAvailable()) << "EVP_sha256 exists but the load failed";
    EXPECT_EQ(hashAs(Digest::MD5, "abc"), kMd5Abc);
}

TEST_F(WinCryptoLoader, newerSeriesIsPreferredInOneFolder) {
    // The two series use different file names, so they fit into one folder; copy_file would throw
    // if a name were already there.
    for (const char* folder : {"v3", "v11"})
        for (const auto& entry : fs::directory_iterator(fixture(folder)))
            if (entry.path().extension() == ".dll")
                fs::copy_file(entry.path(), scratch.path() / entry.path().filename());
    setCryptoSearch(CryptoSearch{{scratch.path()}, false});
    ASSERT_TRUE(LoadOpenSSLLibrary());
    // SHA512 tells the two apart, since the v11 fixture doesn't export it.
    EXPECT_TRUE(TIdHashSHA512::IsAvailable()) << "the 1.1 files were taken";
    EXPECT_TRUE(isLoaded(scratch.path() / "libcrypto-3-x64.dll"));
}

namespace {

// The contents are those of the working v3 fixture, so only a wrong name or the absent TLS file
// can make the load fail.
struct WrongFiles {
    const char* name;
    const char* crypto;  // copied from the v3 fixture under this name
    const char* ssl;     // nullptr: no TLS file
};

class FilesNotUsed : public WinCryptoLoader, public testing::WithParamInterface<WrongFiles> {};

}  // namespace

TEST_P(FilesNotUsed, loadFindsNothing) {
    const fs::path from = fixture("v3");
    fs::copy_file(from / "libcrypto-3-x64.dll", scratch.path() / GetParam().crypto);
    if (GetParam().ssl)
        fs::copy_file(from / "libssl-3-x64.dll", scratch.path() / GetParam().ssl);
    setCryptoSearch(CryptoSearch{{scratch.path()}, false});
    EXPECT_FALSE(LoadOpenSSLLibrary());
    EXPECT_FALSE(TIdHashSHA256::IsAvailable());
    EXPECT_EQ(hashAs(Digest::SHA1, "abc"), kSha1Abc);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FilesNotUsed,
    testing::Values(WrongFiles{"cryptoWithoutTls", "libcrypto-3-x64.dll", nullptr},
                    WrongFiles{"names32Bit", "libcrypto-3.dll", "libssl-3.dll"},
                    WrongFiles{"names11_32Bit", "libcrypto-1_1.dll", "libssl-1_1.dll"},
                    WrongFiles{"unixNames", "libcrypto.so.3", "libssl.so.3"},
                    WrongFiles{"legacyWithoutTls", "libeay32.dll", nullptr}),
    [](const testing::TestParamInfo<WrongFiles>& info) { return info.param.name; });

TEST_F(WinCryptoLoader, noOpenSslDll_builtInDigestsAndNoSha2) {
    setCryptoSearch(CryptoSearch{{scratch.path()}, false});
    EXPECT_FALSE(LoadOpenSSLLibrary());
    EXPECT_FALSE(TIdHashSHA256::IsAvailable());
    EXPECT_FALSE(TIdHashSHA512::IsAvailable());
    EXPECT_EQ(hashAs(Digest::MD5, "abc"), kMd5Abc);
    EXPECT_EQ(hashAs(Digest::SHA1, "abc"), kSha1Abc);
    for (const auto& [kind, message] : {std::pair{Digest::SHA256, "HashSHA256 isn't available!"},
                                        std::pair{Digest::SHA512, "HashSHA512 isn't available!"}}) {
        // Without a library SHA256 and SHA512 have nothing to fall back on, so hashing must throw.
        // Reaching the line after the call is therefore a failure in itself.
        try {
            hashAs(kind, "abc");
            ADD_FAILURE() << digestName(kind) << ": no error";
        } catch (const DigestError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST_F(WinCryptoLoader, filesPlacedBetweenLoadsTakeEffectAtTheNextLoad) {
    // The search is set only once. The second load has to look into the folder again, so a failed
    // load must not be remembered as final.
    setCryptoSearch(CryptoSearch{{scratch.path()}, false});
    EXPECT_FALSE(LoadOpenSSLLibrary());
    for (const char* name : {"libcrypto-1_1-x64.dll", "libssl-1_1-x64.dll"})
        fs::copy_file(fixture("v11") / name, scratch.path() / name);
    EXPECT_TRUE(LoadOpenSSLLibrary());
    EXPECT_EQ(hashAs(Digest::SHA256, "abc"), fakeAbc("32", 32));
}

// What ships beside pendrel.exe is of OpenSSL's 3.5 series, which upstream
// supports for years to come (3.0's support has ended).
TEST_F(WinCryptoLoader, shippedLibraryIsOfTheSupportedSeries) {
    // This is the real library beside the test program, not one of the fakes in the fakecrypto
    // folder.
    const fs::path crypto = platform::executableDir() / "libcrypto-3-x64.dll";
    setCryptoSearch(CryptoSearch{{platform::executableDir()}, false});
    ASSERT_TRUE(LoadOpenSSLLibrary());
    HMODULE module = ::GetModuleHandleW(crypto.c_str());
    ASSERT_NE(module, nullptr);
    auto versionText = reinterpret_cast<const char* (*)(int)>(
        reinterpret_cast<void*>(::GetProcAddress(module, "OpenSSL_version")));
    // The number is compared without its low 20 bits, which hold the patch level: 0x30500010 >> 20
    // is 0x305.
    auto versionNumber = reinterpret_cast<unsigned long (*)()>(
        reinterpret_cast<void*>(::GetProcAddress(module, "OpenSSL_version_num")));
    // Both pointers are checked before use, since a call through null would end the whole test
    // program.
    ASSERT_NE(versionText, nullptr);
    ASSERT_NE(versionNumber, nullptr);
    constexpr int kOpenSslVersion = 0;  // OPENSSL_VERSION: "OpenSSL 3.5.N <date>"
    const std::string_view text = versionText(kOpenSslVersion);
    EXPECT_TRUE(text.starts_with("OpenSSL 3.5.")) << text;
    // 0xMNN00PP0: major 3, minor 5.
    EXPECT_EQ(versionNumber() >> 20, 0x305u) << std::hex << versionNumber();
    // The true SHA-256 of "abc", so the shipped library is shown to compute digests and not just
    // to load.
    EXPECT_EQ(hashAs(Digest::SHA256, "abc"),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}
