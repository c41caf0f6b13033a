#include "album/gfi_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

#include "album/zel_document.h"
#include "platform/host.h"

namespace zel {
namespace {

constexpr std::string_view kGfiMagic = "--- GFI File Ver1.0 ---";

// Lines longer than this are cut; the rest of such a line is read as the next line.
constexpr std::size_t kLineBytes = 256;

// Reads a GFI file line by line: each line is read afresh from its position, up to kLineBytes
// bytes, and ends at its first CR (or where the bytes read end). The next line starts two bytes
// after it, past the CR LF. Nothing past the size the file had when the reader began is read,
// so a file that keeps growing still comes to an end.
class LineReader {
 public:
  explicit LineReader(platform::File& file) : file_(file), size_(file.Size().value_or(0)) {}

  // False at the end of the file or on a read error.
  bool Next() {
    if (position_ >= size_ ||
        file_.Seek(static_cast<std::int64_t>(position_), platform::SeekFrom::Begin) < 0) {
      return false;
    }
    std::array<char, kLineBytes> bytes{};
    const std::int64_t read =
        file_.Read(bytes.data(), std::min<std::uint64_t>(bytes.size(), size_ - position_));
    if (read <= 0) return false;
    const std::string_view got(bytes.data(), static_cast<std::size_t>(read));
    const std::size_t cr = got.find('\r');
    const std::string_view line = cr == std::string_view::npos ? got : got.substr(0, cr);
    position_ += line.size() + 2;
    // The line is text: it ends at a zero byte, should one come before the CR.
    line_.assign(line.substr(0, line.find('\0')));
    return true;
  }

  const std::string& Line() const { return line_; }
  bool StartsWith(std::string_view prefix) const { return line_.starts_with(prefix); }
  // The character at `index`, or 0 past the end.
  char At(std::size_t index) const { return index < line_.size() ? line_[index] : '\0'; }

  // The text after the first '=' with its leading spaces removed; nullopt without '='.
  std::optional<std::string> Text() const {
    const std::size_t equals = line_.find('=');
    if (equals == std::string::npos) return std::nullopt;
    const std::size_t start = line_.find_first_not_of(' ', equals + 1);
    return start == std::string::npos ? std::string() : line_.substr(start);
  }

  // The signed decimal number after the first '=' (leading blanks allowed, read up to the first
  // character that is not a digit, 0 when there is none; values beyond 32 bits are held at the
  // nearest limit); nullopt without '='.
  std::optional<std::int32_t> Number() const {
    const std::size_t equals = line_.find('=');
    if (equals == std::string::npos) return std::nullopt;
    std::size_t i = equals + 1;
    while (i < line_.size() && (line_[i] == ' ' || line_[i] == '\t')) ++i;
    bool negative = false;
    if (i < line_.size() && (line_[i] == '+' || line_[i] == '-')) negative = line_[i++] == '-';
    std::int64_t value = 0;
    for (; i < line_.size() && line_[i] >= '0' && line_[i] <= '9'; ++i) {
      value = std::min<std::int64_t>(value * 10 + (line_[i] - '0'), std::int64_t{INT_MAX} + 1);
    }
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
  }

  // A picture path line: "F" with 'F' (full path) or 'N' (relative to the GFI folder) as its
  // fifth character.
  bool IsPathLine() const { return StartsWith("F") && (At(4) == 'F' || At(4) == 'N'); }

  // The path of a path line, relative ones put after `folder`; nullopt without a value.
  std::optional<std::string> Path(const std::string& folder) const {
    std::optional<std::string> value = Text();
    if (!value) return std::nullopt;
    return At(4) == 'N' ? folder + *value : *value;
  }

 private:
  platform::File& file_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
  std::string line_;
};

// What comes before the header: the magic line and the "<M" line.
enum class Preamble {
  kFound,     // the "<M" line has just been read
  kNotGfi,    // no "-" line, no "<" line after it, or the first "<" line is not "<M"
  kBadMagic,  // the first "-" line is not the magic
};

Preamble ReadPreamble(LineReader& reader) {
  do {
    if (!reader.Next()) return Preamble::kNotGfi;
  } while (!reader.StartsWith("-"));
  if (reader.Line() != kGfiMagic) return Preamble::kBadMagic;
  do {
    if (!reader.Next()) return Preamble::kNotGfi;
  } while (!reader.StartsWith("<"));
  return reader.At(1) == 'M' ? Preamble::kFound : Preamble::kNotGfi;
}

// The header's values, from the lines between the "<M" line and the next "<" line: "T" the title,
// "Nu" the number of pictures and "G" the number of the cover picture; the last line of a kind
// counts. Nu and G are 0 when their lines are absent.
struct GfiHeader {
  std::optional<std::string> title;
  std::int32_t count = 0;
  std::int32_t cover = 0;
};

// Reads the header; the reader then stands on the "<" line that ends it. False when the file
// ends first.
bool ReadHeader(LineReader& reader, GfiHeader& header) {
  for (;;) {
    if (!reader.Next()) return false;
    if (reader.StartsWith("<")) return true;
    if (reader.StartsWith("T")) {
      if (auto title = reader.Text()) header.title = std::move(title);
    } else if (reader.StartsWith("Nu")) {
      if (auto number = reader.Number()) header.count = *number;
    } else if (reader.StartsWith("G")) {
      if (auto number = reader.Number()) header.cover = *number;
    }
  }
}

// Ends an import that failed: the album is emptied, as far as it lets itself be, and 0 answered.
int Fail(ZelDocument& document) {
  static_cast<void>(document.Clear());
  return 0;
}

}  // namespace

std::optional<std::string> AlbumFolderOf(std::string_view fileName) {
  std::optional<std::string> full = platform::FullPath(fileName);
  if (!full) return std::nullopt;
  full->resize(platform::FileNameOffset(*full));
  platform::EnsureTrailingSeparator(*full);
  return full;
}

int ImportGfiFile(ZelDocument& document, std::string_view fileName) {
  platform::File file = platform::File::Open(fileName, platform::OpenMode::Read);
  if (!file.IsOpen()) return 0;
  LineReader reader(file);
  switch (ReadPreamble(reader)) {
    case Preamble::kFound:
      break;
    case Preamble::kNotGfi:
      return 0;
    case Preamble::kBadMagic:
      return Fail(document);
  }
  const std::optional<std::string> folder = AlbumFolderOf(fileName);

  if (!document.Clear()) return 0;
  GfiHeader header;
  if (!ReadHeader(reader, header) || header.count == 0) return 0;
  if (header.title) document.SetTitle(*header.title);

  // Sections: picture blocks, and sections of other kinds whose lines are skipped. The reader
  // stands on the "<" line that opens the section. A file that ends right after such a line was
  // cut there.
  for (;;) {
    std::uint32_t item = ZelDocument::kNoItem;
    if (reader.StartsWith("<F")) {
      item = document.AppendItemRecord();
      if (item == ZelDocument::kNoItem) return Fail(document);
      const std::optional<std::int32_t> number = reader.Number();
      if (number && *number == header.cover) {
        document.SetCoverIndex(static_cast<std::int32_t>(item));
      }
    }
    if (!reader.Next()) return Fail(document);
    // The lines of the section, up to the next "<" line; the end of the file ends the album.
    while (!reader.StartsWith("<")) {
      if (item != ZelDocument::kNoItem) {
        if (reader.StartsWith("C")) {
          const std::optional<std::string> caption = reader.Text();
          if (caption && !document.SetItemCaption(item, *caption)) return Fail(document);
        } else if (reader.IsPathLine() && folder) {
          // A path too long for a path buffer leaves the item without one, like an item that
          // names none: that picture is then missing, and the other items still load.
          if (auto path = reader.Path(*folder)) {
            static_cast<void>(document.SetItemPath(item, *path));
          }
        }
      }
      // The file was opened by this name, so the album takes it.
      if (!reader.Next()) return document.SetFileName(fileName) ? 1 : Fail(document);
    }
  }
}

int ReadGfiCoverPath(std::string_view fileName, std::string& coverPath) {
  platform::File file = platform::File::Open(fileName, platform::OpenMode::Read);
  if (!file.IsOpen()) return 0;
  LineReader reader(file);
  if (ReadPreamble(reader) != Preamble::kFound) return 0;
  const std::optional<std::string> folder = AlbumFolderOf(fileName);
  if (!folder) return 0;

  GfiHeader header;
  if (!ReadHeader(reader, header) || header.count == 0) return 0;

  // The reader stands on a "<" line; only the lines of the cover's block are looked at.
  bool inCover = false;
  for (;;) {
    if (reader.StartsWith("<")) {
      const std::optional<std::int32_t> number = reader.Number();
      inCover = reader.StartsWith("<F") && number && *number == header.cover;
    } else if (inCover && reader.IsPathLine()) {
      if (auto path = reader.Path(*folder)) {
        if (auto full = platform::FullPath(*path)) {
          coverPath = std::move(*full);
          return 1;
        }
        return 0;
      }
    }
    if (!reader.Next()) return 0;
  }
}

}  // namespace zel
