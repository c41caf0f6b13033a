// The readers take program paths: each fuzz input is written to a file on a drive mapped to a
// private temporary folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/host.h"

namespace zel::fuzz {

class FuzzFile {
 public:
  // `letter` is mapped to a fresh folder named after `tag` below the system's temporary folder.
  // The name is random: the test command replays many inputs at once, each in a process of its
  // own.
  FuzzFile(char letter, const char* tag) : letter_(letter) {
    folder_ = std::filesystem::temp_directory_path() /
              (std::string("zel-fuzz-") + tag + "-" + std::to_string(std::random_device{}()) +
               std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
    // Without its drive no input could be read: every run would test nothing.
    if (!platform::MapDrive(letter_, folder_.string())) std::abort();
  }
  ~FuzzFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Writes the input under `name` and gives its program path.
  std::string Put(const char* name, const std::uint8_t* data, std::size_t size) const {
    std::ofstream(folder_ / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return Path(name);
  }
  std::string Path(const char* name) const { return std::string(1, letter_) + ":\\" + name; }

 private:
  char letter_;
  std::filesystem::path folder_;
};

}  // namespace zel::fuzz
