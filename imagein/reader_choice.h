// Which built-in reader a picture file goes to: the one routine every loader (the job, the
// thumbnails, the previews, the size query) asks, so that a file is read alike everywhere.
//
// The name chooses first: "jpg", "jpeg", "jpe" and "jfif" are JPEG, "pmp" is PMP, "bmp" is BMP
// (letter case ignored). The first bytes correct the name where they plainly contradict it: a
// PNG or BMP named as a JPEG is not handed to the JPEG decoder, a JPEG named ".bmp" goes to it.
// A file the name says nothing about is left to the plug-ins, and only when they all decline is
// it read by what its first bytes show (JPEG or BMP; a PNG is read by a plug-in or not at all).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/byte_stream.h"

namespace zel {

enum class PictureKind { kUnknown, kJpeg, kPmp, kBmp, kPng };

// The bytes that tell the kinds apart: the longest signature, PNG's.
inline constexpr std::size_t kSignatureBytes = 8;

// The kind the first bytes of a file show: JPEG (FF D8 FF), BMP ("BM"), PNG (its eight-byte
// signature); kUnknown for anything else, PMP included, and for too few bytes.
PictureKind KindFromFirstBytes(std::span<const std::uint8_t> bytes);

// The kind an extension (the text after the last '.') names, ignoring letter case.
PictureKind KindFromExtension(std::string_view extension);

// The built-in readers a loader asks, around the plug-ins: `beforePlugins` (kJpeg, kPmp or
// kUnknown for none) first; when it declines or fails, the plug-ins; when they decline too,
// `afterPlugins` (kJpeg, kBmp or kUnknown for none).
struct ReaderChoice {
  PictureKind beforePlugins = PictureKind::kUnknown;
  PictureKind afterPlugins = PictureKind::kUnknown;
};

ReaderChoice ChooseReaders(std::string_view extension, std::span<const std::uint8_t> firstBytes);

// As above, reading the first bytes from `source`, which is left at its start.
ReaderChoice ChooseReaders(std::string_view extension, ByteSource& source);

}  // namespace zel
