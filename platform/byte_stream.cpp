/*
 * Reads and writes bytes through files and memory blocks. FileByteSource keeps a window of up to
 * 64 KiB of the file: bufferStart_ is the window's file offset and next_ the read place inside it.
 * A seek within the window only moves next_, and Refill loads the next window. FileByteSink
 * gathers small writes and sends large ones straight to the file, remembering any failure.
 */
#include "platform/byte_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/byte_order.h"

namespace zel {

bool ReadExact(ByteSource& source, void* buffer, std::size_t size) {
  // A zero-size read succeeds without touching the source.
  if (size == 0) return true;
  const std::int64_t got = source.Read(buffer, size);
  // A short read at the end counts as a failure, as does an error.
  return got >= 0 && static_cast<std::uint64_t>(got) == size;
}

std::optional<std::uint32_t> ReadWord(ByteSource& source) {
  std::uint8_t b[4];
  if (!ReadExact(source, b, 4)) return std::nullopt;
  return platform::LoadLe32(b);
}

bool HasRemaining(ByteSource& source, std::uint64_t count) {
  const auto remaining = source.Remaining();
  // A source that cannot tell its size is taken to have enough.
  return !remaining || *remaining >= count;
}

int WriteWord(ByteSink& sink, std::uint32_t word) {
  std::uint8_t b[4];
  platform::StoreLe32(b, word);
  return sink.Write(b, 4);
}

namespace {
constexpr std::size_t kFileBufferBytes = 64 * 1024;
constexpr auto kMaxFilePosition =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}  // namespace

FileByteSource::FileByteSource(platform::File& file) : file_(file), size_(file.Size()) {
  // If the starting position cannot be had, every later Read answers -1 and every Seek 0.
  const std::int64_t at = file_.Seek(0, platform::SeekFrom::Current);
  if (at < 0) {
    failed_ = true;
  } else {
    bufferStart_ = static_cast<std::uint64_t>(at);
  }
}

bool FileByteSource::Refill() {
  // Someone else may have moved the file's position since the last read (a plug-in is given the
  // same open file), so every refill says where it reads.
  bufferStart_ += next_;
  next_ = 0;
  buffer_.resize(kFileBufferBytes);
  if (bufferStart_ > kMaxFilePosition ||
      file_.Seek(static_cast<std::int64_t>(bufferStart_), platform::SeekFrom::Begin) < 0) {
    buffer_.clear();
    return false;
  }
  const std::int64_t got = file_.Read(buffer_.data(), buffer_.size());
  if (got < 0) {
    buffer_.clear();
    return false;
  }
  // Zero bytes means the end of the file, which Read treats as a stop, not an error.
  buffer_.resize(static_cast<std::size_t>(got));
  return true;
}

std::int64_t FileByteSource::Read(void* buffer, std::size_t size) {
  if (failed_) return -1;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    if (next_ == buffer_.size()) {
      if (!Refill()) return -1;
      // Returns fewer bytes than asked; ReadExact then fails.
      if (buffer_.empty()) break;  // the end
    }
    const std::size_t n = std::min(size - done, buffer_.size() - next_);
    std::memcpy(out + done, buffer_.data() + next_, n);
    next_ += n;
    done += n;
  }
  return static_cast<std::int64_t>(done);
}

int FileByteSource::Skip(std::uint64_t count) {
  const std::uint64_t position = Position();
  // Refuses a skip past the largest signed 64-bit position, testing without wrapping the sum.
  if (count > kMaxFilePosition - std::min(position, kMaxFilePosition)) return 0;
  return Seek(position + count);
}

int FileByteSource::Seek(std::uint64_t position) {
  if (failed_ || position > kMaxFilePosition) return 0;
  // The window's end counts as inside, so the next Read refills from exactly there.
  if (position >= bufferStart_ && position - bufferStart_ <= buffer_.size()) {
    next_ = static_cast<std::size_t>(position - bufferStart_);
  } else {
    // The file is not touched until the next read.
    buffer_.clear();
    next_ = 0;
    bufferStart_ = position;
  }
  return 1;
}

std::optional<std::uint64_t> FileByteSource::Remaining() {
  if (!size_) return std::nullopt;
  const std::uint64_t position = Position();
  // A position past the end gives 0 rather than wrapping.
  return position < *size_ ? *size_ - position : 0;
}

FileByteSink::FileByteSink(platform::File& file) : file_(file) {
  buffer_.reserve(kFileBufferBytes);
}

int FileByteSink::Write(const void* data, std::size_t size) {
  if (failed_) return 0;
  const auto* p = static_cast<const std::uint8_t*>(data);
  // Flushing first keeps the bytes in the file in call order.
  if (buffer_.size() + size > kFileBufferBytes && !Flush()) return 0;
  // The flush above has already emptied the buffer, so a write of a full buffer or more goes
  // straight to the file.
  if (size >= kFileBufferBytes) {
    if (file_.Write(p, size)) return 1;
    failed_ = true;
    return 0;
  }
  buffer_.insert(buffer_.end(), p, p + size);  // within the capacity reserved
  return 1;
}

int FileByteSink::Flush() {
  if (failed_) return 0;
  // The buffer is cleared even on failure; the sink then stays failed.
  if (!buffer_.empty() && !file_.Write(buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return failed_ ? 0 : 1;
}

std::int64_t MemoryByteSource::Read(void* buffer, std::size_t size) {
  if (pos_ >= bytes_.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(size, bytes_.size() - pos_);
  std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return static_cast<std::int64_t>(n);
}

int MemoryByteSource::Skip(std::uint64_t count) {
  // Saturates instead of wrapping; Read then answers 0.
  pos_ = count > std::numeric_limits<std::uint64_t>::max() - pos_
             ? std::numeric_limits<std::uint64_t>::max()
             : pos_ + count;
  return 1;
}

int MemoryByteSource::Seek(std::uint64_t position) {
  pos_ = position;
  return 1;
}

std::optional<std::uint64_t> MemoryByteSource::Remaining() {
  return pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
}

int MemoryByteSink::Write(const void* data, std::size_t size) {
  // An over-long write is refused whole, appending nothing and leaving the room unchanged.
  if (size > room_) return 0;
  room_ -= size;
  const auto* p = static_cast<const std::uint8_t*>(data);
  out_.insert(out_.end(), p, p + size);
  return 1;
}

}  // namespace zel
