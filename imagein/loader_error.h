// The last loader failure. Held per thread, so that loads on two threads do not disturb each other.
#pragma once

namespace zel {

enum LoaderErrorCode : int {
  kLoaderNone = 0,
  kLoaderCancelled = 1,
  kLoaderNotThisFormat = 2,
  kLoaderCannotOpen = 3,
  kLoaderOutOfMemory = 4,
  kLoaderNoSize = 5,
  kLoaderNoExtension = 6,
  kLoaderDecoderFailure = 255,
};

int GetLoaderError();
void ClearLoaderError();
void SetLoaderError(int code);

}  // namespace zel
