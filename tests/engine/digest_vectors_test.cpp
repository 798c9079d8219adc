// Standard vectors (RFC 1321, FIPS 180 examples, the CRC-32 check value)
// through HashStreamAsHex, with the crypto library loaded and without it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/support/testsupport.h"

using namespace enginetest;

namespace {

struct Vector {
    Digest kind;
    std::string input;
    // Upper-case hex without separators, compared character by character with what hashAs returns.
    std::string expected;
};

// A million bytes are exactly 15625 blocks of 64, so for SHA-1 and SHA-256 the padding fills a
// block of its own. With the 128-byte blocks of SHA-512, 64 bytes are left over.
const std::string kMillionA(1000000, 'a');
// 56 bytes, or 448 bits: with the marker byte and the 8-byte length that makes 65, one too many
// for a 64-byte block, so the padding needs a second one.
const std::string kTwoBlock448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same case for SHA-512: 112 bytes, the marker and a 16-byte length make 129, one more than
// its 128-byte block.
const std::string kTwoBlock896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopq"
    "rsmnopqrstnopqrstu";

// One table serves both suites and the text length test, so a new row is checked in each place
// that applies to its digest.
std::vector<Vector> allVectors() {
    return {
        {Digest::CRC32, "", "00000000"},
        {Digest::CRC32, "123456789", "CBF43926"},
        {Digest::CRC32, "a", "E8B7BE43"},
        {Digest::CRC32, "The quick brown fox jumps over the lazy dog", "414FA339"},
        {Digest::MD5, "", "D41D8CD98F00B204E9800998ECF8427E"},
        {Digest::MD5, "a", "0CC175B9C0F1B6A831C399E269772661"},
        {Digest::MD5, "abc", "900150983CD24FB0D6963F7D28E17F72"},
        {Digest::MD5, "message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {Digest::MD5, "abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {Digest::MD5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {Digest::MD5,
         "1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        {Digest::SHA1, "", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {Digest::SHA1, "abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {Digest::SHA1, kTwoBlock448, "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {Digest::SHA1, kMillionA, "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
        {Digest::SHA256, "", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {Digest::SHA256, "abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {Digest::SHA256, kTwoBlock448,
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        {Digest::SHA256, kMillionA,
         "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
        {Digest::SHA512, "",
         "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE"
         "47D0D13C5D85F2B0FF8318D2877EEC2F63B931BD47417A81A538327AF927DA3E"},
        {Digest::SHA512, "abc",
         "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
         "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"},
        {Digest::SHA512, kTwoBlock896,
         "8E959B75DAE313DA8CF4F72814FC143F8F7779C6EB9F7FA17299AEADB6889018"
         "501D289E4900F7E4331B99DEC4B5433AC7D329EEB6DD26545E96E55B874BE909"},
        {Digest::SHA512, kMillionA,
         "E718483D0CE769644E2E42C7BC15B4638E1F98B13B2044285632A803AFA973EB"
         "DE0FF244877EA60A4CB0432CE577C31BEB009C5C2C49AA2E4EADB217AD8CC09B"},
    };
}

std::vector<Vector> builtInVectors() {
    std::vector<Vector> v;
    // Leaves out the two digests that exist only in the library, which keeps 15 of the 23 rows.
    // Another digest without built-in code would have to be excluded here as well.
    for (auto& row : allVectors())
        if (row.kind != Digest::SHA256 && row.kind != Digest::SHA512)
            v.push_back(row);
    return v;
}

std::string rowName(const testing::TestParamInfo<Vector>& info) {
    // Several rows share a digest, so the index keeps the names unique. The SHA-256 and SHA-512
    // rows come last in the table, so a row kept in both suites has the same index in each.
    return digestName(info.param.kind) + "_" + std::to_string(info.index);
}

class WithLibrary : public testing::TestWithParam<Vector> {
protected:
    void SetUp() override {
        if (!useSystemLibrary())
            GTEST_SKIP() << "the system has no libcrypto";
    }
    // Leaves no library loaded, so the tests that follow don't depend on this suite having run.
    void TearDown() override { useNoLibrary(); }
};

class WithoutLibrary : public testing::TestWithParam<Vector> {
protected:
    // Needed even though other fixtures tidy up, as these rows prove the built-in code only when
    // no library can answer. There is no skip: they must pass on any machine.
    void SetUp() override { useNoLibrary(); }
};

}  // namespace

TEST_P(WithLibrary, givesStandardText) {
    EXPECT_EQ(hashAs(GetParam().kind, GetParam().input), GetParam().expected);
}

TEST_P(WithoutLibrary, builtInGivesStandardText) {
    EXPECT_EQ(hashAs(GetParam().kind, GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Vectors, WithLibrary, testing::ValuesIn(allVectors()), rowName);
INSTANTIATE_TEST_SUITE_P(Vectors, WithoutLibrary, testing::ValuesIn(builtInVectors()), rowName);

// The window sizes each result field by the table's text length.
TEST(DigestTable, textLengthsAreThoseOfTheStandardVectors) {
    // Hashes nothing and so needs no library. The length counts hex characters, two to a byte: 8
    // for CRC-32, 40 for SHA-1, 128 for SHA-512.
    for (const Vector& row : allVectors())
        EXPECT_EQ(row.expected.size(), factsOf(row.kind).hexDigits) << digestName(row.kind);
}

TEST(Md5HexOfBytes, isUpperCaseMd5OfTheBytes) {
    useNoLibrary();
    EXPECT_EQ(md5HexOfBytes("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // The explicit length 2 matters: a plain C string would end at the zero byte and be empty.
    // Code that stopped there would return the MD5 of no data, the value expected for the empty
    // input below.
    EXPECT_EQ(md5HexOfBytes(std::string_view("\0\xFF", 2)),
              hashAs(Digest::MD5, std::string("\0\xFF", 2)));
    EXPECT_EQ(md5HexOfBytes(""), "D41D8CD98F00B204E9800998ECF8427E");
}
