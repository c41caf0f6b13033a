// The spellings of names as a person typed them, where their program text cannot hold them:
// CP932 folds 〜 U+301C and ～ U+FF5E into one code, so a folder typed as 旅行〜2023 would
// otherwise be made as 旅行～2023, beside the one the user meant.
#include "platform/typed_spelling.h"

#include <sys/stat.h>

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

bool HostEntryExists(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0;
}

}  // namespace

std::optional<std::string> OtherCaseOnDisk(std::string_view programPath) {
  const auto full = FullPath(programPath);
  if (!full || full->size() < 3) return std::nullopt;
  auto host = detail::DriveHostRoot((*full)[0]);
  if (!host) return std::nullopt;
  std::string onDisk = full->substr(0, 3);
  for (const std::string_view part : PathComponents(std::string_view(*full).substr(3))) {
    if (part.empty()) continue;
    const auto converted = Cp932ToUtf8(part);
    if (!converted) return std::nullopt;
    const auto typed = detail::TypedSpellingOf(part);
    std::optional<std::string> exact;
    for (const std::string& spelling : {typed.value_or(*converted), *converted}) {
      std::string path = detail::JoinHost(*host, spelling);
      if (HostEntryExists(path)) {
        exact = std::move(path);
        break;
      }
    }
    if (exact) {
      *host = std::move(*exact);
      onDisk += std::string(part) + kSeparator;
      continue;
    }
    const auto stored = detail::FindNameIgnoringCase(*host, part);
    if (!stored) return std::nullopt;
    const auto storedName = detail::ProgramNameOf(*stored);
    // Either code of a character CP932 holds twice, and either of two characters it folds
    // together, is the name as typed: only a difference in letter case makes another name.
    const auto sought = Utf8ToCp932(*converted);
    if (storedName && sought && *storedName != *sought) return onDisk + *storedName;
    *host = detail::JoinHost(*host, *stored);
    onDisk += std::string(part) + kSeparator;
  }
  return std::nullopt;
}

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
