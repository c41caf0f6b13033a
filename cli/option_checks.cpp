#include "cli/option_checks.h"

#include <algorithm>

namespace zel::cli {

CLI::Validator WholeNumber(std::uint64_t min, std::uint64_t max) {
  const std::string expected =
      max == UINT64_MAX
          ? "a whole number of at least " + std::to_string(min)
          : "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        const std::string refusal = "expected " + expected + ", not '" + value + "'";
        if (value.empty() ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
          return refusal;
        }
        // Leading zeros say nothing; digits beyond what any bound needs are out of range anyway.
        const std::size_t first = std::min(value.find_first_not_of('0'), value.size() - 1);
        if (value.size() - first > 19) return refusal;
        const std::uint64_t number = std::stoull(value.substr(first));
        return number < min || number > max ? refusal : std::string();
      },
      "");
}

CLI::Validator OneOfWords(std::vector<std::pair<std::string, int>> words) {
  std::string expected;
  for (std::size_t i = 0; i < words.size(); ++i) {
    expected += i == 0 ? "" : i + 1 == words.size() ? " or " : ", ";
    expected += words[i].first;
  }
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        for (const auto& [word, number] : words) {
          if (value == word) {
            value = std::to_string(number);
            return {};
          }
        }
        return "expected " + expected + ", not '" + value + "'";
      },
      "");
}

CLI::Validator PlainFileName() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (value.empty()) return "expected a file name, not an empty text";
        if (value == "." || value == "..") return "expected a file name, not '" + value + "'";
        // UTF-8 as typed: no byte of a multi-byte character can be taken for a separator.
        if (value.find_first_of("\\/") != std::string::npos) {
          return "expected a file name without a folder, not '" + value + "'";
        }
        return {};
      },
      "");
}

}  // namespace zel::cli
