// How album errors reach the user, and the one-message-per-operation rule.
//
// A whole album operation (loading or saving a file, copying a record or a header to another
// album) shows at most one error message: the first failure of the operation shows its message,
// later failures only keep the operation marked as failed. An AlbumOperation is that scope: make
// one at the start of the operation, pass it to every schema call of the operation, and read
// Failed() at the end.
//
// Messages are program text (code page 932), handed to the notifier of whoever started the
// operation: the GUI shows them in an OK-only message box, the command line prints them, tests
// capture them. The album itself shows nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zel {

class AlbumNotifier {
 public:
  virtual ~AlbumNotifier() = default;
  // Shows one error; returns when the user has seen it (a modal box returns on OK).
  virtual void ShowError(std::string_view caption, std::string_view text) = 0;
};

class AlbumOperation {
 public:
  // The notifier must outlive the operation; with none, failures are only recorded.
  explicit AlbumOperation(AlbumNotifier* notifier = nullptr) : notifier_(notifier) {}
  AlbumOperation(const AlbumOperation&) = delete;
  AlbumOperation& operator=(const AlbumOperation&) = delete;

  bool Failed() const { return failed_; }
  // Shows the message when this is the operation's first failure; marks the operation failed.
  void Report(std::string_view caption, std::string_view text);
  // A failure that shows nothing (for instance a file that ends early).
  void MarkFailed() { failed_ = true; }

 private:
  AlbumNotifier* notifier_;
  bool failed_ = false;
};

// The six messages of parameter failures.
enum class ParamMessage {
  kImageLoadField,    // a field rejects its parameter in an image load
  kImageLoadForeign,  // the store rejects a foreign parameter in an image load
  kImageSave,         // a field fails in an image save
  kFileReadField,     // a field rejects its parameter in a file read
  kFileReadForeign,   // the store fails on a foreign parameter in a file read
  kFileWrite,         // a field fails in a file write
};

// Captions and texts as shown: the prefix, the field's index in its schema (decimal), two spaces,
// "Keyword:", then `number` in lower-case hexadecimal for the two "field rejects" messages of
// loads and in decimal for the others.
std::string_view ParamMessageCaption(ParamMessage id);
// The text's first part, which says what failed, up to the field's index.
std::string_view ParamMessagePrefix(ParamMessage id);
std::string ParamMessageText(ParamMessage id, std::uint32_t fieldIndex, std::uint32_t number);
// Reports the message on `operation`.
void ReportParamFailure(AlbumOperation& operation, ParamMessage id, std::uint32_t fieldIndex,
                        std::uint32_t number);

}  // namespace zel
