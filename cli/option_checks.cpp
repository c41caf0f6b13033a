/*
 * Builds CLI11 validators that check option values while the command line is parsed. Each one
 * returns an empty string to accept a value, or a translated refusal that CLI11 reports as a usage
 * error. ByteSize and OneOfWords also rewrite the value in place, so the option's variable
 * receives a plain number of bytes or the number a word stands for. Name patterns are checked by
 * parsing them with NamePattern and turning the PatternProblem into an explanation.
 */
#include "cli/option_checks.h"

#include <algorithm>
#include <cctype>
#include <variant>

#include "album/album_path.h"
#include "cli/text_output.h"
#include "cmdline/i18n.h"
#include "job/name_pattern.h"
#include "platform/program_path.h"

namespace zel::cli {

using cmdline::Fill;
using cmdline::Tr;

CLI::Validator WholeNumber(std::uint64_t min, std::uint64_t max) {
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        // With max at UINT64_MAX there is no upper bound, so the refusal names only the minimum.
        const std::string refusal =
            max == UINT64_MAX ? Fill(Tr("expected a whole number of at least %1$s, not '%2$s'"),
                                     {std::to_string(min), value})
                              : Fill(Tr("expected a whole number from %1$s to %2$s, not '%3$s'"),
                                     {std::to_string(min), std::to_string(max), value});
        // An empty text, a sign, a space or a decimal point is refused here, so stoull never sees
        // anything but digits.
        if (value.empty() ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
          return refusal;
        }
        // Leading zeros say nothing; digits beyond what any bound needs are out of range anyway.
        const std::size_t first = std::min(value.find_first_not_of('0'), value.size() - 1);
        // At most 19 significant digits always fit in 64 bits, so stoull cannot throw.
        if (value.size() - first > 19) return refusal;
        const std::uint64_t number = std::stoull(value.substr(first));
        // E.g. WholeNumber(0, 100) with "0075" gives first 2 and number 75, which is accepted; the
        // value keeps its leading zeros.
        return number < min || number > max ? refusal : std::string();
      },
      "");
}

CLI::Validator ByteSize(std::uint64_t min) {
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        // The minimum is shown in units of 2^20 bytes, rounded down.
        const std::string refusal =
            Fill(Tr("expected a size such as 512M or 2G, of at least %1$sM, not '%2$s'"),
                 {std::to_string(min >> 20), value});
        // The result is npos when every character is a digit, meaning a plain count of bytes.
        const std::size_t digits = value.find_first_not_of("0123456789");
        // The empty check is needed because an empty text gives npos, not 0; a text starting with
        // a letter or a sign is refused.
        if (digits == 0 || value.empty()) return refusal;
        int shift = 0;
        if (digits != std::string::npos) {
          // The unit must be the single last character, so "512MB" is refused.
          if (digits + 1 != value.size()) return refusal;
          const std::string units = "KMGT";
          const std::size_t unit = units.find(
              static_cast<char>(std::toupper(static_cast<unsigned char>(value[digits]))));
          if (unit == std::string::npos) return refusal;
          // K, M, G and T give shifts of 10, 20, 30 and 40; e.g. "2G" has digits 1, unit 2 and
          // shift 30.
          shift = 10 * static_cast<int>(unit + 1);
        }
        const std::string number = value.substr(0, digits);
        const std::size_t first = std::min(number.find_first_not_of('0'), number.size() - 1);
        // Beyond 2^63 bytes there is no machine; refused before the shift could wrap.
        if (number.size() - first > 18) return refusal;
        const std::uint64_t count = std::stoull(number.substr(first));
        // The count must stay within 63 bits after the shift and reach min; "2G" becomes 2 << 30 =
        // 2147483648, which is written back as the value.
        if (count > (UINT64_MAX >> 1) >> shift || (count << shift) < min) return refusal;
        value = std::to_string(count << shift);
        return {};
      },
      "");
}

// Needs at least one word, since the last one is read to build the expected list.
CLI::Validator OneOfWords(std::vector<std::pair<std::string, int>> words) {
  // "a, b or c": every word but the last, then the last.
  std::string others;
  // For {nearest, bilinear, cubic} this gives others "nearest, bilinear", then "nearest, bilinear
  // or cubic".
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    others += (i == 0 ? "" : ", ") + words[i].first;
  }
  const std::string expected = Fill(Tr("%1$s or %2$s"), {others, words.back().first});
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        // The match is case-sensitive: "Cubic" is refused.
        for (const auto& [word, number] : words) {
          if (value == word) {
            // The option then parses the number as text, e.g. "cubic" becomes the number paired
            // with it.
            value = std::to_string(number);
            return {};
          }
        }
        return Fill(Tr("expected %1$s, not '%2$s'"), {expected, value});
      },
      "");
}

CLI::Validator PlainFileName() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (value.empty()) return Tr("expected a file name, not an empty text");
        // "." and ".." name folders, not files.
        if (value == "." || value == "..") {
          return Fill(Tr("expected a file name, not '%1$s'"), {value});
        }
        // UTF-8 as typed: no byte of a multi-byte character can be taken for a separator.
        if (value.find_first_of("\\/") != std::string::npos) {
          return Fill(Tr("expected a file name without a folder, not '%1$s'"), {value});
        }
        return {};
      },
      "");
}

namespace {

// The detail is passed through ForDisplay before it goes into the message.
std::string WhyPatternFails(const PatternError& error) {
  const std::string detail = ForDisplay(error.detail);
  switch (error.problem) {
    case PatternProblem::kEmpty:
      return Tr("expected a pattern, not an empty text");
    case PatternProblem::kUnknownField:
      return Fill(Tr("%1$s is not a field; the fields are {name}, {n}, {n:WIDTH} and {caption}"),
                  {detail});
    case PatternProblem::kUnclosedBrace:
      return Tr("a '{' is not closed by its '}'");
    case PatternProblem::kStrayCloseBrace:
      return Tr("a '}' has no '{' before it");
    case PatternProblem::kBadWidth:
      return Fill(Tr("%1$s: the width is a number from 1 to %2$s"),
                  {detail, std::to_string(NamePattern::kMostDigits)});
    case PatternProblem::kSeparator:
      return Tr("a file name without a folder is expected: no '\\' or '/'");
    case PatternProblem::kDotDot:
      return Tr("'..' may not be part of a file name here");
    case PatternProblem::kForbiddenCharacter:
      return Fill(Tr("'%1$s' cannot be part of a file name"), {detail});
    case PatternProblem::kOnlyCaption:
      return Tr("a picture without a caption would have no name: add {name}, {n} or other text");
  }
  return {};
}

}  // namespace

CLI::Validator OutputNamePattern() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        // The value is converted from argument form before parsing; it is only checked, never
        // rewritten.
        const auto parsed = NamePattern::Parse(FromArgument(value));
        if (const auto* error = std::get_if<PatternError>(&parsed)) return WhyPatternFails(*error);
        return {};
      },
      "");
}

CLI::Validator AlbumFileName() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        // IsAlbumPath alone decides; the value is left as typed.
        if (IsAlbumPath(value)) return {};
        return Fill(Tr("expected a name ending in .zel, not '%1$s'"), {value});
      },
      "");
}

}  // namespace zel::cli
