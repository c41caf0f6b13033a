/*
 * Keeps the last loader failure code in a thread-local int, starting at kLoaderNone.
 */
#include "imagein/loader_error.h"

namespace zel {
namespace {
thread_local int loaderError = kLoaderNone;
}

int GetLoaderError() { return loaderError; }
void ClearLoaderError() { loaderError = kLoaderNone; }
void SetLoaderError(int code) { loaderError = code; }

}  // namespace zel
