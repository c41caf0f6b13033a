// CP932 <-> UTF-8 through iconv. Each thread keeps its own pair of converters, so conversions on
// two threads never share iconv state.
#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/host.h"

namespace zel::platform {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (IsValid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool IsValid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in`; on a byte sequence without a form in the target, calls `onBad(position)`
  // which answers how many input bytes to skip and appends its replacement, or answers 0 to
  // give up.
  template <typename OnBad>
  std::optional<std::string> Convert(std::string_view in, OnBad onBad) {
    if (!IsValid()) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(in.size() * 3 / 2 + 8);
    char buffer[256];
    std::size_t pos = 0;
    while (pos < in.size()) {
      char* inPtr = const_cast<char*>(in.data() + pos);
      std::size_t inLeft = in.size() - pos;
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      const int error = errno;
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      pos = in.size() - inLeft;
      if (rc != static_cast<std::size_t>(-1)) continue;
      if (error == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence cut short at the end).
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      const std::size_t skip = onBad(pos, out);
      if (skip == 0) return std::nullopt;
      pos += skip;
    }
    // Flush any shift state (none for these encodings, but harmless).
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    return out;
  }

 private:
  iconv_t cd_;
};

Converter& ToUtf8() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& ToCp932() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

// Length of the UTF-8 sequence that starts with `byte` (1 for a stray byte).
std::size_t Utf8SequenceLength(unsigned char byte) {
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  if (byte >= 0xE0) return byte <= 0xEF ? 3 : 1;
  if (byte >= 0xC2) return 2;
  return 1;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  return ToUtf8().Convert(cp932, [](std::size_t, std::string&) { return std::size_t{0}; });
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  return ToCp932().Convert(utf8, [](std::size_t, std::string&) { return std::size_t{0}; });
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
  auto result = ToCp932().Convert(utf8, [&](std::size_t pos, std::string& out) {
    out += '?';
    const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(utf8[pos]));
    return std::min(length, utf8.size() - pos);
  });
  return result.value_or(std::string());
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  auto result = ToUtf8().Convert(cp932, [&](std::size_t pos, std::string& out) {
    out += "\xEF\xBF\xBD";
    return NextCharacter(cp932, pos) - pos;
  });
  return result.value_or(std::string());
}

}  // namespace zel::platform
