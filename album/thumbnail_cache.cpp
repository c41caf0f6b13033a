// The picture information and thumbnail cache of ZelPictureDocument.
#include <algorithm>
#include <cstring>
#include <string>

#include "album/album_path.h"
#include "album/picture_lookup.h"
#include "album/title_reader.h"
#include "album/zel_document.h"
#include "imagein/loader_dispatch.h"
#include "imageproc/dib_convert.h"
#include "imageproc/transform.h"
#include "platform/host.h"

namespace zel {
namespace {

// Info flag bits of item field 10.
constexpr std::int32_t kPictureAttributesFilled = 1;
constexpr std::int32_t kFileAttributesFilled = 6;

std::int32_t HighWord(std::uint64_t v) { return static_cast<std::int32_t>(v >> 32); }
std::int32_t LowWord(std::uint64_t v) { return static_cast<std::int32_t>(v & 0xFFFFFFFFu); }

Block ToBlock(const DibBlock& block) { return Block(block.data(), block.data() + block.size()); }

DibBlock ToDibBlock(const Block& block) {
  DibBlock copy = DibBlock::Allocate(block.size());
  if (!copy.empty()) std::memcpy(copy.data(), block.data(), block.size());
  return copy;
}

// Shrinks the picture to fit a box of edge x edge pixels, keeping its proportions (the fraction
// dropped) and never enlarging it. 0 when it cannot be scaled, also for a side that comes to 0.
int FitIntoBox(DibImage& picture, std::int32_t edge) {
  const std::int64_t width = picture.Width();
  const std::int64_t height = picture.AbsHeight();
  if (width < 1 || height < 1 || edge < 1) return 0;
  std::int64_t w, h;
  if (width > height) {
    w = std::min<std::int64_t>(width, edge);
    h = height * w / width;
  } else {
    h = std::min<std::int64_t>(height, edge);
    w = width * h / height;
  }
  return ScaleDibTo24(picture, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
}

}  // namespace

int ZelPictureDocument::BuildPictureInfo(std::uint32_t index, ProgressCallback progress,
                                         std::intptr_t userData) {
  Record* record = ItemRecord(index);
  if (!record) return 0;
  const PictureFields& f = picture_;
  // Every value goes into a slot of this document's own item schema; a value that could not be
  // kept fails the whole build.
  bool kept = !f.thumbnail->HoldsValue(*record) || f.thumbnail->Release(*record);
  const std::string path = LocateItemPicture(*this, index);
  const int sizeLimit = 2 * thumbnailEdge_;

  DibImage picture;
  bool loaded = false;
  if (IsAlbumPath(path)) {
    std::string cover, title;
    loaded = ReadZelTitle(path, &cover, &title, platform::kMaxPath) == AlbumResult::kDone &&
             IsLoaded(LoadDibPreview(cover, progress, userData, picture, sizeLimit));
    kept = SetItemCaption(index, title) && kept;
  } else {
    if (platform::File file = platform::File::Open(path, platform::OpenMode::Read); file.IsOpen()) {
      const auto size = file.Size();
      const auto times = file.Times();
      // Sizes and times that could not be had are not recorded as known.
      if (size && times) {
        kept = f.fileSizeHigh->SetInt(*record, HighWord(*size)) &&
               f.fileSizeLow->SetInt(*record, LowWord(*size)) &&
               f.writeTimeHigh->SetInt(*record, HighWord(times->lastWrite)) &&
               f.writeTimeLow->SetInt(*record, LowWord(times->lastWrite)) &&
               f.infoFlags->SetInt(*record, f.infoFlags->GetInt(*record) | kFileAttributesFilled) &&
               kept;
      }
    }
    loaded = IsLoaded(LoadDibPreview(path, progress, userData, picture, sizeLimit));
    if (loaded) {
      kept = f.bitCount->SetInt(*record, picture.Info().biBitCount) && kept;
      PictureInfoRecord info;
      if (ReadPictureInfo(path, info)) {
        kept =
            f.height->SetInt(*record, info.height) && f.width->SetInt(*record, info.width) && kept;
      }
      kept =
          f.infoFlags->SetInt(*record, f.infoFlags->GetInt(*record) | kPictureAttributesFilled) &&
          kept;
    }
  }

  if (loaded && FitIntoBox(picture, thumbnailEdge_)) {
    kept = f.thumbnail->SetHandle(*record, ToBlock(picture.header)) &&
           f.thumbnailPixels->SetHandle(*record, ToBlock(picture.pixels)) && kept;
  } else {
    kept = f.thumbnail->SetMarker(*record) && kept;
  }
  return kept ? 1 : 0;
}

void ZelPictureDocument::DrawThumbnail(Canvas& canvas, std::uint32_t index, std::int32_t x,
                                       std::int32_t y) const {
  const Record* record = ItemRecord(index);
  if (!record) return;
  const PictureFields& f = picture_;
  const std::int32_t edge = thumbnailEdge_;
  if (f.thumbnail->HoldsMarker(*record)) {
    canvas.FillRect(x, y, edge, edge, kPlaceholderColour);
    return;
  }
  const Block* header = f.thumbnail->GetHandle(*record);
  const Block* pixels = f.thumbnailPixels->GetHandle(*record);
  if (!header || !pixels) return;

  // The cached thumbnail stays as it was built; each paint turns a copy, so a changed
  // TransformCode needs no rebuild.
  DibImage copy;
  copy.header = ToDibBlock(*header);
  copy.pixels = ToDibBlock(*pixels);
  if (copy.IsEmpty()) return;
  const std::int32_t w = copy.Width();
  const std::int32_t h = static_cast<std::int32_t>(copy.AbsHeight());
  const std::int32_t code = f.transformCode->GetInt(*record);
  // A copy that cannot be turned shows the placeholder: drawn unturned, it would pass for the
  // picture as the album wants it.
  if (!ApplyTransformCode(copy, code)) {
    canvas.FillRect(x, y, edge, edge, kPlaceholderColour);
    return;
  }
  const bool turned = code == kTransformClockwise || code == kTransformCounterClockwise ||
                      code == kTransformTranspose || code == kTransformTransverse;
  const DisplayBitmap bitmap = DibToBitmap(std::move(copy));
  if (bitmap.IsNull()) return;
  if (turned) {
    canvas.PutBitmap(x + (edge - h) / 2, y + (edge - w) / 2, bitmap);
  } else {
    canvas.PutBitmap(x + (edge - w) / 2, y + (edge - h) / 2, bitmap);
  }
}

}  // namespace zel
