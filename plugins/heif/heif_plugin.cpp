// HEIF pictures (HEIC from phones, AVIF from the web) through libheif.
//
// What the host receives: the file's primary picture as 24 bits, turned and mirrored as the file
// says (its rotation and mirror boxes; libheif applies them and any crop while decoding), and
// with alpha composited on white as the PNG plug-in does. Pictures of more than 8 bits a sample
// are brought to 8 bits by libheif. The size the host is told is the size after the turn.
//
// Sizes come from the file's boxes before anything is decoded: a picture whose 24-bit block, or
// libheif's own interleaved copy of it, would pass the block limit is refused there, and so is a
// file whose tiles, canvas or alpha declare sizes that do not fit the primary picture's
// (heif_layout.h): libheif allocates by those declarations too.

#include <libheif/heif.h>
#include <zelresize/spi_optional.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "common/spi_frame.h"
#include "heif/heif_layout.h"

namespace {

using zelspi::Picture;
using zelspi::WholeInput;

// What libheif decodes, at four bytes a pixel, stays within the block limit.
constexpr std::uint64_t kMaxPixels = zelspi::kMaxBlockBytes / 4;
constexpr int kMaxSide = 32768;

// The brands libheif reads, told from the first bytes (the "ftyp" box).
bool HasSignature(const std::uint8_t* bytes, std::size_t size) {
  return size >= 12 &&
         heif_check_filetype(bytes, static_cast<int>(size)) == heif_filetype_yes_supported;
}

// libheif wants heif_init before its use and heif_deinit after: once for as long as the plug-in
// is loaded, since the last heif_deinit unregisters libheif's codecs again.
struct Library {
  Library() { heif_init(nullptr); }
  ~Library() { heif_deinit(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};
const Library library;

struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// libheif's reasons, as the interface's codes.
int FromError(const heif_error& error) {
  switch (error.code) {
    case heif_error_Ok:
      return ZEL_SPI_OK;
    case heif_error_Memory_allocation_error:
      return ZEL_SPI_OUT_OF_MEMORY;
    case heif_error_Unsupported_filetype:
      return ZEL_SPI_UNSUPPORTED;
    default:
      return ZEL_SPI_BAD_DATA;
  }
}

// The file read as far as its primary picture's description.
struct BlockFree {
  void operator()(void* block) const { std::free(block); }
};

struct Primary {
  zelspi::InputOwner owner;
  std::unique_ptr<heif_context, ContextFree> context;
  std::unique_ptr<heif_image_handle, HandleRelease> handle;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool alpha = false;
};

int OpenPrimary(const char* source, intptr_t offset, unsigned flags, Primary* p) {
  int result = zelspi::ReadWholeInput(source, offset, flags, &p->owner.input);
  if (result != ZEL_SPI_OK) return result;
  const WholeInput& in = p->owner.input;
  if (!HasSignature(in.data, in.size)) return ZEL_SPI_UNSUPPORTED;
  if (!zelheif::DeclaredSizesFit(in.data, in.size, kMaxPixels)) return ZEL_SPI_BAD_DATA;
  p->context.reset(heif_context_alloc());
  if (!p->context) return ZEL_SPI_OUT_OF_MEMORY;
  // libheif 1.15 bounds only each side of a picture, by 32768 unless told: said here so that a
  // library of another default does not loosen it. It has no bound on pixels or memory.
  heif_context_set_maximum_image_size_limit(p->context.get(), kMaxSide);
  // The pictures of one file are decoded on this thread: the host may be making several at once.
  heif_context_set_max_decoding_threads(p->context.get(), 0);
  result = FromError(
      heif_context_read_from_memory_without_copy(p->context.get(), in.data, in.size, nullptr));
  if (result != ZEL_SPI_OK) return result;
  heif_image_handle* handle = nullptr;
  result = FromError(heif_context_get_primary_image_handle(p->context.get(), &handle));
  p->handle.reset(handle);
  if (result != ZEL_SPI_OK) return result;
  const int width = heif_image_handle_get_width(handle);
  const int height = heif_image_handle_get_height(handle);
  if (width < 1 || height < 1) return ZEL_SPI_BAD_DATA;
  p->width = static_cast<std::uint32_t>(width);
  p->height = static_cast<std::uint32_t>(height);
  p->alpha = heif_image_handle_has_alpha_channel(handle) != 0;
  return ZEL_SPI_OK;
}

int DecodePrimary(Primary* p, Picture* picture, ZelSpiProgress progress, intptr_t userData) {
  // libheif holds the decoded planes and an interleaved copy of up to four bytes a pixel.
  if (!zelspi::FitsBlockLimit(p->width, p->height, 4)) return ZEL_SPI_BAD_DATA;
  if (zelspi::ReportProgress(progress, userData, 0, p->height)) return ZEL_SPI_CANCELLED;

  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) return ZEL_SPI_OUT_OF_MEMORY;
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  int result = FromError(heif_decode_image(
      p->handle.get(), &decoded, heif_colorspace_RGB,
      p->alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()));
  std::unique_ptr<heif_image, ImageRelease> image(decoded);
  if (result != ZEL_SPI_OK) return result;

  // The decoded picture is the size the handle promised; anything else is not trusted.
  if (heif_image_get_width(decoded, heif_channel_interleaved) != static_cast<int>(p->width) ||
      heif_image_get_height(decoded, heif_channel_interleaved) != static_cast<int>(p->height) ||
      heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8) {
    return ZEL_SPI_BAD_DATA;
  }
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  const std::size_t channels = p->alpha ? 4 : 3;
  if (plane == nullptr || stride < 0 || static_cast<std::uint64_t>(stride) < p->width * channels) {
    return ZEL_SPI_BAD_DATA;
  }

  result = zelspi::AllocatePicture(picture, p->width, p->height, 24);
  if (result != ZEL_SPI_OK) return result;
  const bool premultiplied = heif_image_handle_is_premultiplied_alpha(p->handle.get()) != 0;
  std::uint8_t bgra[4];
  for (std::uint32_t y = 0; y < p->height; ++y) {
    const std::uint8_t* in = plane + std::size_t{y} * static_cast<std::size_t>(stride);
    std::uint8_t* out = picture->pixels + y * picture->stride;
    for (std::uint32_t x = 0; x < p->width; ++x, in += channels, out += 3) {
      if (p->alpha) {
        bgra[0] = in[2];
        bgra[1] = in[1];
        bgra[2] = in[0];
        bgra[3] = in[3];
        zelspi::BgraRowOnWhite(bgra, out, 1, premultiplied);
      } else {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
  }
  if (zelspi::ReportProgress(progress, userData, p->height, p->height)) return ZEL_SPI_CANCELLED;
  return ZEL_SPI_OK;
}

struct Heif {
  static constexpr const char* kInfoTexts[] = {ZEL_SPI_VERSION,
                                               "ZelResize HEIF and AVIF reader (libheif)",
                                               "*.heic;*.heif;*.hif",
                                               "HEIF pictures",
                                               "*.avif",
                                               "AVIF pictures"};

  static bool Recognises(const char* path) {
    std::uint8_t start[12];
    return zelspi::ReadFileStart(path, start, sizeof start) && HasSignature(start, sizeof start);
  }

  using Opened = Primary;
  static int Open(const char* source, intptr_t offset, unsigned int flags, Primary* primary) {
    return OpenPrimary(source, offset, flags, primary);
  }

  static int Describe(const Primary& primary, ZelSpiPictureInfo* info) {
    info->width = static_cast<std::int32_t>(primary.width);
    info->height = static_cast<std::int32_t>(primary.height);
    info->bitDepth = 24;
    return ZEL_SPI_OK;
  }

  // The preview is the whole primary picture too: the thumbnails some files carry are often
  // smaller than the host's preview.
  static int Decode(Primary& primary, Picture* picture, ZelSpiProgress progress,
                    intptr_t userData) {
    return DecodePrimary(&primary, picture, progress, userData);
  }

  // The primary picture's ICC profile; a profile given by colour codes alone (nclx) is none.
  static int Profile(Primary& primary, void** profile, std::uint32_t* size) {
    const heif_color_profile_type type =
        heif_image_handle_get_color_profile_type(primary.handle.get());
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) {
      return ZEL_SPI_OK;
    }
    const std::size_t bytes = heif_image_handle_get_raw_color_profile_size(primary.handle.get());
    if (bytes == 0) return ZEL_SPI_OK;
    if (bytes < zelspi::kMinProfileBytes || bytes > zelspi::kMaxProfileBytes) {
      return ZEL_SPI_BAD_DATA;
    }
    std::unique_ptr<std::uint8_t, BlockFree> copy(static_cast<std::uint8_t*>(std::malloc(bytes)));
    if (!copy) return ZEL_SPI_OUT_OF_MEMORY;
    if (heif_image_handle_get_raw_color_profile(primary.handle.get(), copy.get()).code !=
        heif_error_Ok) {
      return ZEL_SPI_BAD_DATA;
    }
    *profile = copy.release();
    *size = static_cast<std::uint32_t>(bytes);
    return ZEL_SPI_OK;
  }
};

}  // namespace

ZELSPI_ENTRY_POINTS(Heif)
ZELSPI_PROFILE_ENTRY_POINT(Heif)
