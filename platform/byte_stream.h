// Where stored data is read from and written to: an open file or memory.
//
// The readers of albums and pictures take a ByteSource so that they can be driven from a file or
// from bytes in memory (tests, fuzzing) alike. A source knows how many bytes remain, so that a
// length read from the data is checked against what is really there before anything is
// allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace zel {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes read, 0 at the end, -1 on an error. Reads until `size` bytes or the end.
  [[nodiscard]] virtual std::int64_t Read(void* buffer, std::size_t size) = 0;
  // Moves the position forward by `count` bytes (it may pass the end, after which reads give 0).
  // 1, or 0 when the position cannot be moved.
  [[nodiscard]] virtual int Skip(std::uint64_t count) = 0;
  // Moves the position to `position` bytes from the start (it may lie past the end). 1, or 0
  // when the position cannot be moved.
  [[nodiscard]] virtual int Seek(std::uint64_t position) = 0;
  // Bytes between the position and the end; nullopt when unknown.
  [[nodiscard]] virtual std::optional<std::uint64_t> Remaining() = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // 1 when every byte was written.
  [[nodiscard]] virtual int Write(const void* data, std::size_t size) = 0;
};

// Reads exactly `size` bytes; false on an error or when the data ends first.
[[nodiscard]] bool ReadExact(ByteSource& source, void* buffer, std::size_t size);
// A little-endian 32-bit word; nullopt on an error or when fewer than 4 bytes remain.
[[nodiscard]] std::optional<std::uint32_t> ReadWord(ByteSource& source);
// True when `count` bytes are known to remain (an unknown remainder counts as enough: the read
// itself will then fail short).
[[nodiscard]] bool HasRemaining(ByteSource& source, std::uint64_t count);
[[nodiscard]] int WriteWord(ByteSink& sink, std::uint32_t word);

// Reads an open file through a buffer, from the position the file had when the source was
// made: an album is read a word at a time, and a million items must not cost millions of system
// calls. The file's size is taken once, so the remainder is known without asking the system.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(platform::File& file);
  [[nodiscard]] std::int64_t Read(void* buffer, std::size_t size) override;
  [[nodiscard]] int Skip(std::uint64_t count) override;
  [[nodiscard]] int Seek(std::uint64_t position) override;
  [[nodiscard]] std::optional<std::uint64_t> Remaining() override;

 private:
  // Refills the buffer from the file; false on an error.
  bool Refill();

  std::uint64_t Position() const { return bufferStart_ + next_; }

  platform::File& file_;
  std::optional<std::uint64_t> size_;
  std::uint64_t bufferStart_ = 0;  // where in the file buffer_ begins
  std::vector<std::uint8_t> buffer_;
  std::size_t next_ = 0;  // in buffer_, of the next byte handed out
  bool failed_ = false;
};

// Writes to an open file through a buffer. Flush() must be called, and its result looked at,
// before the file is closed: bytes still in the buffer are not written by the destructor.
class FileByteSink : public ByteSink {
 public:
  // Takes its buffer at once (std::bad_alloc when it cannot): a write fails only for the file.
  explicit FileByteSink(platform::File& file);
  [[nodiscard]] int Write(const void* data, std::size_t size) override;
  // 1 when every byte written so far reached the file.
  [[nodiscard]] int Flush();

 private:
  platform::File& file_;
  std::vector<std::uint8_t> buffer_;
  bool failed_ = false;
};

// Counts the bytes written to it and keeps none: the size of what a writer writes.
class CountingByteSink : public ByteSink {
 public:
  [[nodiscard]] int Write(const void*, std::size_t size) override {
    count_ += size;
    return 1;
  }
  std::uint64_t Count() const { return count_; }

 private:
  std::uint64_t count_ = 0;
};

// Reads from bytes that outlive the source.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] std::int64_t Read(void* buffer, std::size_t size) override;
  [[nodiscard]] int Skip(std::uint64_t count) override;
  [[nodiscard]] int Seek(std::uint64_t position) override;
  [[nodiscard]] std::optional<std::uint64_t> Remaining() override;
  std::uint64_t Position() const { return pos_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t pos_ = 0;
};

// Calls `read` with a source over the file at `path` (a program path), opened for reading, and
// answers what it answers; nullopt when the file cannot be opened.
template <typename Read>
auto WithFileSource(std::string_view path, Read&& read)
    -> std::optional<decltype(read(std::declval<ByteSource&>()))> {
  platform::File file = platform::File::Open(path, platform::OpenMode::Read);
  if (!file.IsOpen()) return std::nullopt;
  FileByteSource source(file);
  return read(source);
}

// Appends to a byte vector; `failAfter` bytes may be written before every write fails (for
// tests of a full disk), unlimited by default.
class MemoryByteSink : public ByteSink {
 public:
  explicit MemoryByteSink(std::vector<std::uint8_t>& out,
                          std::size_t failAfter = static_cast<std::size_t>(-1))
      : out_(out), room_(failAfter) {}
  [[nodiscard]] int Write(const void* data, std::size_t size) override;

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t room_;
};

}  // namespace zel
