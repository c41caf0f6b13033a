/*
 * Parses a CP932 name pattern into a list of parts (runs of literal text and the fields name, n
 * and caption), and builds each picture's file name by joining those parts in order. Parse and the
 * helpers walk text one character at a time through platform::NextCharacter, so a byte inside a
 * two-byte character is never taken for a brace or a forbidden byte. NameFor only reads the parts
 * Parse built. SafeForFileName and CaseBlindKey use the same walk on captions and on whole names.
 */
#include "job/name_pattern.h"

#include <charconv>
#include <cstdio>

#include "platform/program_path.h"

namespace zel {
namespace {

// Tested only against one-byte characters, so a two-byte character whose second byte equals one of
// these is kept whole.
constexpr std::string_view kNotInFileNames = ":*?\"<>|\\/";

// ASCII control codes 0x00 to 0x1F, and DEL.
bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The character at `at` is one byte long and is `c`.
bool IsSingle(std::string_view text, std::size_t at, char c) {
  return platform::NextCharacter(text, at) == at + 1 && text[at] == c;
}

}  // namespace

std::variant<NamePattern, PatternError> NamePattern::Parse(std::string_view pattern) {
  if (pattern.empty()) return PatternError{PatternProblem::kEmpty, {}};
  if (pattern.find("..") != std::string_view::npos) {
    // A two-byte character never has '.' for its second byte, so a byte search finds only dots.
    return PatternError{PatternProblem::kDotDot, {}};
  }
  // Separators are looked for in the whole pattern before the walk, so one inside braces reports
  // kSeparator and not a field error.
  if (platform::FindSeparator(platform::WithBackslashes(pattern)) != std::string_view::npos) {
    return PatternError{PatternProblem::kSeparator, {}};
  }
  NamePattern result;
  // Set by any literal text or any non-caption field; a pattern of captions alone would give an
  // empty name to an item with no caption.
  bool namesWithoutCaption = false;
  for (std::size_t at = 0; at < pattern.size();) {
    const std::size_t next = platform::NextCharacter(pattern, at);
    // A field's own '}' is never reached here, because the walk resumes after it at close + 1.
    if (IsSingle(pattern, at, '}')) return PatternError{PatternProblem::kStrayCloseBrace, {}};
    if (IsSingle(pattern, at, '{')) {
      std::size_t close = next;
      // Stops at the first one-byte brace of either kind, so "{na{me}" stops at the second '{' and
      // reports kUnclosedBrace.
      while (close < pattern.size() && !IsSingle(pattern, close, '}') &&
             !IsSingle(pattern, close, '{')) {
        close = platform::NextCharacter(pattern, close);
      }
      if (close >= pattern.size() || !IsSingle(pattern, close, '}')) {
        return PatternError{PatternProblem::kUnclosedBrace, {}};
      }
      const std::string_view field = pattern.substr(next, close - next);
      // The field with its braces, such as "{n:0}", given back as the error's detail.
      const std::string written(pattern.substr(at, close + 1 - at));
      Part part;
      if (field == "name") {
        part.field = Field::kName;
      } else if (field == "caption") {
        part.field = Field::kCaption;
      } else if (field == "n") {
        part.field = Field::kNumber;
      } else if (field.starts_with("n:")) {
        part.field = Field::kNumber;
        const std::string_view digits = field.substr(2);
        // "{n:5}" gives 5; "{n:}", "{n:5x}" (trailing bytes), "{n:0}" and "{n:11}" (above
        // kMostDigits) all give kBadWidth.
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), part.digits);
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
            part.digits < 1 || part.digits > kMostDigits) {
          return PatternError{PatternProblem::kBadWidth, written};
        }
      } else {
        return PatternError{PatternProblem::kUnknownField, written};
      }
      namesWithoutCaption |= part.field != Field::kCaption;
      result.parts_.push_back(std::move(part));
      at = close + 1;
      continue;
    }
    // Only one-byte characters can be control or forbidden bytes; two-byte characters are copied
    // unchecked.
    if (next == at + 1) {
      const char c = pattern[at];
      if (IsControl(static_cast<unsigned char>(c)) ||
          kNotInFileNames.find(c) != std::string_view::npos) {
        return PatternError{PatternProblem::kForbiddenCharacter, std::string(1, c)};
      }
    }
    // Neighbouring literal characters build one kText part; a field in between starts a new one.
    if (result.parts_.empty() || result.parts_.back().field != Field::kText) {
      result.parts_.push_back({});
    }
    result.parts_.back().text.append(pattern.substr(at, next - at));
    namesWithoutCaption = true;
    at = next;
  }
  if (!namesWithoutCaption) return PatternError{PatternProblem::kOnlyCaption, {}};
  return result;
}

std::string NamePattern::NameFor(std::string_view sourcePath, std::uint32_t number,
                                 std::string_view caption) const {
  std::string name;
  for (const Part& part : parts_) {
    switch (part.field) {
      case Field::kText:
        name += part.text;
        break;
      case Field::kName: {
        const std::string_view file = platform::FileNamePart(sourcePath);
        // A dot is never the second byte of a character; a leading one begins a name.
        const std::size_t dot = file.rfind('.');
        // "photo.tar.gz" gives "photo.tar"; ".hidden" and "IMG" stay whole.
        name += dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
        break;
      }
      case Field::kNumber: {
        char digits[16];
        // With width 5, number 42 gives "00042"; plain {n} has width 0 and gives "42". Sixteen
        // bytes hold the ten-digit maximum and its zero.
        std::snprintf(digits, sizeof digits, "%0*u", part.digits, static_cast<unsigned>(number));
        name += digits;
        break;
      }
      case Field::kCaption:
        name += SafeForFileName(caption);
        break;
    }
  }
  return name;
}

std::string SafeForFileName(std::string_view caption) {
  std::string safe;
  for (std::size_t at = 0; at < caption.size();) {
    const std::size_t next = platform::NextCharacter(caption, at);
    const char c = caption[at];
    // Each forbidden one-byte character becomes one '_': "a/b:c" gives "a_b_c".
    if (next == at + 1 && (IsControl(static_cast<unsigned char>(c)) ||
                           kNotInFileNames.find(c) != std::string_view::npos)) {
      safe += '_';
    } else {
      safe.append(caption.substr(at, next - at));
    }
    at = next;
  }
  return safe;
}

std::string CaseBlindKey(std::string_view name) {
  std::string key(name);
  // Stepping by characters passes only one-byte characters and lead bytes to ToUpperAscii, so
  // trail bytes keep their value. "abc.jpg" gives "ABC.JPG".
  for (std::size_t at = 0; at < key.size(); at = platform::NextCharacter(key, at)) {
    key[at] = platform::ToUpperAscii(key[at]);
  }
  return key;
}

}  // namespace zel
