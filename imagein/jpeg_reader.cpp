#include "imagein/jpeg_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>

#include "codec/colour_profile.h"
#include "codec/jpeg_codec.h"
#include "codec/jpeg_metadata.h"
#include "platform/byte_order.h"

namespace zel {
namespace {

// A stream of several scans (progressive, or one component per scan) keeps all its coefficients
// while it is decoded: two bytes per sample of the full-size picture, whatever the output scale.
// A picture whose pixel block just fits kMaxDibBytes needs about twice that; streams that would
// need more (a huge picture asked for as a small preview, or a hostile header) are refused
// instead of exhausting the machine.
constexpr std::uint64_t kMaxCoefficientBytes = 3 * kMaxDibBytes;

// Encoders write few scans: the usual progression has 10 for a colour picture and 6 for a grey
// one, and the scan optimisers that try many divisions keep a few dozen at most. Every scan of a
// progressive stream costs a pass over the whole picture, however few bytes it holds, so a small
// hostile file of hundreds of scans would keep a processor busy for minutes.
constexpr int kMaxScans = 100;

constexpr std::size_t kPmpHeadBytes = 21;
constexpr std::uint8_t kPmpSignature = 16;

struct ScanLimit {
  jpeg_progress_mgr pub;  // first, the codec holds a pointer to it
};

void StopRunawayScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const int scan = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
  if (scan > kMaxScans) {
    cinfo->err->msg_code = JERR_BAD_SCAN_SCRIPT;  // "Invalid scan script at entry <scan>"
    cinfo->err->msg_parm.i[0] = scan;
    (*cinfo->err->error_exit)(cinfo);
  }
}

// What one pass over a stream is asked for.
struct StreamRequest {
  int denominator = 1;  // 1, 2, 4 or 8; 0: chosen from sizeLimit, for a preview
  int sizeLimit = 0;
  bool decode = false;                          // false: the header only
  std::uint64_t maxPixels = kDefaultMaxPixels;  // of the full-size picture, when decoding
  ProgressCallback progress = NoProgress;
  std::intptr_t userData = 0;
  jpeg::SourceMetadata* metadata = nullptr;  // when given, receives the stream's metadata
};

// The output size the header gives at the chosen scale.
struct StreamGeometry {
  bool read = false;  // the header was read
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int components = 0;
};

// Valid after jpeg_read_header.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& cinfo) {
  std::uint64_t bytes = 0;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& c = cinfo.comp_info[i];
    bytes += std::uint64_t{c.width_in_blocks} * c.height_in_blocks * DCTSIZE2 * sizeof(JCOEF);
  }
  return bytes;
}

// The fewest bytes the first scan can be stored in, valid after jpeg_read_header: a Huffman code
// is at least one bit long, and the first scan codes every block of its components at least once
// (a sequential scan codes all their coefficients, a progressive stream's first scan of a
// component is its DC scan, one code per block). Real pictures take several bits per block, so a
// stream shorter than this declares far more pixels than it holds.
//
// An arithmetic code may take a small fraction of a bit: a picture of one colour fits in a few
// hundred bytes at any size, so no length proves such a stream short while its rows are decoded
// one by one (0 then). A stream of several scans, though, holds every coefficient of the picture
// before its first line: there a few hundred bytes could cost gigabytes. Beyond
// kArithmeticCoefficientBytes such a stream is held to a bit per block too. Photographs take
// several bits a block under either coding; only a picture of tens of megapixels of nearly one
// colour, in a coding few programs write, is refused.
constexpr std::uint64_t kArithmeticCoefficientBytes = std::uint64_t{256} << 20;

std::uint64_t MinimumStreamBytes(jpeg_decompress_struct& cinfo) {
  if (cinfo.arith_code && (!jpeg_has_multiple_scans(&cinfo) ||
                           CoefficientBytes(cinfo) <= kArithmeticCoefficientBytes)) {
    return 0;
  }
  std::uint64_t blocks = 0;
  for (int i = 0; i < cinfo.comps_in_scan; ++i) {
    const jpeg_component_info* c = cinfo.cur_comp_info[i];
    blocks += std::uint64_t{c->width_in_blocks} * c->height_in_blocks;
  }
  return blocks / 8;
}

void SetScale(jpeg_decompress_struct& cinfo, int denominator) {
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned int>(denominator);
  jpeg_calc_output_dimensions(&cinfo);
}

// True when a pixel block can hold the decoded rows.
bool FitsPixelBlock(const StreamGeometry& geometry) {
  BitmapInfoHeader header;
  header.biWidth = static_cast<std::int32_t>(geometry.width);
  header.biHeight = -static_cast<std::int32_t>(geometry.height);
  header.biBitCount = static_cast<std::uint16_t>(8 * geometry.components);
  return geometry.width <= INT32_MAX && geometry.height <= INT32_MAX && LayoutOf(header);
}

// The image for the decoded rows: kLoaded, or why it cannot be had.
LoadResult MakeImage(const StreamGeometry& geometry, DibImage& image) {
  const std::uint16_t depth = static_cast<std::uint16_t>(8 * geometry.components);
  if (!FitsPixelBlock(geometry)) return LoadResult::kOverMemoryLimit;
  image = MakeDib(static_cast<std::int32_t>(geometry.width),
                  -static_cast<std::int32_t>(geometry.height), depth, depth == 8 ? 256 : 0);
  if (image.IsEmpty()) return LoadResult::kOutOfMemory;
  if (depth == 8) {
    RgbQuad* table = image.ColorTable();
    for (int i = 0; i < 256; ++i) {
      const auto level = static_cast<std::uint8_t>(i);
      table[i] = RgbQuad{level, level, level, 0};
    }
  }
  return LoadResult::kLoaded;
}

// True for the colour spaces this reader delivers: grey, colour, and the print inks the codec
// gives as CMYK (YCCK streams included).
bool Readable(J_COLOR_SPACE space) {
  return space == JCS_GRAYSCALE || space == JCS_RGB || space == JCS_CMYK;
}

// The components of the picture as it comes out: CMYK becomes colour.
int OutputComponents(const jpeg_decompress_struct& cinfo) {
  return cinfo.out_color_space == JCS_CMYK ? 3 : cinfo.output_components;
}

// One row of inverted CMYK, as Adobe stores it, into blue, green, red.
void InvertedCmykToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, std::uint32_t width) {
  const auto times = [](unsigned ink, unsigned black) {
    return static_cast<std::uint8_t>((ink * black + 127) / 255);  // ink x black / 255, rounded
  };
  for (std::uint32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    bgr[0] = times(cmyk[2], cmyk[3]);
    bgr[1] = times(cmyk[1], cmyk[3]);
    bgr[2] = times(cmyk[0], cmyk[3]);
  }
}

// Hands the APP1 and APP2 markers the codec saved to `metadata`; without memory for them the
// picture is still read, without its metadata.
void CollectMetadata(const jpeg_decompress_struct& cinfo, jpeg::SourceMetadata& metadata) {
  try {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
      metadata.Take(m->marker, {m->data, m->data_length});
    }
  } catch (const std::bad_alloc&) {
    const bool asked = metadata.inksThroughProfile;
    metadata = {};
    metadata.inksThroughProfile = asked;
  }
}

// The codec reads the stream from a ByteSource, in blocks as its own file reader does.
struct StreamSource {
  jpeg_source_mgr pub;  // first, the codec holds a pointer to it
  ByteSource* bytes;
  bool atStart;
  bool endedEarly;  // the data ended before the stream's end marker
  JOCTET buffer[4096];
};

void InitSource(j_decompress_ptr cinfo) {
  reinterpret_cast<StreamSource*>(cinfo->src)->atStart = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<StreamSource*>(cinfo->src);
  std::int64_t got = source->bytes->Read(source->buffer, sizeof source->buffer);
  if (got <= 0) {
    if (source->atStart) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // A stream cut short ends here; the codec decodes what it has.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->endedEarly = true;
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    got = 2;
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = static_cast<std::size_t>(got);
  source->atStart = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* source = cinfo->src;
  if (count <= 0) return;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void AttachSource(jpeg_decompress_struct& cinfo, StreamSource& source, ByteSource& bytes) {
  source.pub.init_source = InitSource;
  source.pub.fill_input_buffer = FillInputBuffer;
  source.pub.skip_input_data = SkipInputData;
  source.pub.resync_to_restart = jpeg_resync_to_restart;
  source.pub.term_source = TermSource;
  source.pub.bytes_in_buffer = 0;
  source.pub.next_input_byte = nullptr;
  source.bytes = &bytes;
  cinfo.src = &source.pub;
}

}  // namespace

// The codec's decompressor over a ByteSource. Every member that calls the codec arms its own
// recovery point, so that a codec error jumps back only into that member's frame, which holds
// nothing with a destructor; callers in between may be ordinary C++.
struct JpegRowReader::Decoder {
  jpeg::ErrorManager errors;
  jpeg_decompress_struct cinfo{};
  ScanLimit scanLimit{};
  StreamSource source{};
  std::optional<std::uint64_t> streamBytes;  // from the stream's start to the end of the data
  JSAMPROW inks = nullptr;  // CMYK rows pass through this row of the codec's own memory
  std::optional<colour::RowTransform> inkProfile;  // when the inks go through their profile

  Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  // Also right for a decompressor never created: the codec then has nothing to release.
  ~Decoder() { jpeg_destroy_decompress(&cinfo); }

  // The header, at the scale asked for: kLoaded when the picture is one this reader delivers
  // (the geometry is filled whenever the header was read), kNotThisFormat otherwise.
  LoadResult ReadHeader(ByteSource& bytes, const StreamRequest& request, StreamGeometry& geometry) {
    cinfo.err = jpeg::InstallErrorManager(errors);
    if (setjmp(errors.recovery)) return LoadResult::kNotThisFormat;
    jpeg_create_decompress(&cinfo);
    streamBytes = bytes.Remaining();
    scanLimit.pub.progress_monitor = StopRunawayScans;
    cinfo.progress = &scanLimit.pub;
    AttachSource(cinfo, source, bytes);
    // Saved only when asked for: the codec then keeps them in memory.
    if (request.metadata != nullptr) {
      constexpr auto kWhole = static_cast<unsigned int>(jpeg::kMaxMarkerPayload);
      jpeg_save_markers(&cinfo, jpeg::kMarkerApp1, kWhole);
      jpeg_save_markers(&cinfo, jpeg::kMarkerApp2, kWhole);
      jpeg_save_markers(&cinfo, jpeg::kMarkerComment, kWhole);
    }
    jpeg_read_header(&cinfo, TRUE);
    if (request.metadata != nullptr) CollectMetadata(cinfo, *request.metadata);
    int denominator = request.denominator;
    if (denominator == 0) {
      SetScale(cinfo, 1);
      denominator =
          JpegPreviewDenominator(static_cast<std::int32_t>(cinfo.output_width),
                                 static_cast<std::int32_t>(cinfo.output_height), request.sizeLimit);
    }
    SetScale(cinfo, denominator);
    // The codec delivers YCCK streams as CMYK.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
      cinfo.out_color_space = JCS_CMYK;
    }
    if (cinfo.out_color_space == JCS_CMYK && request.metadata != nullptr) {
      ChooseInkColours(*request.metadata);
    }
    geometry = {true, cinfo.output_width, cinfo.output_height, OutputComponents(cinfo)};
    return Readable(cinfo.out_color_space) ? LoadResult::kLoaded : LoadResult::kNotThisFormat;
  }

  // After the header: kLoaded when the full-size picture is within the limits and the rows at
  // the chosen scale fit a pixel block; kTooLarge or kOverMemoryLimit when not, kCutShort when the
  // data is far too short to hold the picture.
  LoadResult CheckLimits(std::uint64_t maxPixels, const StreamGeometry& geometry) {
    if (setjmp(errors.recovery)) return LoadResult::kDecoderFailure;
    if (!WithinPixelLimit(cinfo.image_width, cinfo.image_height, maxPixels)) {
      return LoadResult::kTooLarge;
    }
    if (!FitsPixelBlock(geometry)) return LoadResult::kOverMemoryLimit;
    if (jpeg_has_multiple_scans(&cinfo) && CoefficientBytes(cinfo) > kMaxCoefficientBytes) {
      return LoadResult::kOverMemoryLimit;
    }
    // Before the pixels or the coefficients are allocated: a few bytes must not cost gigabytes.
    if (streamBytes && *streamBytes < MinimumStreamBytes(cinfo)) return LoadResult::kCutShort;
    return LoadResult::kLoaded;
  }

  // After the header: what the codec will hold besides the lines.
  std::uint64_t CodecBytes() {
    if (setjmp(errors.recovery)) return 0;
    return jpeg_has_multiple_scans(&cinfo) ? CoefficientBytes(cinfo) : 0;
  }

  // Starts decoding (a stream of several scans is read whole here). False when the codec failed.
  bool Start(const StreamGeometry& geometry) {
    if (setjmp(errors.recovery)) return false;
    // Colour rows come out in the program's own order, blue first, straight from the codec.
    if (cinfo.out_color_space == JCS_RGB) cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    if (cinfo.out_color_space == JCS_CMYK) {
      inks = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                        cinfo.output_width * 4, 1)[0];
    }
    // The codec computes the size again when it starts; the caller sized its rows by the header.
    return cinfo.output_width == geometry.width && cinfo.output_height == geometry.height;
  }

  // The next line, top first. False when the codec failed.
  bool ReadLine(std::uint8_t* line) {
    if (!ReadScanline(inks != nullptr ? inks : line)) return false;
    if (inks == nullptr) return true;
    if (inkProfile) {
      inkProfile->Convert(inks, line, cinfo.output_width);
    } else {
      InvertedCmykToBgr(inks, line, cinfo.output_width);
    }
    return true;
  }

  // The conversion of the inks of a CMYK picture, and what the metadata is told of it.
  void ChooseInkColours(jpeg::SourceMetadata& metadata) {
    metadata.inks = jpeg::InkColours::kByFormula;
    if (!metadata.inksThroughProfile) return;
    const std::optional<std::vector<std::uint8_t>> bytes = jpeg::IccProfileOf(metadata);
    if (bytes && bytes->empty()) return;
    if (bytes) {
      if (const std::optional<colour::Profile> profile = colour::Profile::Parse(*bytes)) {
        inkProfile = colour::RowTransform::ToSrgb(*profile, colour::RowLayout::kInvertedCmyk);
      }
    }
    metadata.inks = inkProfile ? jpeg::InkColours::kByProfile : jpeg::InkColours::kProfileUnusable;
  }

  // Kept out of line so that the caller's variables live outside the recovery point's frame.
  [[gnu::noinline]] bool ReadScanline(JSAMPROW row) {
    if (setjmp(errors.recovery)) return false;
    return jpeg_read_scanlines(&cinfo, &row, 1) == 1;
  }

  // After the last line: kLoaded, kLoadedCutShort when the data ended early, kLoadedDamaged when
  // the codec met damaged data on the way, or kDecoderFailure.
  LoadResult Finish() {
    if (setjmp(errors.recovery)) return LoadResult::kDecoderFailure;
    jpeg_finish_decompress(&cinfo);
    if (source.endedEarly) return LoadResult::kLoadedCutShort;
    return errors.damageWarnings > 0 ? LoadResult::kLoadedDamaged : LoadResult::kLoaded;
  }
};

namespace {

// Decodes the rows into `image`, top line first.
LoadResult DecodeRows(JpegRowReader::Decoder& decoder, const StreamRequest& request,
                      DibImage& image) {
  const std::uint32_t height = image.AbsHeight();
  const std::uint64_t stride = image.RowBytes();
  const std::uint32_t step = height / 20;
  for (std::uint32_t k = 0; k < height; ++k) {
    if (!decoder.ReadLine(image.pixels.data() + k * stride)) return LoadResult::kDecoderFailure;
    if (step > 0 && k % step == 0 &&
        request.progress(static_cast<int>(k), static_cast<int>(height), request.userData) != 0) {
      return LoadResult::kCancelled;
    }
  }
  request.progress(static_cast<int>(height), static_cast<int>(height), request.userData);
  return decoder.Finish();
}

// One pass over the stream at the source's position: the header, and when asked the rows into
// `image`. kNotThisFormat for a header the codec cannot read or a picture this reader does not
// take; kLoadedCutShort or kLoadedDamaged when the rows were decoded from a damaged stream.
LoadResult PassOverStream(ByteSource& bytes, const StreamRequest& request, StreamGeometry& geometry,
                          DibImage& image) {
  JpegRowReader::Decoder decoder;
  LoadResult result = decoder.ReadHeader(bytes, request, geometry);
  if (result != LoadResult::kLoaded || !request.decode) return result;
  result = decoder.CheckLimits(request.maxPixels, geometry);
  if (result == LoadResult::kLoaded) result = MakeImage(geometry, image);
  if (result != LoadResult::kLoaded) return result;
  result =
      decoder.Start(geometry) ? DecodeRows(decoder, request, image) : LoadResult::kDecoderFailure;
  if (!IsLoaded(result)) image = DibImage{};
  return result;
}

// Reads the image of the stream at `offset`.
LoadResult ReadStream(ByteSource& source, std::uint64_t offset, const StreamRequest& request,
                      DibImage& image) {
  image = DibImage{};
  if (request.denominator < 0 || !source.Seek(offset)) return LoadResult::kNotThisFormat;
  StreamGeometry geometry;
  return PassOverStream(source, request, geometry, image);
}

StreamRequest Decoding(int denominator, ProgressCallback progress, std::intptr_t userData,
                       std::uint64_t maxPixels, jpeg::SourceMetadata* metadata = nullptr) {
  StreamRequest request;
  request.metadata = metadata;
  request.denominator = denominator;
  request.decode = true;
  request.maxPixels = maxPixels;
  if (progress != nullptr) {
    request.progress = progress;
    request.userData = userData;
  }
  return request;
}

StreamRequest PreviewDecoding(int sizeLimit, ProgressCallback progress, std::intptr_t userData,
                              std::uint64_t maxPixels) {
  StreamRequest request = Decoding(0, progress, userData, maxPixels);
  request.sizeLimit = sizeLimit;
  return request;
}

// The offset of the stream of a PMP file, or nullopt when the file is not one.
std::optional<std::uint64_t> ReadPmpHead(ByteSource& source) {
  std::array<std::uint8_t, kPmpHeadBytes> head{};
  if (!source.Seek(0) || !ReadExact(source, head.data(), head.size()) || head[0] != kPmpSignature) {
    return std::nullopt;
  }
  return platform::LoadBe32(&head[8]);
}

// The path forms: the file opened once, read through a source.
template <typename Read>
LoadResult ReadPicture(std::string_view path, DibImage& image, Read read) {
  image = DibImage{};
  return WithFileSource(path, read).value_or(LoadResult::kCannotOpen);
}

template <typename Read>
int ReadInfo(std::string_view path, Read read) {
  return WithFileSource(path, read).value_or(0);
}

}  // namespace

JpegRowReader::JpegRowReader() = default;
JpegRowReader::~JpegRowReader() = default;

LoadResult JpegRowReader::Open(ByteSource& source, std::uint64_t maxPixels,
                               jpeg::SourceMetadata* metadata) {
  decoder_ = std::make_unique<Decoder>();
  if (!source.Seek(0)) return LoadResult::kNotThisFormat;
  StreamRequest request = Decoding(1, nullptr, 0, maxPixels, metadata);
  StreamGeometry geometry;
  LoadResult result = decoder_->ReadHeader(source, request, geometry);
  if (result == LoadResult::kLoaded) result = decoder_->CheckLimits(maxPixels, geometry);
  if (result != LoadResult::kLoaded) return result;
  if (!decoder_->Start(geometry)) return LoadResult::kDecoderFailure;
  width_ = geometry.width;
  height_ = geometry.height;
  components_ = geometry.components;
  return LoadResult::kLoaded;
}

bool JpegRowReader::ReadLine(std::uint8_t* line) { return decoder_->ReadLine(line); }

LoadResult JpegRowReader::Finish() { return decoder_->Finish(); }

std::optional<JpegFootprint> ReadJpegFootprint(ByteSource& source) {
  if (!source.Seek(0)) return std::nullopt;
  JpegRowReader::Decoder decoder;
  StreamRequest request;
  StreamGeometry geometry;
  if (decoder.ReadHeader(source, request, geometry) != LoadResult::kLoaded) return std::nullopt;
  return JpegFootprint{geometry.width, geometry.height, geometry.components, decoder.CodecBytes()};
}

int ReadJpegHeader(ByteSource& source, int scaleDenominator, PictureInfoRecord& record,
                   std::uint64_t streamOffset) {
  if (scaleDenominator < 1 || !source.Seek(streamOffset)) return 0;
  StreamRequest request;
  request.denominator = scaleDenominator;
  StreamGeometry geometry;
  DibImage unused;
  const LoadResult result = PassOverStream(source, request, geometry, unused);
  if (!geometry.read) return 0;
  record.left = 0;
  record.top = 0;
  record.width = static_cast<std::int32_t>(geometry.width);
  record.height = static_cast<std::int32_t>(geometry.height);
  record.xDensity = 0;
  record.yDensity = 0;
  record.bitDepth = static_cast<std::int16_t>(8 * geometry.components);
  return result == LoadResult::kLoaded ? 1 : 0;
}

LoadResult ReadJpegFile(ByteSource& source, ProgressCallback progress, std::intptr_t userData,
                        int scaleDenominator, std::uint64_t streamOffset, DibImage& image,
                        std::uint64_t maxPixels, jpeg::SourceMetadata* metadata) {
  if (scaleDenominator < 1) {
    image = DibImage{};
    return LoadResult::kNotThisFormat;
  }
  return ReadStream(source, streamOffset,
                    Decoding(scaleDenominator, progress, userData, maxPixels, metadata), image);
}

LoadResult ReadJpegFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                        int scaleDenominator, std::uint64_t streamOffset, DibImage& image,
                        std::uint64_t maxPixels) {
  return ReadPicture(path, image, [&](ByteSource& source) {
    return ReadJpegFile(source, progress, userData, scaleDenominator, streamOffset, image,
                        maxPixels);
  });
}

int JpegPreviewDenominator(std::int32_t width, std::int32_t height, int sizeLimit) {
  const std::int64_t largest = std::max<std::int64_t>({width, height, 1});
  const std::int64_t q = (largest - 1) / std::max(sizeLimit, 1);
  if (q >= 4) return 8;
  if (q >= 2) return 4;
  if (q == 1) return 2;
  return 1;
}

LoadResult ReadJpegPreview(ByteSource& source, ProgressCallback progress, std::intptr_t userData,
                           std::uint64_t streamOffset, int sizeLimit, DibImage& image,
                           std::uint64_t maxPixels) {
  return ReadStream(source, streamOffset, PreviewDecoding(sizeLimit, progress, userData, maxPixels),
                    image);
}

LoadResult ReadJpegPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                           std::uint64_t streamOffset, int sizeLimit, DibImage& image,
                           std::uint64_t maxPixels) {
  return ReadPicture(path, image, [&](ByteSource& source) {
    return ReadJpegPreview(source, progress, userData, streamOffset, sizeLimit, image, maxPixels);
  });
}

LoadResult ReadPmpFile(ByteSource& source, ProgressCallback progress, std::intptr_t userData,
                       DibImage& image, std::uint64_t maxPixels) {
  image = DibImage{};
  const std::optional<std::uint64_t> offset = ReadPmpHead(source);
  if (!offset) return LoadResult::kNotThisFormat;
  return ReadJpegFile(source, progress, userData, 1, *offset, image, maxPixels);
}

LoadResult ReadPmpFile(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                       DibImage& image, std::uint64_t maxPixels) {
  return ReadPicture(path, image, [&](ByteSource& source) {
    return ReadPmpFile(source, progress, userData, image, maxPixels);
  });
}

LoadResult ReadPmpPreview(ByteSource& source, ProgressCallback progress, std::intptr_t userData,
                          int sizeLimit, DibImage& image, std::uint64_t maxPixels) {
  image = DibImage{};
  const std::optional<std::uint64_t> offset = ReadPmpHead(source);
  if (!offset) return LoadResult::kNotThisFormat;
  return ReadJpegPreview(source, progress, userData, *offset, sizeLimit, image, maxPixels);
}

LoadResult ReadPmpPreview(std::string_view path, ProgressCallback progress, std::intptr_t userData,
                          int sizeLimit, DibImage& image, std::uint64_t maxPixels) {
  return ReadPicture(path, image, [&](ByteSource& source) {
    return ReadPmpPreview(source, progress, userData, sizeLimit, image, maxPixels);
  });
}

int ReadJpegInfo(ByteSource& source, PictureInfoRecord& record) {
  if (!ReadJpegHeader(source, 1, record, 0)) return 0;
  record.text.reset();
  return 1;
}

int ReadJpegInfo(std::string_view path, PictureInfoRecord& record) {
  return ReadInfo(path, [&](ByteSource& source) { return ReadJpegInfo(source, record); });
}

int ReadPmpInfo(ByteSource& source, PictureInfoRecord& record) {
  const std::optional<std::uint64_t> offset = ReadPmpHead(source);
  if (!offset || !ReadJpegHeader(source, 1, record, *offset)) return 0;
  record.text.reset();
  return 1;
}

int ReadPmpInfo(std::string_view path, PictureInfoRecord& record) {
  return ReadInfo(path, [&](ByteSource& source) { return ReadPmpInfo(source, record); });
}

}  // namespace zel
