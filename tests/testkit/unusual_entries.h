// Entries that are neither files nor folders, and a disk that fills up, made on the host as an
// unlucky or hostile user leaves them, so that tests can show what the programs do with them.
#pragma once

#include <cstddef>
#include <string>

namespace zel::testkit {

// A named pipe nobody reads or writes. False when it cannot be made.
bool MakePipe(const std::string& hostPath);
// The name of a Unix socket (the socket itself is closed again). False when it cannot be made.
bool MakeSocket(const std::string& hostPath);

enum class Device {
  kNull,  // takes every write
  kFull,  // fails every write for lack of space
};
// A character device node like /dev/null or /dev/full. False where this machine does not let the
// tests make devices (no root, or a container without the right).
bool MakeDevice(const std::string& hostPath, Device device);

// A small memory file system mounted on an existing, empty host folder while the object lives:
// a disk of `bytes` that fills up. Mounted() is false where this machine does not allow mounting.
class SmallDisk {
 public:
  SmallDisk(std::string hostFolder, std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace zel::testkit
