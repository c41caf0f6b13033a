/*
 * Builds the texts of parameter-failure messages and keeps the one-message rule.
 * AlbumOperation::Report shows its message through the notifier only while the operation has not
 * yet failed, then marks it failed. ReportParamFailure returns early on an operation that has
 * already failed, so later failures neither build nor show a text. A text is the prefix from
 * ParamMessagePrefix, the field index in decimal, two spaces, "Keyword:" and the number, in
 * hexadecimal or decimal as IsHexNumber chooses.
 */
#include "album/notifier.h"

#include <cstdio>

namespace zel {

namespace {

// The prefixes in code page 932:
//   "Zelのメモリロードでエラーが発生しました。 ParamNo:"
//   "Zelのメモリセーブでエラーが発生しました。 ParamNo:"
//   "Zelのロードでエラーが発生しました。 ParamNo:"
//   "Zelのセーブでエラーが発生しました。 ParamNo:"
constexpr std::string_view kImageLoadPrefix =
    "Zel\x82\xCC\x83\x81\x83\x82\x83\x8A\x83\x8D\x81[\x83h\x82\xC5\x83G\x83\x89\x81[\x82\xAA\x94"
    "\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B ParamNo:";
constexpr std::string_view kImageSavePrefix =
    "Zel\x82\xCC\x83\x81\x83\x82\x83\x8A\x83Z\x81[\x83u\x82\xC5\x83G\x83\x89\x81[\x82\xAA\x94\xAD"
    "\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B ParamNo:";
constexpr std::string_view kFileReadPrefix =
    "Zel\x82\xCC\x83\x8D\x81[\x83h\x82\xC5\x83G\x83\x89\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82"
    "\xDC\x82\xB5\x82\xBD\x81"
    "B ParamNo:";
constexpr std::string_view kFileWritePrefix =
    "Zel\x82\xCC\x83Z\x81[\x83u\x82\xC5\x83G\x83\x89\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC"
    "\x82\xB5\x82\xBD\x81"
    "B ParamNo:";

}  // namespace

// Each load or read prefix serves two ids; the field and foreign variants differ only in caption
// or in how the number is printed.
std::string_view ParamMessagePrefix(ParamMessage id) {
  switch (id) {
    case ParamMessage::kImageLoadField:
    case ParamMessage::kImageLoadForeign:
      return kImageLoadPrefix;
    case ParamMessage::kImageSave:
      return kImageSavePrefix;
    case ParamMessage::kFileReadField:
    case ParamMessage::kFileReadForeign:
      return kFileReadPrefix;
    case ParamMessage::kFileWrite:
      return kFileWritePrefix;
  }
  // A value outside the six enumerators gets an empty prefix, so its text starts right at the
  // field index.
  return {};
}

namespace {

// Only these two ids print their number in hexadecimal; all the others print it in decimal.
bool IsHexNumber(ParamMessage id) {
  return id == ParamMessage::kImageLoadField || id == ParamMessage::kFileReadField;
}

}  // namespace

void AlbumOperation::Report(std::string_view caption, std::string_view text) {
  if (failed_) return;
  failed_ = true;
  if (notifier_) notifier_->ShowError(caption, text);
}

std::string_view ParamMessageCaption(ParamMessage id) {
  // The first caption is the only one that differs; the rest share the save caption, misspelling
  // and all, as users and their scripts have always seen them.
  return id == ParamMessage::kImageLoadField ? "LoadMem Error Contetns" : "Save Error Contetns";
}

std::string ParamMessageText(ParamMessage id, std::uint32_t fieldIndex, std::uint32_t number) {
  char digits[16];
  // Sixteen bytes hold any 32-bit value, at most ten decimal digits plus the NUL. For example, 255
  // prints as "ff" for the two hexadecimal ids and as "255" for the others.
  std::snprintf(digits, sizeof digits, IsHexNumber(id) ? "%x" : "%u", number);
  std::string text(ParamMessagePrefix(id));
  text += std::to_string(fieldIndex);
  text += "  Keyword:";
  text += digits;
  return text;
}

void ReportParamFailure(AlbumOperation& operation, ParamMessage id, std::uint32_t fieldIndex,
                        std::uint32_t number) {
  // Checking first avoids building a text that Report would drop anyway.
  if (operation.Failed()) return;
  operation.Report(ParamMessageCaption(id), ParamMessageText(id, fieldIndex, number));
}

}  // namespace zel
