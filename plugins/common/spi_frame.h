// The interface's entry points, written once for every plug-in of ours: a plug-in describes its
// format as a class and names it in ZELSPI_ENTRY_POINTS (and ZELSPI_PROFILE_ENTRY_POINT when it
// finds profiles); the frame checks the host's arguments, opens, frees and hands the blocks over.
// Header-only, so that each plug-in stays one self-contained library.
//
// A format is a class with
//   kInfoTexts    an array of GetPluginInfo's texts: version, description, pattern/name pairs;
//   Recognises    bool (const char* path): IsSupported's answer, from the file's start or name;
//   Opened        a file opened as far as its description, freeing what it holds when destroyed;
//   Open          int (const char* source, intptr_t offset, unsigned flags, Opened*);
//   Describe      int (Opened&, ZelSpiPictureInfo*): the size, density and depth GetPicture gives;
//   Decode        int (Opened&, Picture*, ZelSpiProgress, intptr_t): the picture (progress is
//                 never null);
// and, where it has them,
//   DecodePreview as Decode, a preview cheaper than the picture (else the preview is the picture);
//   Profile       int (Opened&, void** profile, std::uint32_t* size): its ICC profile.
// Open, Decode and the others answer with the interface's result codes.
#pragma once

#include <zelresize/spi.h>
#include <zelresize/spi_optional.h>

#include <cstdint>
#include <iterator>
#include <utility>

#include "common/spi_support.h"

namespace zelspi {

// A picture being built, freed unless handed over.
struct PictureOwner {
  Picture picture{};
  PictureOwner() = default;
  PictureOwner(const PictureOwner&) = delete;
  PictureOwner& operator=(const PictureOwner&) = delete;
  ~PictureOwner() { FreePicture(&picture); }
};

// The whole input of a plug-in that decodes from memory, freed when done.
struct InputOwner {
  WholeInput input{};
  InputOwner() = default;
  InputOwner(const InputOwner&) = delete;
  InputOwner& operator=(const InputOwner&) = delete;
  ~InputOwner() { FreeWholeInput(&input); }
};

// An opened source, closed when done.
struct SourceOwner {
  Source source{};
  SourceOwner() = default;
  SourceOwner(const SourceOwner&) = delete;
  SourceOwner& operator=(const SourceOwner&) = delete;
  ~SourceOwner() { CloseSource(&source); }
};

namespace frame {

template <class Format>
int PluginInfo(int infoNo, char* buffer, int bufferLength) {
  return CopyInfoText(Format::kInfoTexts, static_cast<int>(std::size(Format::kInfoTexts)), infoNo,
                      buffer, bufferLength);
}

template <class Format>
int PictureInfo(const char* source, std::intptr_t offset, unsigned int flags,
                ZelSpiPictureInfo* info) {
  if (info == nullptr) return ZEL_SPI_BAD_DATA;
  typename Format::Opened opened;
  const int result = Format::Open(source, offset, flags, &opened);
  if (result != ZEL_SPI_OK) return result;
  *info = ZelSpiPictureInfo{};
  return Format::Describe(opened, info);
}

// GetPicture, or with `preview` GetPreview.
template <class Format, bool preview>
int PictureBlocks(const char* source, std::intptr_t offset, unsigned int flags, void** headerBlock,
                  void** pixelBlock, ZelSpiProgress progress, std::intptr_t userData) {
  if (headerBlock == nullptr || pixelBlock == nullptr) return ZEL_SPI_BAD_DATA;
  *headerBlock = nullptr;
  *pixelBlock = nullptr;
  if (progress == nullptr) progress = NoProgress;
  typename Format::Opened opened;
  int result = Format::Open(source, offset, flags, &opened);
  if (result != ZEL_SPI_OK) return result;
  PictureOwner owner;
  if constexpr (preview && requires { &Format::DecodePreview; }) {
    result = Format::DecodePreview(opened, &owner.picture, progress, userData);
  } else {
    result = Format::Decode(opened, &owner.picture, progress, userData);
  }
  if (result != ZEL_SPI_OK) return result;
  *headerBlock = std::exchange(owner.picture.header, nullptr);
  *pixelBlock = std::exchange(owner.picture.pixels, nullptr);
  return ZEL_SPI_OK;
}

template <class Format>
int PictureProfile(const char* source, std::intptr_t offset, unsigned int flags, void** profile,
                   std::uint32_t* size) {
  if (profile == nullptr || size == nullptr) return ZEL_SPI_BAD_DATA;
  *profile = nullptr;
  *size = 0;
  typename Format::Opened opened;
  const int result = Format::Open(source, offset, flags, &opened);
  if (result != ZEL_SPI_OK) return result;
  return Format::Profile(opened, profile, size);
}

}  // namespace frame
}  // namespace zelspi

#define ZELSPI_ENTRY_POINTS(Format)                                                           \
  extern "C" int GetPluginInfo(int infoNo, char* buffer, int bufferLength) {                  \
    return zelspi::frame::PluginInfo<Format>(infoNo, buffer, bufferLength);                   \
  }                                                                                           \
  extern "C" int IsSupported(const char* path, intptr_t) { return Format::Recognises(path); } \
  extern "C" int GetPictureInfo(const char* source, intptr_t offset, unsigned int flags,      \
                                ZelSpiPictureInfo* info) {                                    \
    return zelspi::frame::PictureInfo<Format>(source, offset, flags, info);                   \
  }                                                                                           \
  extern "C" int GetPicture(const char* source, intptr_t offset, unsigned int flags,          \
                            void** headerBlock, void** pixelBlock, ZelSpiProgress progress,   \
                            intptr_t userData) {                                              \
    return zelspi::frame::PictureBlocks<Format, false>(source, offset, flags, headerBlock,    \
                                                       pixelBlock, progress, userData);       \
  }                                                                                           \
  extern "C" int GetPreview(const char* source, intptr_t offset, unsigned int flags,          \
                            void** headerBlock, void** pixelBlock, ZelSpiProgress progress,   \
                            intptr_t userData) {                                              \
    return zelspi::frame::PictureBlocks<Format, true>(source, offset, flags, headerBlock,     \
                                                      pixelBlock, progress, userData);        \
  }

#define ZELSPI_PROFILE_ENTRY_POINT(Format)                                                  \
  extern "C" int GetPictureProfile(const char* source, intptr_t offset, unsigned int flags, \
                                   void** profile, std::uint32_t* size) {                   \
    return zelspi::frame::PictureProfile<Format>(source, offset, flags, profile, size);     \
  }
