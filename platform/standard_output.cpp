// Standard output written straight to its descriptor, so that the reason of a failed write is
// known to whoever reports it.
#include "platform/standard_output.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <streambuf>

namespace zel::platform {
namespace {

class CheckedOutput : public std::streambuf {
 public:
  CheckedOutput() { Reset(); }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  void Reset() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

  // Writes what is buffered; what a failed write could not take is dropped with it.
  bool Drain() {
    const char* at = pbase();
    bool written = true;
    while (at < pptr()) {
      const ssize_t n = write(STDOUT_FILENO, at, static_cast<std::size_t>(pptr() - at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (error_ == 0) error_ = n < 0 ? errno : EIO;
        written = false;
        break;
      }
      at += n;
    }
    Reset();
    return written;
  }

  std::array<char, 16 * 1024> buffer_{};
  int error_ = 0;
};

// Never destroyed: std::cout is flushed through it at exit, after static objects are gone.
CheckedOutput& Output() {
  static auto* output = new CheckedOutput;
  return *output;
}

}  // namespace

std::streambuf& StandardOutputBuffer() { return Output(); }

int StandardOutputError() { return Output().error(); }

}  // namespace zel::platform
