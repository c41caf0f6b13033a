// Makes every thread start in this process fail, as when the system has no thread to give, so
// that tests can show what a program does then.
#pragma once

#include <cstddef>

namespace zel::testkit {

// While it lives, starting a thread fails with std::system_error (resource unavailable): the
// stack every new thread asks for is larger than the address space.
class NoNewThreads {
 public:
  NoNewThreads();
  ~NoNewThreads();
  NoNewThreads(const NoNewThreads&) = delete;
  NoNewThreads& operator=(const NoNewThreads&) = delete;

  // False when the C library would not take the oversized stack: threads still start.
  bool Holds() const { return oldStackSize_ != 0; }

 private:
  std::size_t oldStackSize_ = 0;
};

}  // namespace zel::testkit
