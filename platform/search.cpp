// Searches over "dir\*.*"-style patterns, with FindFirstFile's habits.
#include <dirent.h>

#include <algorithm>
#include <memory>

#include "platform/host.h"
#include "platform/internal.h"

namespace zel::platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// One character of CP932 text: one byte, or a lead byte and its second byte.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t i = 0, next = 0; i < text.size(); i = next) {
    next = NextCharacter(text, i);
    characters.push_back(text.substr(i, next - i));
  }
  return characters;
}

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // "*.*" has always meant every name, with or without a dot.
  if (pattern == "*.*") pattern = "*";
  // A trailing dot asks for names without an extension, as "*." does.
  if (pattern.size() > 1 && pattern.back() == '.' && pattern != "..") {
    if (name.find('.') != std::string_view::npos) return false;
    pattern.remove_suffix(1);
  }
  const auto p = Characters(pattern);
  const auto n = Characters(name);
  // Greedy matching with one backtrack point for the last '*'.
  std::size_t pi = 0, ni = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == "*") {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == "?" || EqualIgnoringAsciiCase(p[pi], n[ni]))) {
      ++pi;
      ++ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "*") ++pi;
  return pi == p.size();
}

std::vector<EntryInfo> FindEntries(std::string_view pattern, std::vector<std::string>* unnamable) {
  std::vector<EntryInfo> found;
  auto full = FullPath(pattern);
  if (!full) return found;
  const std::size_t cut = FindLastSeparator(*full);
  const std::string_view last = std::string_view(*full).substr(cut + 1);
  // A trailing separator names no entry to search for.
  if (cut == std::string::npos || last.empty()) return found;
  const std::string folder = full->substr(0, cut + 1);
  auto hostFolder = detail::HostPathOfFull(folder);
  if (!hostFolder) return found;

  if (!HasWildcard(last)) {
    if (auto info = GetEntryInfo(*full)) found.push_back(std::move(*info));
    return found;
  }

  std::unique_ptr<DIR, DirCloser> dir(opendir(hostFolder->c_str()));
  if (!dir) return found;
  std::vector<std::pair<std::string, std::string>> names;  // CP932 name, host name
  const std::size_t unnamableBefore = unnamable ? unnamable->size() : 0;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view hostName(entry->d_name);
    if (hostName == "." || hostName == "..") continue;
    auto name = detail::ProgramNameOf(hostName);
    if (!name) {
      // What has no form stands as '?', which only a wildcard matches.
      if (unnamable && WildcardMatch(last, Utf8ToCp932Lossy(hostName))) {
        unnamable->emplace_back(hostName);
      }
      continue;
    }
    if (!WildcardMatch(last, *name)) continue;
    names.emplace_back(std::move(*name), std::string(hostName));
  }
  dir.reset();
  std::sort(names.begin(), names.end());
  if (unnamable) std::sort(unnamable->begin() + unnamableBefore, unnamable->end());

  // A drive's root has no "." and ".." entries, as on Windows.
  if (folder.size() > 3) {
    for (const char* dots : {".", ".."}) {
      if (!WildcardMatch(last, dots)) continue;
      const std::string host = std::string(dots) == "." ? *hostFolder : *hostFolder + "/..";
      if (auto info = detail::StatEntry(host, dots)) found.push_back(std::move(*info));
    }
  }
  for (auto& [name, hostName] : names) {
    if (auto info = detail::StatEntry(detail::JoinHost(*hostFolder, hostName), std::move(name))) {
      found.push_back(std::move(*info));
    }
  }
  return found;
}

}  // namespace zel::platform
