/*
 * Backs a drive letter with a fresh temporary folder: the constructor makes the folder and maps
 * the letter to it, the destructor puts back the earlier mapping or unmaps the letter, then
 * deletes the folder. ProgramPath gives the drive form a test hands to the program, HostPath the
 * host form of the same entry, and the file helpers all go through HostPath. CurrentFolder moves
 * the current directory into the drive and back.
 */
#include "tests/testkit/temp_drive.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/host.h"

namespace zel::testkit {
namespace {

namespace fs = std::filesystem;

std::string MakeTempFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("zel-test-" + std::to_string(random()));
    std::error_code error;
    // create_directory returns false when the name exists, so a clash goes on to another name, up
    // to 100 tries.
    if (fs::create_directory(candidate, error)) return candidate.string();
  }
  throw std::runtime_error("TempDrive: cannot create a temporary folder");
}

}  // namespace

TempDrive::TempDrive(char letter)
    : letter_(platform::ToUpperAscii(letter)),
      root_(MakeTempFolder()),
      previous_(platform::DriveRoot(letter_)) {
  if (!platform::MapDrive(letter_, root_)) {
    throw std::runtime_error(std::string("TempDrive: cannot map drive ") + letter_);
  }
}

TempDrive::~TempDrive() {
  if (previous_) {
    // The mapping was in force before this drive, so it is taken again.
    static_cast<void>(platform::MapDrive(letter_, *previous_));
  } else {
    platform::UnmapDrive(letter_);
  }
  std::error_code error;
  // Read-only entries made by a test must not keep the folder alive.
  for (auto it = fs::recursive_directory_iterator(root_, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Owner read, write and execute are added to each entry so remove_all can delete them.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(root_, error);
}

std::string TempDrive::ProgramPath(std::string_view relative) const {
  std::string path(1, letter_);
  path += ":\\";
  path += relative;
  return path;
}

std::string TempDrive::HostPath(std::string_view relative) const {
  std::string path = root_;
  if (relative.empty()) return path;
  const std::string separated = platform::WithBackslashes(relative);
  // Each component, converted from CP932 to UTF-8, is joined with '/': "a\b.png" gives
  // root_/a/b.png.
  for (std::string_view part : platform::PathComponents(separated)) {
    const auto utf8 = platform::Cp932ToUtf8(part);
    if (!utf8) throw std::runtime_error("TempDrive: a relative path without a UTF-8 form");
    path += '/';
    path += *utf8;
  }
  return path;
}

bool TempDrive::WriteFile(std::string_view relative, std::string_view bytes) const {
  const fs::path path = HostPath(relative);
  std::error_code error;
  // Its error is ignored; a missing folder shows up as a failed stream.
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool TempDrive::WriteFile(std::string_view relative, const std::vector<std::uint8_t>& bytes) const {
  return WriteFile(relative,
                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> TempDrive::ReadFile(std::string_view relative) const {
  std::ifstream in(HostPath(relative), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDrive::Exists(std::string_view relative) const {
  std::error_code error;
  // symlink_status, so a dangling link still counts as existing.
  return fs::exists(fs::symlink_status(HostPath(relative), error));
}

bool TempDrive::MakeDir(std::string_view relative) const {
  std::error_code error;
  fs::create_directories(HostPath(relative), error);
  return !error && fs::is_directory(HostPath(relative));
}

CurrentFolder::CurrentFolder(const TempDrive& drive, std::string_view relative)
    : saved_(platform::CurrentDirectory()) {
  // Fails unless the folder exists and becomes current through its drive path.
  if (!drive.MakeDir(relative) || !platform::SetCurrentDirectory(drive.ProgramPath(relative))) {
    throw std::runtime_error("CurrentFolder: cannot make the folder the current directory");
  }
}

// The folder was the current one before, so it becomes it again.
CurrentFolder::~CurrentFolder() { static_cast<void>(platform::SetCurrentDirectory(saved_)); }

}  // namespace zel::testkit
