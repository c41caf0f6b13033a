#include "imagein/reader_choice.h"

#include <algorithm>
#include <array>

#include "platform/program_path.h"

namespace zel {
namespace {

constexpr std::array<std::uint8_t, kSignatureBytes> kPngSignature = {0x89, 'P',  'N',  'G',
                                                                     0x0D, 0x0A, 0x1A, 0x0A};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> signature) {
  return bytes.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

PictureKind KindFromFirstBytes(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 3> kJpegStart = {0xFF, 0xD8, 0xFF};
  static constexpr std::array<std::uint8_t, 2> kBmpStart = {'B', 'M'};
  if (StartsWith(bytes, kJpegStart)) return PictureKind::kJpeg;
  if (StartsWith(bytes, kPngSignature)) return PictureKind::kPng;
  if (StartsWith(bytes, kBmpStart)) return PictureKind::kBmp;
  return PictureKind::kUnknown;
}

PictureKind KindFromExtension(std::string_view extension) {
  for (std::string_view jpeg : {"jpg", "jpeg", "jpe", "jfif"}) {
    if (platform::EqualIgnoringAsciiCase(extension, jpeg)) return PictureKind::kJpeg;
  }
  if (platform::EqualIgnoringAsciiCase(extension, "pmp")) return PictureKind::kPmp;
  if (platform::EqualIgnoringAsciiCase(extension, "bmp")) return PictureKind::kBmp;
  return PictureKind::kUnknown;
}

ReaderChoice ChooseReaders(std::string_view extension, std::span<const std::uint8_t> firstBytes) {
  const PictureKind named = KindFromExtension(extension);
  const PictureKind seen = KindFromFirstBytes(firstBytes);
  // A PMP file starts with its own head, which the bytes do not show; a damaged JPEG keeps its
  // name's reader, which can say what is wrong with it.
  const bool contradicted = (named == PictureKind::kJpeg || named == PictureKind::kBmp) &&
                            seen != PictureKind::kUnknown && seen != named;
  const PictureKind kind = contradicted ? seen : named;

  ReaderChoice choice;
  if (kind == PictureKind::kJpeg || kind == PictureKind::kPmp) choice.beforePlugins = kind;
  // BMP files are offered to the plug-ins first, so that a plug-in that reads them takes them.
  if (kind == PictureKind::kBmp) {
    choice.afterPlugins = PictureKind::kBmp;
  } else if (kind == PictureKind::kUnknown &&
             (seen == PictureKind::kJpeg || seen == PictureKind::kBmp)) {
    choice.afterPlugins = seen;
  }
  return choice;
}

ReaderChoice ChooseReaders(std::string_view extension, ByteSource& source) {
  std::array<std::uint8_t, kSignatureBytes> bytes{};
  std::int64_t got = source.Seek(0) ? source.Read(bytes.data(), bytes.size()) : 0;
  // Bytes that cannot be read, or a source that cannot go back to its start, leave the name alone
  // to choose.
  if (got < 0 || !source.Seek(0)) got = 0;
  return ChooseReaders(extension,
                       std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(got)));
}

}  // namespace zel
