// Output file names made from a pattern of literal text and fields: {name} (the source's file name
// without its extension), {n} (the picture's number; {n:5} gives it at least five digits) and
// {caption} (the item's caption, made safe for a file name).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zel {

// Why a pattern cannot name files.
enum class PatternProblem {
  kEmpty,               // no text at all
  kUnknownField,        // {something} that is not a field; `detail` is the field as written
  kUnclosedBrace,       // a '{' without its '}'
  kStrayCloseBrace,     // a '}' without its '{'
  kBadWidth,            // {n:W} with W not a number from 1 to kMostDigits; `detail` is the field
  kSeparator,           // '\' or '/': a name, not a folder
  kDotDot,              // ".." anywhere
  kForbiddenCharacter,  // a control character or one of : * ? " < > |; `detail` is the character
  kOnlyCaption,         // nothing but captions: a picture without one would have no name
};

struct PatternError {
  PatternProblem problem = PatternProblem::kEmpty;
  std::string detail;  // CP932
};

class NamePattern {
 public:
  static constexpr int kMostDigits = 10;

  // `pattern` is CP932.
  static std::variant<NamePattern, PatternError> Parse(std::string_view pattern);

  // The file name, without extension, of the picture `sourcePath` with `number` and `caption`
  // (CP932).
  std::string NameFor(std::string_view sourcePath, std::uint32_t number,
                      std::string_view caption) const;

 private:
  enum class Field { kText, kName, kNumber, kCaption };
  struct Part {
    Field field = Field::kText;
    std::string text;  // for kText
    int digits = 0;    // for kNumber: the least number of digits
  };
  std::vector<Part> parts_;
};

// `caption` with every character a file name cannot hold (separators, control characters,
// : * ? " < > |) turned into '_'.
std::string SafeForFileName(std::string_view caption);

// A key under which two file names that a case-blind file system takes for one are equal: the
// ASCII letters upper-cased, two-byte characters as they are.
std::string CaseBlindKey(std::string_view name);

}  // namespace zel
