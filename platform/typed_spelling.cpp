// The spellings of names as a person typed them, where their program text cannot hold them:
// CP932 folds 〜 U+301C and ～ U+FF5E into one code, so a folder typed as 旅行〜2023 would
// otherwise be made as 旅行～2023, beside the one the user meant.
#include <map>
#include <mutex>

#include "platform/host.h"
#include "platform/internal.h"

namespace zel::platform {
namespace {

struct TypedSpellings {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> byProgramName;  // program name -> UTF-8
};

TypedSpellings& Spellings() {
  static TypedSpellings spellings;
  return spellings;
}

// Remembers the typed spelling of each name in `utf8` (split at '/' and '\', which in UTF-8
// are never part of another character) that converts to something else than it was typed.
void RememberSpellings(std::string_view utf8) {
  TypedSpellings& spellings = Spellings();
  while (!utf8.empty()) {
    const std::size_t end = utf8.find_first_of("/\\");
    const std::string_view typed = utf8.substr(0, end);
    utf8 = end == std::string_view::npos ? std::string_view() : utf8.substr(end + 1);
    auto name = Utf8ToCp932(typed);
    // A name in which ¥ became the separator is no single name of a path.
    if (!name || name->empty() || FindSeparator(*name) != std::string::npos) continue;
    if (Cp932ToUtf8(*name) == typed) continue;
    std::lock_guard lock(spellings.mutex);
    spellings.byProgramName.try_emplace(std::move(*name), typed);
  }
}

}  // namespace

std::optional<std::string> TypedTextToCp932(std::string_view utf8) {
  auto text = Utf8ToCp932(utf8);
  if (text) RememberSpellings(utf8);
  return text;
}

namespace detail {

std::optional<std::string> TypedSpellingOf(std::string_view programName) {
  TypedSpellings& spellings = Spellings();
  std::lock_guard lock(spellings.mutex);
  const auto found = spellings.byProgramName.find(programName);
  if (found == spellings.byProgramName.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> HostSpellingOf(std::string_view programName) {
  if (auto typed = TypedSpellingOf(programName)) return typed;
  return Cp932ToUtf8(programName);
}

}  // namespace detail
}  // namespace zel::platform
