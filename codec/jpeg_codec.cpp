#include "codec/jpeg_codec.h"

namespace zel::jpeg {
namespace {

[[noreturn]] void ErrorExitToRecovery(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->recovery, 1);
}

// The person using the program is told by the caller's result; the codec's own texts are for no
// one.
void DropMessage(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InstallErrorManager(ErrorManager& manager) {
  jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
  err->error_exit = ErrorExitToRecovery;
  err->output_message = DropMessage;
  return err;
}

}  // namespace zel::jpeg
