// Shared bytes: the same bytes back, large ones in a file nothing can change.
#include "values/shared_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace zelvo {
namespace {

// The values repeat only every 251 bytes (byte 36 is 252 % 251 = 1), so content displaced by a
// 4096-byte page does not compare equal.
std::string Bytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

TEST(SharedBytesTest, LargeBytesAreKeptInASealedFileSmallOnesInMemory) {
  // Both sides of the limit: kFileBytes - 1 stays in memory, kFileBytes itself already gets a
  // file. The last size is no whole number of pages.
  const size_t sizes[] = {0, 1, SharedBytes::kFileBytes - 1, SharedBytes::kFileBytes,
                          (size_t{1} << 20) + 3};
  for (const size_t size : sizes) {
    const std::string bytes = Bytes(size);
    const SharedBytes shared(bytes);
    EXPECT_TRUE(shared.view() == bytes) << size;
    if (size < SharedBytes::kFileBytes) {
      EXPECT_EQ(shared.file(), -1) << size;
      continue;
    }
    ASSERT_GE(shared.file(), 0) << size;
    struct stat status {};
    ASSERT_EQ(::fstat(shared.file(), &status), 0);
    EXPECT_EQ(static_cast<size_t>(status.st_size), size);
    // Read through the descriptor too, since view() alone does not show what the file holds.
    std::string read(size, '\0');
    ASSERT_EQ(::pread(shared.file(), read.data(), size, 0), static_cast<ssize_t>(size));
    EXPECT_TRUE(read == bytes) << size;
    // Sealed: neither written over, nor cut, nor grown.
    EXPECT_EQ(::pwrite(shared.file(), "x", 1, 0), -1);
    EXPECT_EQ(::ftruncate(shared.file(), 1), -1);
    // Offset size is just past the last byte, so this write would lengthen the file.
    EXPECT_EQ(::pwrite(shared.file(), "x", 1, static_cast<off_t>(size)), -1);
  }
}

}  // namespace
}  // namespace zelvo
