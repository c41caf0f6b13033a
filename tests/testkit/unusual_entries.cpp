/*
 * Makes special host entries with POSIX calls (a FIFO, a bound socket name, a character device, a
 * size-limited tmpfs mount), each reporting failure as false.
 */
#include "tests/testkit/unusual_entries.h"

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace zel::testkit {

bool MakePipe(const std::string& hostPath) { return mkfifo(hostPath.c_str(), 0666) == 0; }

bool MakeSocket(const std::string& hostPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating zero, so a path of exactly its size is refused.
  if (hostPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, hostPath.c_str(), hostPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  // Binding leaves the socket's name on disk after close.
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

bool MakeDevice(const std::string& hostPath, Device device) {
  // The numbers Linux gives /dev/null and /dev/full.
  const dev_t number = makedev(1, device == Device::kNull ? 3 : 7);
  return mknod(hostPath.c_str(), S_IFCHR | 0666, number) == 0;
}

SmallDisk::SmallDisk(std::string hostFolder, std::size_t bytes) : folder_(std::move(hostFolder)) {
  const std::string options = "size=" + std::to_string(bytes);
  // For example, bytes 4096 gives "size=4096", so writes past 4096 bytes fail for lack of space.
  mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH unmounts lazily, so this succeeds even while the mount is still busy.
  if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace zel::testkit
