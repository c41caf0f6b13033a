// Dynamic libraries through dlopen.
#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/host.h"

namespace zel::platform {

Library Library::Open(std::string_view programPath) {
  Library library;
  auto host = HostPathOf(programPath);
  // Only a regular file is handed to the loader: a pipe named like a library would make it wait
  // for ever, and a device would be read without end.
  struct stat st;
  if (!host || stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return library;
  // A library once loaded stays: the decoders behind the plug-ins keep global state (and may
  // keep threads) from their first use, which unloading them would leave pointing nowhere.
  library.handle_ = dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  return library;
}

Library::Library(Library&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Library::~Library() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* Library::Symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) return nullptr;
  return dlsym(handle_, name);
}

}  // namespace zel::platform
