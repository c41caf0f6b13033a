// Files read and written through a buffer give the same bytes as the file itself, wherever the
// reader moves and whoever else moves the file.
#include "platform/byte_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// Larger than the buffer several times over, and no two nearby bytes alike.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // Each byte mixes i*131 with i/251 and keeps the low eight bits, so a read from the wrong offset
  // shows up as a mismatch.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return bytes;
}

std::string ReadString(ByteSource& source, std::size_t size) {
  std::string out(size, '\0');
  const std::int64_t got = source.Read(out.data(), size);
  // A negative count from Read is taken as nothing read, so a failed read compares as an empty
  // string.
  out.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return out;
}

// A file of the pattern, open for reading.
class FileByteSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drive.WriteFile("data.bin", bytes));
    // The file is opened by its program path, and C: is mapped to the fixture's drive for its
    // lifetime.
    file = platform::File::Open("C:\\data.bin", platform::OpenMode::Read);
    ASSERT_TRUE(file.IsOpen());
  }

  testkit::TempDrive drive{'C'};
  const std::string bytes = Pattern(300000);
  platform::File file;
};

TEST_F(FileByteSourceTest, ReadsSeeksAndSkipsAcrossTheBuffer) {
  ASSERT_EQ(file.Seek(10, platform::SeekFrom::Begin), 10);
  FileByteSource source(file);  // starts where the file stands

  struct Step {
    enum { kRead, kSeek, kSkip } what;
    std::uint64_t amount;
  };
  // at mirrors where the source should stand. After every step, Remaining must equal the pattern
  // size minus at, or zero once at is past the end.
  std::uint64_t at = 10;
  // The steps include a 70000-byte read, seeks back to 65530 and 12, a skip of 200000, and a seek
  // to 400000 past the end. After that seek a read returns nothing, yet the seek itself still
  // reports 1.
  const Step steps[] = {
      {Step::kRead, 4},      {Step::kRead, 70000}, {Step::kSkip, 3},      {Step::kRead, 5},
      {Step::kSeek, 65530},  {Step::kRead, 20},    {Step::kSeek, 12},     {Step::kRead, 8},
      {Step::kSkip, 200000}, {Step::kRead, 1000},  {Step::kSeek, 299990}, {Step::kRead, 64},
      {Step::kSeek, 400000}, {Step::kRead, 4},     {Step::kSeek, 0},      {Step::kRead, 300000},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(at);
    switch (step.what) {
      case Step::kRead: {
        // A read past the end expects an empty result and leaves at where it was.
        const std::string want = at < bytes.size() ? bytes.substr(at, step.amount) : std::string();
        EXPECT_EQ(ReadString(source, step.amount), want);
        at += want.size();
        break;
      }
      case Step::kSeek:
        ASSERT_EQ(source.Seek(step.amount), 1);
        at = step.amount;
        break;
      case Step::kSkip:
        ASSERT_EQ(source.Skip(step.amount), 1);
        at += step.amount;
        break;
    }
    EXPECT_EQ(source.Remaining(), at < bytes.size() ? bytes.size() - at : 0);
  }
  // Seeking to the largest 64-bit offset is refused with 0, and so is skipping that far from the
  // current position.
  EXPECT_EQ(source.Seek(~std::uint64_t{0}), 0);
  EXPECT_EQ(source.Skip(~std::uint64_t{0}), 0);
}

TEST_F(FileByteSourceTest, AnotherReaderOfTheFileDoesNotDisturbIt) {
  // The plug-ins are handed the file the built-in readers read.
  FileByteSource source(file);
  EXPECT_EQ(ReadString(source, 100), bytes.substr(0, 100));
  std::vector<char> elsewhere(5000);
  ASSERT_EQ(file.Seek(150000, platform::SeekFrom::Begin), 150000);
  ASSERT_EQ(file.Read(elsewhere.data(), elsewhere.size()), 5000);
  EXPECT_EQ(ReadString(source, 100000), bytes.substr(100, 100000));
  ASSERT_EQ(file.Seek(0, platform::SeekFrom::Begin), 0);
  EXPECT_EQ(ReadString(source, 100), bytes.substr(100100, 100));
}

TEST(FileByteSinkTest, SmallAndLargeWritesArriveInOrderOnFlush) {
  testkit::TempDrive drive('C');
  const std::string bytes = Pattern(500000);
  {
    platform::File file = platform::File::Open("C:\\out.bin", platform::OpenMode::Create);
    ASSERT_TRUE(file.IsOpen());
    FileByteSink sink(file);
    std::size_t at = 0;
    // The sizes run from 1 byte to 200000, including 65535 and 65536, mixing small and large
    // writes. The remaining bytes are written afterwards so that the whole pattern arrives.
    for (const std::size_t size : {1, 3, 4, 70000, 8, 65536, 65535, 2, 200000}) {
      ASSERT_EQ(sink.Write(bytes.data() + at, size), 1);
      at += size;
    }
    ASSERT_EQ(sink.Write(bytes.data() + at, bytes.size() - at), 1);
    ASSERT_EQ(sink.Flush(), 1);
  }
  // The file is read only after the inner scope has closed it, so the comparison sees everything
  // Flush wrote.
  EXPECT_EQ(drive.ReadFile("out.bin"), bytes);
}

}  // namespace
}  // namespace zel
