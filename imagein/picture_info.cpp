/*
 * Releases a record's text block through reset, keeping its numeric fields.
 */
#include "imagein/picture_info.h"

namespace zel {

int FreePictureInfoText(PictureInfoRecord& record) {
  record.text.reset();
  return 1;
}

}  // namespace zel
