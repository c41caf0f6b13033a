// A drive letter mapped to a fresh temporary host folder for the length of a test.
//
//   zel::testkit::TempDrive drive('C');
//   drive.WriteFile("A\\album.zel", bytes);           // creates C:\A\album.zel (folders too)
//   LoadSomething("C:\\A\\album.zel");                 // the program sees it under C:
//   EXPECT_TRUE(drive.Exists("A\\out.jpg"));
//
// Relative paths are program paths below the drive's root: CP932 text with '\' (or '/')
// separators, without the "C:\" prefix. The folder is removed and the letter's earlier mapping
// restored when the TempDrive is destroyed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::testkit {

class TempDrive {
 public:
  explicit TempDrive(char letter = 'C');
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  char Letter() const { return letter_; }
  // The host folder behind the drive's root.
  const std::string& Root() const { return root_; }
  // "C:\" + relative: the program path of an entry on the drive.
  std::string ProgramPath(std::string_view relative = {}) const;
  // The host path of an entry on the drive, spelled exactly as given (no case matching).
  std::string HostPath(std::string_view relative) const;

  // Writes a file, creating its folders; false on failure.
  bool WriteFile(std::string_view relative, std::string_view bytes) const;
  bool WriteFile(std::string_view relative, const std::vector<std::uint8_t>& bytes) const;
  // The file's bytes, or nullopt when it cannot be read.
  std::optional<std::string> ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  // Creates a folder and its parents.
  bool MakeDir(std::string_view relative) const;

 private:
  char letter_;
  std::string root_;
  std::optional<std::string> previous_;  // the letter's mapping before this drive
};

// Makes a folder of a drive (created when missing) the program's current directory for the
// length of a test, and then restores the one before. Declared after its drive, it goes first.
class CurrentFolder {
 public:
  CurrentFolder(const TempDrive& drive, std::string_view relative);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::string saved_;
};

}  // namespace zel::testkit
