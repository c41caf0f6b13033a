#include "codec/jpeg_codec.h"

namespace zel::jpeg {
namespace {

[[noreturn]] void ErrorExitToRecovery(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->recovery, 1);
}

// The person using the program is told by the caller's result; the codec's own texts are for no
// one.
void DropMessage(j_common_ptr) {}

// Level -1 is a warning; the levels above are trace messages. An unknown JFIF revision says
// nothing of the pixels, every other warning says that some of them were not in the data.
void CountDamage(j_common_ptr cinfo, int level) {
  if (level >= 0 || cinfo->err->msg_code == JWRN_JFIF_MAJOR) return;
  ++reinterpret_cast<ErrorManager*>(cinfo->err)->damageWarnings;
}

}  // namespace

jpeg_error_mgr* InstallErrorManager(ErrorManager& manager) {
  jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
  err->error_exit = ErrorExitToRecovery;
  err->output_message = DropMessage;
  err->emit_message = CountDamage;
  manager.damageWarnings = 0;
  return err;
}

}  // namespace zel::jpeg
