#include "album/title_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "album/gfi_file.h"
#include "album/param_field.h"
#include "album/picture_lookup.h"
#include "album/zel_format.h"
#include "platform/byte_stream.h"
#include "platform/host.h"

namespace zel {
namespace {

using namespace zel_format;

// Moves `count` bytes on, when that many are left: a damaged or hostile length ends the reading
// instead of sending it far past the end.
bool SkipBytes(ByteSource& source, std::uint64_t count) {
  return HasRemaining(source, count) && source.Skip(count);
}

// A length word and that many bytes skipped.
bool SkipParameterData(ByteSource& source) {
  const std::optional<std::uint32_t> length = ReadWord(source);
  return length && SkipBytes(source, *length);
}

// The stored string of `bytes`: up to its first zero byte, or all of them.
std::string StoredString(const char* bytes, std::size_t size) {
  return std::string(bytes, std::find(bytes, bytes + size, '\0'));
}

// The data of a path parameter of `length` bytes as a full path into `path`.
AlbumResult ReadPathData(ByteSource& source, std::uint32_t length, const std::string& albumFolder,
                         std::string& path) {
  const std::optional<std::uint32_t> absolute = ReadWord(source);
  if (!absolute) return AlbumResult::kCut;
  const std::uint32_t textLength = length - 4;  // a length below 4 wraps and is refused
  if (textLength > platform::kMaxPath) return AlbumResult::kDamaged;
  std::array<char, platform::kMaxPath> text{};
  if (!ReadExact(source, text.data(), textLength)) return AlbumResult::kCut;
  std::string stored = StoredString(text.data(), textLength);
  if (*absolute == 0) stored = albumFolder + stored;
  std::optional<std::string> full = platform::FullPath(stored);
  if (!full) return AlbumResult::kDamaged;
  path = std::move(*full);
  return AlbumResult::kDone;
}

// The rest of the header's album-path parameter (keyword read) as a full path into `path`; false
// only when the file ends first. A path that cannot be sound is skipped and leaves `path` empty:
// the cover is then only looked for where the album stores it.
bool ReadRecordedPath(ByteSource& source, const std::string& albumFolder, std::string& path) {
  const std::optional<std::uint32_t> length = ReadWord(source);
  if (!length) return false;
  if (*length < 4 || *length - 4 > platform::kMaxPath) return SkipBytes(source, *length);
  const AlbumResult read = ReadPathData(source, *length, albumFolder, path);
  if (read != AlbumResult::kDone) path.clear();
  return read != AlbumResult::kCut;
}

}  // namespace

AlbumResult ReadZelTitle(std::string_view fileName, std::string* coverPath, std::string* title,
                         std::size_t titleCapacity, std::int32_t* coverTransform) {
  const bool wantsTitle = title != nullptr && titleCapacity > 0;
  if (wantsTitle) title->clear();
  if (coverTransform != nullptr) *coverTransform = 0;

  const std::optional<std::string> albumFolder = AlbumFolderOf(fileName);
  if (!albumFolder) return AlbumResult::kBadName;

  // The file is closed when `file` goes out of scope, on every return.
  platform::File file = platform::File::Open(fileName, platform::OpenMode::Read);
  if (!file.IsOpen()) return WhyNotOpened(fileName);
  FileByteSource source(file);

  std::array<char, kMagic.size()> magic{};
  if (!ReadExact(source, magic.data(), magic.size())) return AlbumResult::kNotAnAlbum;
  if (magic != kMagic) {
    // Only read: closing it cannot lose anything. The GFI reader opens it again.
    static_cast<void>(file.Close());
    if (coverPath == nullptr) return AlbumResult::kDone;
    return ReadGfiCoverPath(fileName, *coverPath) ? AlbumResult::kDone : AlbumResult::kNotAnAlbum;
  }

  const std::optional<std::uint32_t> marker = ReadWord(source);
  const std::optional<std::uint32_t> headerSize = ReadWord(source);
  if (!marker || !headerSize) return AlbumResult::kCut;
  if (*marker != kHeaderMarker) return AlbumResult::kNotAnAlbum;

  // Header section. The album's own path (stored with the copy-exempt bit) tells where the cover
  // is looked for once the album has moved.
  std::string recordedPath;
  std::int32_t cover = 0;
  std::uint32_t itemSize = 0;
  bool hasItems = false;
  for (;;) {
    const std::optional<std::uint32_t> word = ReadWord(source);
    if (!word) return AlbumResult::kCut;
    if (*word == kFirstItemMarker) {
      const std::optional<std::uint32_t> size = ReadWord(source);
      if (!size) return AlbumResult::kCut;
      itemSize = *size;
      hasItems = true;
      break;
    }
    if (*word == kEndMarker) break;
    // A parameter of number 0 is never stored: what holds one is damaged, or a run of zeros.
    if ((*word & kParamNumberMask) == 0) return AlbumResult::kDamaged;
    if (*word == kCoverParam) {
      const std::optional<std::uint32_t> length = ReadWord(source);
      const std::optional<std::uint32_t> value = ReadWord(source);
      if (!length || !value) return AlbumResult::kCut;
      cover = static_cast<std::int32_t>(*value);
    } else if (*word == kTitleParam) {
      const std::optional<std::uint32_t> length = ReadWord(source);
      if (!length || !HasRemaining(source, *length)) return AlbumResult::kCut;
      const std::size_t kept = std::min<std::size_t>(*length, wantsTitle ? titleCapacity - 1 : 0);
      std::string bytes(kept, '\0');
      if (!ReadExact(source, bytes.data(), kept) || !SkipBytes(source, *length - kept)) {
        return AlbumResult::kCut;
      }
      if (wantsTitle) *title = StoredString(bytes.data(), bytes.size());
    } else if ((*word & kParamNumberMask) == kAlbumPathParam && coverPath != nullptr) {
      if (!ReadRecordedPath(source, *albumFolder, recordedPath)) return AlbumResult::kCut;
    } else if (!SkipParameterData(source)) {
      return AlbumResult::kCut;
    }
  }

  if (coverPath == nullptr) return AlbumResult::kDone;
  if (!hasItems) return AlbumResult::kNoCover;

  // Item section: item n is the current one; items before the cover are skipped whole by their
  // size word, which counts the item's parameters and so the keyword just read.
  std::int64_t item = 0;
  bool coverRead = false;
  for (;;) {
    const std::optional<std::uint32_t> word = ReadWord(source);
    if (!word) return AlbumResult::kCut;
    if (*word == kNextItemMarker || *word == kEndMarker) {
      if (coverRead) return AlbumResult::kDone;
      if (*word == kEndMarker) return AlbumResult::kNoCover;
      const std::optional<std::uint32_t> size = ReadWord(source);
      if (!size) return AlbumResult::kCut;
      itemSize = *size;
      ++item;
      if (item > cover) return AlbumResult::kNoCover;
      continue;
    }
    if ((*word & kParamNumberMask) == 0) return AlbumResult::kDamaged;
    if (item == cover) {
      if (*word == kPicturePathParam) {
        const std::optional<std::uint32_t> length = ReadWord(source);
        if (!length) return AlbumResult::kCut;
        const AlbumResult read = ReadPathData(source, *length, *albumFolder, *coverPath);
        if (read == AlbumResult::kDone && !recordedPath.empty()) {
          *coverPath = LocatePicture(*coverPath, recordedPath, *albumFolder);
        }
        // The transform code is stored after the path: only a caller that wants it reads on.
        if (read != AlbumResult::kDone || coverTransform == nullptr) return read;
        coverRead = true;
      } else if ((*word & kParamNumberMask) == kTransformCodeParam && coverTransform != nullptr) {
        const std::optional<std::uint32_t> length = ReadWord(source);
        if (!length) return AlbumResult::kCut;
        // A code of another size than a word is no code: the picture stays unturned.
        if (*length != 4) {
          if (!SkipBytes(source, *length)) return AlbumResult::kCut;
          continue;
        }
        const std::optional<std::uint32_t> value = ReadWord(source);
        if (!value) return AlbumResult::kCut;
        *coverTransform = static_cast<std::int32_t>(*value);
      } else if (!SkipParameterData(source)) {
        return AlbumResult::kCut;
      }
    } else if (itemSize == 0) {
      if (!SkipParameterData(source)) return AlbumResult::kCut;
    } else {
      // A size too small to hold the keyword just read cannot be from a sound file.
      if (itemSize < 4) return AlbumResult::kDamaged;
      if (!SkipBytes(source, itemSize - 4)) return AlbumResult::kCut;
    }
  }
}

}  // namespace zel
