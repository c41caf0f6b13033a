// How a picture load ended: what every reader and loader answers, so that whoever shows the
// failure can say why. The numbered values keep the loaders' own codes of old.
#pragma once

#include <cstdint>

namespace zel {

enum class [[nodiscard]] LoadResult : int{
    kLoaded = 0,
    kCancelled = 1,         // the progress function asked to stop
    kNotThisFormat = 2,     // no reader took the file
    kCannotOpen = 3,        // the file cannot be opened for reading
    kOutOfMemory = 4,       // the picture's memory cannot be had
    kNoSize = 5,            // the file's size cannot be had: as a rule, it is missing
    kNoExtension = 6,       // the path has no '.' to choose a reader by
    kLoadedCutShort,        // loaded, but the file ends before the picture does: damaged
    kCutShort,              // refused: the file ends before its pixels do
    kTooLarge,              // refused before decoding: more pixels than the limit allows
    kLoadedDamaged,         // loaded, but parts of the data were damaged and filled in
    kOverMemoryLimit,       // refused before decoding: more memory than one picture may take
    kDecoderFailure = 255,  // a reader took the file but could not decode it
};

// True for the results that hand over a picture whose file is damaged: the decoder filled in
// what the file lacks.
constexpr bool IsDamaged(LoadResult result) {
  return result == LoadResult::kLoadedCutShort || result == LoadResult::kLoadedDamaged;
}

// True for the results that hand over a picture.
constexpr bool IsLoaded(LoadResult result) {
  return result == LoadResult::kLoaded || IsDamaged(result);
}

// The outcome of trying one more reader after `earlier` failed: a reader that took the file up
// knows more about it than one that did not recognise it, so its failure is kept.
constexpr LoadResult AfterNextReader(LoadResult earlier, LoadResult next) {
  return IsLoaded(next) || earlier == LoadResult::kNotThisFormat ? next : earlier;
}

// The most pixels a picture may have unless the user allows more: 256 megapixels, more than
// any camera takes. A reader refuses a larger picture from its header, before it allocates.
inline constexpr std::uint64_t kDefaultMaxPixels = 256'000'000;

// True when width x height (either may be negative, as a bitmap's height is) stays within
// `maxPixels`.
constexpr bool WithinPixelLimit(std::int64_t width, std::int64_t height, std::uint64_t maxPixels) {
  const std::uint64_t w = static_cast<std::uint64_t>(width < 0 ? -width : width);
  const std::uint64_t h = static_cast<std::uint64_t>(height < 0 ? -height : height);
  return h == 0 || w <= maxPixels / h;
}

}  // namespace zel
