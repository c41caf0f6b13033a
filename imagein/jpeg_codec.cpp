/*
 * Turns the codec's fatal errors into a jump back to the caller's recovery point.
 */
#include "imagein/jpeg_codec.h"

namespace zel::jpeg {
namespace {

[[noreturn]] void ErrorExitToRecovery(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  // The cast requires pub to be ErrorManager's first member, since err points at it.
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->recovery, 1);
}

}  // namespace

jpeg_error_mgr* InstallErrorManager(ErrorManager& manager) {
  jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
  err->error_exit = ErrorExitToRecovery;
  return err;
}

}  // namespace zel::jpeg
