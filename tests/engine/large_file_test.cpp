// A sparse file just over 4 GiB, hashed whole, checked against Python's zlib
// (an independent implementation) running at the same time.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/filestream.h"
#include "tests/engine/support/testsupport.h"

using namespace enginetest;

// Both sides must handle 4294971395 bytes. A count held in 32 bits would wrap to 4099, so the size
// leaves a wrong total that is easy to tell from the right one.
TEST(LargeFile, over4GiBIsHashedWhole) {
    TempDir dir;
    const auto path = dir.path() / "sparse.bin";
    const std::int64_t size = (std::int64_t{1} << 32) + 4099;
    {
        // The inner scope closes the stream, so all the text is on disk before the size check and
        // before Python opens the file.
        std::ofstream out(path, std::ios::binary);
        out << "head";
        out.seekp((std::int64_t{1} << 32) - 3);  // straddles the 32-bit boundary
        out << "boundary";
        out.seekp(size - 4);
        out << "tail";
        ASSERT_TRUE(out.good());
    }
    ASSERT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(path)), size);

    const std::string command =
        "python3 -c \"import sys, zlib\n"
        "c = 0\n"
        "with open(sys.argv[1], 'rb') as f:\n"
        "    while b := f.read(1 << 22): c = zlib.crc32(b, c)\n"
        "print('%08X' % c)\" '" +
        path.string() + "'";
    FILE* independent = ::popen(command.c_str(), "r");
    ASSERT_NE(independent, nullptr);

    FileStream stream(path);
    const std::string ours = hashAs(Digest::CRC32, stream);
    EXPECT_EQ(stream.position(), size);

    // The child's line is eight digits and a newline, which fits here and in the pipe, so Python
    // can finish early without waiting for this read.
    char expected[16] = {};
    const bool got = std::fgets(expected, sizeof expected, independent) != nullptr;
    const int status = ::pclose(independent);
    if (!got || status != 0)
        GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(ours, std::string(expected, 8));
}
