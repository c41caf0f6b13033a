// Camera raw files (NEF, CR2, CR3, ARW, DNG, RAF, ORF and the others LibRaw reads) through LibRaw.
//
// GetPicture develops the sensor data: the camera's white balance, LibRaw's default demosaicing,
// sRGB at 8 bits, turned as the camera was held. With ZELRESIZE_RAW=preview in the environment
// (what zelresize-cli's --raw-preview sets) it gives the JPEG preview the camera embedded instead,
// turned the same way, and develops only a file that carries none. GetPreview, which the host asks
// for thumbnails and previews, always prefers the embedded preview: it is ready at once.
//
// Only files named as camera raw files are taken (common/raw_names.h): many raw formats are TIFF
// inside, and no signature tells a raw file from a plain TIFF. Its own allocations are held to the
// block limit, its complaints are kept quiet, and the embedded JPEG is decoded here with libjpeg
// after its header's size was checked.

// libjpeg needs <cstdio> before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <libraw/libraw.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "common/raw_names.h"
#include "common/spi_frame.h"

namespace {

using zelspi::Picture;
using zelspi::WholeInput;

// Whether GetPicture gives the embedded preview instead of developing.
bool PreviewAsked() {
  const char* value = std::getenv("ZELRESIZE_RAW");
  return value != nullptr && std::strcmp(value, "preview") == 0;
}

struct RawClose {
  void operator()(libraw_data_t* raw) const { libraw_close(raw); }
};
using RawFile = std::unique_ptr<libraw_data_t, RawClose>;

struct ImageFree {
  void operator()(libraw_processed_image_t* image) const { libraw_dcraw_clear_mem(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ImageFree>;

void QuietData(void*, const char*, const int) {}

// LibRaw's reasons, as the interface's codes.
int FromLibRaw(int error) {
  switch (error) {
    case LIBRAW_SUCCESS:
      return ZEL_SPI_OK;
    case LIBRAW_CANCELLED_BY_CALLBACK:
      return ZEL_SPI_CANCELLED;
    case LIBRAW_UNSUFFICIENT_MEMORY:
      return ZEL_SPI_OUT_OF_MEMORY;
    case LIBRAW_IO_ERROR:
      return ZEL_SPI_READ_ERROR;
    case LIBRAW_FILE_UNSUPPORTED:
      return ZEL_SPI_UNSUPPORTED;
    default:
      return ZEL_SPI_BAD_DATA;
  }
}

struct Progress {
  ZelSpiProgress function;
  intptr_t userData;
  int lastStep;
  bool stopped;
};

// LibRaw's stages as progress: each stage it reaches (one bit each, in order) is one step of 32,
// reported once.
int OnStage(void* data, LibRaw_progress stage, int, int) {
  auto* p = static_cast<Progress*>(data);
  int step = 1;
  for (unsigned bits = static_cast<unsigned>(stage); bits > 1 && step < 31; bits >>= 1) ++step;
  if (step > p->lastStep && !p->stopped) {
    p->lastStep = step;
    p->stopped =
        zelspi::ReportProgress(p->function, p->userData, static_cast<std::uint64_t>(step), 32) != 0;
  }
  return p->stopped ? 1 : 0;
}

// The opened file: its bytes stay alive while LibRaw reads them.
struct RawPicture {
  zelspi::InputOwner owner;
  RawFile raw;
};

int OpenRaw(const char* source, intptr_t offset, unsigned flags, RawPicture* p) {
  int result = zelspi::ReadWholeInput(source, offset, flags, &p->owner.input);
  if (result != ZEL_SPI_OK) return result;
  p->raw.reset(libraw_init(0));
  if (!p->raw) return ZEL_SPI_OUT_OF_MEMORY;
  libraw_data_t* raw = p->raw.get();
  libraw_set_dataerror_handler(raw, QuietData, nullptr);
  raw->params.max_raw_memory_mb = static_cast<unsigned>(zelspi::kMaxBlockBytes >> 20);
  raw->params.use_camera_wb = 1;
  raw->params.output_color = 1;  // sRGB
  raw->params.output_bps = 8;
  WholeInput& in = p->owner.input;
  return FromLibRaw(libraw_open_buffer(raw, const_cast<std::uint8_t*>(in.data), in.size));
}

// Whether the sizes the file declares let it be unpacked and developed within the block limit:
// the undeveloped data takes two bytes a sample, LibRaw's working picture eight bytes a pixel.
bool FitsToDevelop(const RawPicture& p) {
  const libraw_image_sizes_t& s = p.raw->sizes;
  return zelspi::FitsBlockLimit(s.raw_width, s.raw_height, 2) &&
         zelspi::FitsBlockLimit(s.width, s.height, 8);
}

// ---- The embedded preview ------------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void OnJpegMessage(j_common_ptr) {}

// Everything a JPEG decode touches, as plain data reached through a pointer, so that the jump
// back from an error skips nothing that needed a destructor.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  JpegError error;
  Picture picture;
  bool created;
};

// Reads the JPEG's header and, unless `headerOnly`, its pixels as a 24-bit picture.
int DecodeJpegInto(JpegJob* job, const std::uint8_t* data, std::size_t size, bool headerOnly) {
  if (setjmp(job->error.jump)) return ZEL_SPI_BAD_DATA;
  jpeg_decompress_struct* cinfo = &job->cinfo;
  cinfo->err = jpeg_std_error(&job->error.manager);
  job->error.manager.error_exit = OnJpegError;
  job->error.manager.output_message = OnJpegMessage;
  jpeg_create_decompress(cinfo);
  job->created = true;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  if (!zelspi::FitsBlockLimit(cinfo->image_width, cinfo->image_height, 3)) return ZEL_SPI_BAD_DATA;
  if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
    return ZEL_SPI_BAD_DATA;
  }
  if (headerOnly) return ZEL_SPI_OK;
  cinfo->out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(cinfo);
  const int made =
      zelspi::AllocatePicture(&job->picture, cinfo->output_width, cinfo->output_height, 24);
  if (made != ZEL_SPI_OK) return made;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = job->picture.pixels + std::size_t{cinfo->output_scanline} * job->picture.stride;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  return ZEL_SPI_OK;
}

// The embedded JPEG's size, and with `picture` its pixels.
int DecodeJpeg(const std::uint8_t* data, std::size_t size, std::uint32_t* width,
               std::uint32_t* height, Picture* picture) {
  auto job = std::make_unique<JpegJob>();
  std::memset(job.get(), 0, sizeof *job);
  const int result = DecodeJpegInto(job.get(), data, size, picture == nullptr);
  if (result == ZEL_SPI_OK) {
    *width = job->cinfo.image_width;
    *height = job->cinfo.image_height;
  }
  if (job->created) jpeg_destroy_decompress(&job->cinfo);
  if (result == ZEL_SPI_OK && picture != nullptr) {
    *picture = job->picture;
  } else {
    zelspi::FreePicture(&job->picture);
  }
  return result;
}

// An 8-bit RGB preview LibRaw handed over as pixels.
int CopyBitmap(const libraw_processed_image_t& image, Picture* picture) {
  if (image.bits != 8 || (image.colors != 3 && image.colors != 1)) return ZEL_SPI_BAD_DATA;
  const std::uint64_t needed = std::uint64_t{image.width} * image.height * image.colors;
  if (needed > image.data_size) return ZEL_SPI_BAD_DATA;
  const int made = zelspi::AllocatePicture(picture, image.width, image.height, 24);
  if (made != ZEL_SPI_OK) return made;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.data + std::size_t{y} * image.width * image.colors;
    std::uint8_t* out = picture->pixels + y * picture->stride;
    for (std::uint32_t x = 0; x < image.width; ++x, in += image.colors, out += 3) {
      out[0] = in[image.colors == 3 ? 2 : 0];
      out[1] = in[image.colors == 3 ? 1 : 0];
      out[2] = in[0];
    }
  }
  return ZEL_SPI_OK;
}

// The picture turned as LibRaw's orientation code says: 3 half a turn, 5 a quarter turn to the
// left, 6 a quarter turn to the right; the developed picture is turned so by LibRaw itself.
int Turn(Picture* picture, int flip) {
  if (flip != 3 && flip != 5 && flip != 6) return ZEL_SPI_OK;
  ZelSpiBitmapInfoHeader h;
  std::memcpy(&h, picture->header, sizeof h);
  const auto width = static_cast<std::uint32_t>(h.biWidth);
  const auto height = static_cast<std::uint32_t>(-h.biHeight);
  const bool quarter = flip != 3;
  Picture turned{};
  const int made =
      zelspi::AllocatePicture(&turned, quarter ? height : width, quarter ? width : height, 24);
  if (made != ZEL_SPI_OK) return made;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = picture->pixels + y * picture->stride;
    for (std::uint32_t x = 0; x < width; ++x, in += 3) {
      std::uint32_t tx = 0, ty = 0;
      if (flip == 3) {
        tx = width - 1 - x;
        ty = height - 1 - y;
      } else if (flip == 6) {  // to the right: the left column becomes the top row
        tx = height - 1 - y;
        ty = x;
      } else {  // to the left: the top row becomes the left column
        tx = y;
        ty = width - 1 - x;
      }
      std::memcpy(turned.pixels + ty * turned.stride + std::size_t{tx} * 3, in, 3);
    }
  }
  zelspi::FreePicture(picture);
  *picture = turned;
  return ZEL_SPI_OK;
}

// The embedded preview, turned: its size, and with `picture` its pixels.
int EmbeddedPreview(RawPicture* p, std::int32_t* width, std::int32_t* height, Picture* picture) {
  libraw_data_t* raw = p->raw.get();
  int result = FromLibRaw(libraw_unpack_thumb(raw));
  if (result != ZEL_SPI_OK) return result;
  int error = LIBRAW_SUCCESS;
  ProcessedImage image(libraw_dcraw_make_mem_thumb(raw, &error));
  if (!image) return error != LIBRAW_SUCCESS ? FromLibRaw(error) : ZEL_SPI_BAD_DATA;
  std::uint32_t w = image->width, h = image->height;
  switch (image->type) {
    case LIBRAW_IMAGE_JPEG:
      result = DecodeJpeg(image->data, image->data_size, &w, &h, picture);
      break;
    case LIBRAW_IMAGE_BITMAP:
      result = picture != nullptr ? CopyBitmap(*image, picture) : ZEL_SPI_OK;
      break;
    default:
      result = ZEL_SPI_BAD_DATA;
  }
  if (result != ZEL_SPI_OK) return result;
  const int flip = raw->sizes.flip;
  const bool quarter = flip == 5 || flip == 6;
  *width = static_cast<std::int32_t>(quarter ? h : w);
  *height = static_cast<std::int32_t>(quarter ? w : h);
  return picture != nullptr ? Turn(picture, flip) : ZEL_SPI_OK;
}

// ---- The developed picture -----------------------------------------------------------------

int Develop(RawPicture* p, Picture* picture, ZelSpiProgress progress, intptr_t userData) {
  libraw_data_t* raw = p->raw.get();
  if (!FitsToDevelop(*p)) return ZEL_SPI_BAD_DATA;
  Progress stages{progress, userData, 0, false};
  libraw_set_progress_handler(raw, OnStage, &stages);
  if (zelspi::ReportProgress(progress, userData, 0, 32)) return ZEL_SPI_CANCELLED;
  int result = FromLibRaw(libraw_unpack(raw));
  if (result == ZEL_SPI_OK) result = FromLibRaw(libraw_dcraw_process(raw));
  int error = LIBRAW_SUCCESS;
  ProcessedImage image;
  if (result == ZEL_SPI_OK) {
    image.reset(libraw_dcraw_make_mem_image(raw, &error));
    if (!image) result = error != LIBRAW_SUCCESS ? FromLibRaw(error) : ZEL_SPI_BAD_DATA;
  }
  libraw_set_progress_handler(raw, nullptr, nullptr);
  if (stages.stopped) return ZEL_SPI_CANCELLED;
  if (result != ZEL_SPI_OK) return result;
  if (image->type != LIBRAW_IMAGE_BITMAP) return ZEL_SPI_BAD_DATA;
  result = CopyBitmap(*image, picture);
  if (result != ZEL_SPI_OK) return result;
  if (zelspi::ReportProgress(progress, userData, 32, 32)) return ZEL_SPI_CANCELLED;
  return ZEL_SPI_OK;
}

// The size of the developed picture, turned, as LibRaw will make it.
int DevelopedSize(RawPicture* p, std::int32_t* width, std::int32_t* height) {
  libraw_data_t* raw = p->raw.get();
  const int result = FromLibRaw(libraw_adjust_sizes_info_only(raw));
  if (result != ZEL_SPI_OK) return result;
  if (raw->sizes.iwidth < 1 || raw->sizes.iheight < 1) return ZEL_SPI_BAD_DATA;
  *width = raw->sizes.iwidth;
  *height = raw->sizes.iheight;
  return ZEL_SPI_OK;
}

struct Raw {
  static constexpr const char* kInfoTexts[] = {
      ZEL_SPI_VERSION, "ZelResize camera raw reader (LibRaw)",
      "*.nef;*.nrw;*.cr2;*.cr3;*.crw;*.arw;*.srf;*.sr2;*.dng;*.raf;*.orf;*.rw2;*.pef;*.srw",
      "Camera raw files"};

  // A file named as a raw file that LibRaw knows, or that starts as the raw formats do (a TIFF
  // header, Fujifilm's, or an ISO box as CR3): a damaged raw file is then named damaged.
  static bool Recognises(const char* path) {
    if (!zelspi::HasRawName(path)) return false;
    std::uint8_t start[8];
    if (zelspi::ReadFileStart(path, start, sizeof start) &&
        (std::memcmp(start, "II", 2) == 0 || std::memcmp(start, "MM", 2) == 0 ||
         std::memcmp(start, "FUJIFILM", 8) == 0 || std::memcmp(start + 4, "ftyp", 4) == 0)) {
      return true;
    }
    RawFile raw(libraw_init(0));
    if (!raw) return false;
    libraw_set_dataerror_handler(raw.get(), QuietData, nullptr);
    return libraw_open_file(raw.get(), path) == LIBRAW_SUCCESS;
  }

  using Opened = RawPicture;
  static int Open(const char* source, intptr_t offset, unsigned int flags, RawPicture* raw) {
    return OpenRaw(source, offset, flags, raw);
  }

  // The size of what Decode delivers: the embedded preview's with ZELRESIZE_RAW=preview, else
  // the developed picture's.
  static int Describe(RawPicture& raw, ZelSpiPictureInfo* info) {
    std::int32_t width = 0, height = 0;
    if (!PreviewAsked() || EmbeddedPreview(&raw, &width, &height, nullptr) != ZEL_SPI_OK) {
      const int result = DevelopedSize(&raw, &width, &height);
      if (result != ZEL_SPI_OK) return result;
    }
    info->width = width;
    info->height = height;
    info->bitDepth = 24;
    return ZEL_SPI_OK;
  }

  static int Decode(RawPicture& raw, Picture* picture, ZelSpiProgress progress, intptr_t userData) {
    std::int32_t width = 0, height = 0;
    if (PreviewAsked() && EmbeddedPreview(&raw, &width, &height, picture) == ZEL_SPI_OK) {
      return ZEL_SPI_OK;
    }
    zelspi::FreePicture(picture);
    return Develop(&raw, picture, progress, userData);
  }

  // The embedded preview; a file without a usable one fails here, and the host then asks
  // GetPicture, which develops it.
  static int DecodePreview(RawPicture& raw, Picture* picture, ZelSpiProgress, intptr_t) {
    std::int32_t width = 0, height = 0;
    return EmbeddedPreview(&raw, &width, &height, picture);
  }
};

}  // namespace

ZELSPI_ENTRY_POINTS(Raw)
