#include "album/title_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "album/gfi_file.h"
#include "album/zel_format.h"
#include "platform/host.h"

namespace zel {
namespace {

using namespace zel_format;

constexpr std::uint32_t kCoverKeyword = 1;
constexpr std::uint32_t kTitleKeyword = 2;
constexpr std::uint32_t kPicturePathKeyword = 0x80;

// Reads the album file front to back. Every length taken from the file is measured against the
// bytes that are really left before it is used, so a damaged or hostile length ends the reading
// instead of sending it far past the end (or allocating for it).
class AlbumReader {
 public:
  explicit AlbumReader(platform::File& file) : file_(file) { size_ = file.Size().value_or(0); }

  std::uint64_t Left() const { return position_ < size_ ? size_ - position_ : 0; }

  bool Bytes(void* out, std::size_t count) {
    if (count > Left()) return false;
    if (file_.Read(out, count) != static_cast<std::int64_t>(count)) return false;
    position_ += count;
    return true;
  }

  bool Word(std::uint32_t& out) {
    std::array<unsigned char, 4> bytes{};
    if (!Bytes(bytes.data(), bytes.size())) return false;
    out = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
          static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
  }

  bool Skip(std::uint64_t count) {
    if (count > Left()) return false;
    if (file_.Seek(static_cast<std::int64_t>(count), platform::SeekFrom::Current) < 0) return false;
    position_ += count;
    return true;
  }

  // A length word and that many bytes skipped.
  bool SkipParameterData() {
    std::uint32_t length = 0;
    return Word(length) && Skip(length);
  }

 private:
  platform::File& file_;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
};

// The stored string of `bytes`: up to its first zero byte, or all of them.
std::string StoredString(const char* bytes, std::size_t size) {
  return std::string(bytes, std::find(bytes, bytes + size, '\0'));
}

// The rest of a picture-path parameter (keyword read) as a full path.
std::optional<std::string> ReadPicturePath(AlbumReader& reader, const std::string& albumFolder) {
  std::uint32_t length = 0;
  std::uint32_t absolute = 0;
  if (!reader.Word(length) || !reader.Word(absolute)) return std::nullopt;
  const std::uint32_t textLength = length - 4;  // a length below 4 wraps and is refused
  if (textLength > platform::kMaxPath) return std::nullopt;
  std::array<char, platform::kMaxPath> text{};
  if (!reader.Bytes(text.data(), textLength)) return std::nullopt;
  std::string path = StoredString(text.data(), textLength);
  if (absolute == 0) path = albumFolder + path;
  return platform::FullPath(path);
}

}  // namespace

int ReadZelTitle(std::string_view fileName, std::string* coverPath, std::string* title,
                 std::size_t titleCapacity) {
  const bool wantsTitle = title != nullptr && titleCapacity > 0;
  if (wantsTitle) title->clear();

  const std::optional<std::string> albumFolder = AlbumFolderOf(fileName);
  if (!albumFolder) return 0;

  // The file is closed when `file` goes out of scope, on every return.
  platform::File file = platform::File::Open(fileName, platform::OpenMode::Read);
  if (!file.IsOpen()) return 0;
  AlbumReader reader(file);

  std::array<char, kMagic.size()> magic{};
  if (!reader.Bytes(magic.data(), magic.size())) return 0;
  if (magic != kMagic) {
    file.Close();
    if (coverPath == nullptr) return 1;
    return ReadGfiCoverPath(fileName, *coverPath);
  }

  std::uint32_t marker = 0;
  std::uint32_t headerSize = 0;
  if (!reader.Word(marker) || !reader.Word(headerSize) || marker != kHeaderMarker) return 0;

  // Header section. Keywords are compared whole, so the album's own path (0x80000003) is
  // skipped like any parameter this reader does not need.
  std::int32_t cover = 0;
  std::uint32_t itemSize = 0;
  bool hasItems = false;
  for (;;) {
    std::uint32_t word = 0;
    if (!reader.Word(word)) return 0;
    if (word == kFirstItemMarker) {
      if (!reader.Word(itemSize)) return 0;
      hasItems = true;
      break;
    }
    if (word == kEndMarker) break;
    if (word == kCoverKeyword) {
      std::uint32_t length = 0;
      std::uint32_t value = 0;
      if (!reader.Word(length) || !reader.Word(value)) return 0;
      cover = static_cast<std::int32_t>(value);
    } else if (word == kTitleKeyword) {
      std::uint32_t length = 0;
      if (!reader.Word(length) || length > reader.Left()) return 0;
      const std::size_t kept = std::min<std::size_t>(length, wantsTitle ? titleCapacity - 1 : 0);
      std::string bytes(kept, '\0');
      if (!reader.Bytes(bytes.data(), kept) || !reader.Skip(length - kept)) return 0;
      if (wantsTitle) *title = StoredString(bytes.data(), bytes.size());
    } else if (!reader.SkipParameterData()) {
      return 0;
    }
  }

  if (coverPath == nullptr) return 1;
  if (!hasItems) return 0;

  // Item section: item n is the current one; items before the cover are skipped whole by their
  // size word, which counts the item's parameters and so the keyword just read.
  std::int64_t item = 0;
  for (;;) {
    std::uint32_t word = 0;
    if (!reader.Word(word)) return 0;
    if (word == kNextItemMarker) {
      if (!reader.Word(itemSize)) return 0;
      ++item;
      if (item > cover) return 0;  // the cover item does not exist
      continue;
    }
    if (word == kEndMarker) return 0;
    if (item == cover) {
      if (word == kPicturePathKeyword) {
        std::optional<std::string> path = ReadPicturePath(reader, *albumFolder);
        if (!path) return 0;
        *coverPath = std::move(*path);
        return 1;
      }
      if (!reader.SkipParameterData()) return 0;
    } else if (itemSize == 0) {
      if (!reader.SkipParameterData()) return 0;
    } else {
      // A size too small to hold the keyword just read cannot be from a sound file.
      if (itemSize < 4 || !reader.Skip(itemSize - 4)) return 0;
    }
  }
}

}  // namespace zel
