// Names as a person typed them, against the names on disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zel::platform {

// For a path a person typed as the name of something to write. Lookups ignore letter case, but
// on this system names that differ in it are different names: where the first name of the path
// that is not on disk as typed (or as CP932 folds it) is there in other letter case, the path as
// the disk spells it up to that name ("C:\out\small2" for "C:\out\SMALL2\a.jpg"). nullopt when
// every name is on disk as typed, when the first one that is not is missing altogether (it will be
// made as typed), or when the path has no host form.
[[nodiscard]] std::optional<std::string> OtherCaseOnDisk(std::string_view programPath);

}  // namespace zel::platform
