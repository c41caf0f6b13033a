#include "platform/byte_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/byte_order.h"

namespace zel {

bool ReadExact(ByteSource& source, void* buffer, std::size_t size) {
  if (size == 0) return true;
  const std::int64_t got = source.Read(buffer, size);
  return got >= 0 && static_cast<std::uint64_t>(got) == size;
}

std::optional<std::uint32_t> ReadWord(ByteSource& source) {
  std::uint8_t b[4];
  if (!ReadExact(source, b, 4)) return std::nullopt;
  return platform::LoadLe32(b);
}

bool HasRemaining(ByteSource& source, std::uint64_t count) {
  const auto remaining = source.Remaining();
  return !remaining || *remaining >= count;
}

int WriteWord(ByteSink& sink, std::uint32_t word) {
  std::uint8_t b[4];
  platform::StoreLe32(b, word);
  return sink.Write(b, 4);
}

std::int64_t FileByteSource::Read(void* buffer, std::size_t size) {
  return file_.Read(buffer, size);
}

int FileByteSource::Skip(std::uint64_t count) {
  if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return 0;
  return file_.Seek(static_cast<std::int64_t>(count), platform::SeekFrom::Current) >= 0 ? 1 : 0;
}

int FileByteSource::Seek(std::uint64_t position) {
  if (position > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return 0;
  return file_.Seek(static_cast<std::int64_t>(position), platform::SeekFrom::Begin) >= 0 ? 1 : 0;
}

std::optional<std::uint64_t> FileByteSource::Remaining() {
  const auto size = file_.Size();
  const std::int64_t pos = file_.Seek(0, platform::SeekFrom::Current);
  if (!size || pos < 0) return std::nullopt;
  const auto upos = static_cast<std::uint64_t>(pos);
  return upos < *size ? *size - upos : 0;
}

std::int64_t MemoryByteSource::Read(void* buffer, std::size_t size) {
  if (pos_ >= bytes_.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(size, bytes_.size() - pos_);
  std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return static_cast<std::int64_t>(n);
}

int MemoryByteSource::Skip(std::uint64_t count) {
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
  if (size > room_) return 0;
  room_ -= size;
  const auto* p = static_cast<const std::uint8_t*>(data);
  out_.insert(out_.end(), p, p + size);
  return 1;
}

}  // namespace zel
