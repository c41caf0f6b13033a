// What the JPEG reader and writer share around the codec: an error manager whose error exit
// jumps back to a recovery point, instead of ending the process, and that prints nothing.
//
// The codec is C and leaves through longjmp. A function that calls setjmp on a JpegErrorManager
// must hold only trivially destructible objects between the setjmp and the codec calls (raw
// FILE*, codec structs, plain numbers), and everything it changes after setjmp and reads after
// the jump must be volatile. Owners with destructors live in the caller.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared before it, and jerror.h comes after it.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace zel::jpeg {

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so the codec's pointer to it is a pointer to the whole
  std::jmp_buf recovery;
  // Warnings that the picture's data is damaged (a data segment that ends early, corrupt or
  // extraneous bytes, a bad code): the codec goes on and fills in what it could not read.
  int damageWarnings = 0;
};

// Sets up `manager` with no message output, warnings counted in `manager.damageWarnings`, and an
// error exit that returns to `manager.recovery`. The caller arms the recovery point with setjmp.
jpeg_error_mgr* InstallErrorManager(ErrorManager& manager);

}  // namespace zel::jpeg
