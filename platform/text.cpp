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

// The character that starts at `pos`, cut short at the end of the text.
std::string_view Utf8CharacterAt(std::string_view utf8, std::size_t pos) {
  return utf8.substr(pos, Utf8SequenceLength(static_cast<unsigned char>(utf8[pos])));
}

bool IsWellFormedSequence(std::string_view sequence) {
  const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(sequence[0]));
  if (sequence.size() != length) return false;
  if (length == 1) return static_cast<unsigned char>(sequence[0]) < 0x80;
  return std::all_of(sequence.begin() + 1, sequence.end(),
                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
}

// iconv drops the tag characters U+E0000-U+E007F without a word, so that a name holding one
// would read as another name. To the program they have no CP932 form, like the rest of the block
// that starts with these two bytes (U+E0000-U+E0FFF), which iconv refuses anyway.
constexpr std::string_view kDroppedBlock = "\xF3\xA0";

std::size_t FindDroppedCharacter(std::string_view utf8) { return utf8.find(kDroppedBlock); }

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  return ToUtf8().Convert(cp932, [](std::size_t, std::string&) { return std::size_t{0}; });
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  if (FindDroppedCharacter(utf8) != std::string_view::npos) return std::nullopt;
  return ToCp932().Convert(utf8, [](std::size_t, std::string&) { return std::size_t{0}; });
}

std::optional<CharacterWithoutForm> FirstCharacterWithoutCp932Form(std::string_view utf8) {
  const std::size_t dropped = FindDroppedCharacter(utf8);
  std::size_t at = dropped;
  const auto converted =
      ToCp932().Convert(utf8.substr(0, dropped), [&](std::size_t pos, std::string&) {
        at = pos;
        return std::size_t{0};
      });
  if (converted && dropped == std::string_view::npos) return std::nullopt;
  // Without a converter at all, nothing has a form.
  if (at == std::string_view::npos) at = 0;
  if (utf8.empty()) return CharacterWithoutForm{};
  const std::string_view character = Utf8CharacterAt(utf8, at);
  if (!IsWellFormedSequence(character)) return CharacterWithoutForm{utf8.substr(at, 1), false};
  return CharacterWithoutForm{character, true};
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
  std::string out;
  for (;;) {
    const std::size_t dropped = FindDroppedCharacter(utf8);
    const std::string_view piece = utf8.substr(0, dropped);
    auto result = ToCp932().Convert(piece, [&](std::size_t pos, std::string& converted) {
      converted += '?';
      return Utf8CharacterAt(piece, pos).size();
    });
    out += result.value_or(std::string());
    if (dropped == std::string_view::npos) return out;
    out += '?';
    utf8.remove_prefix(dropped + Utf8CharacterAt(utf8, dropped).size());
  }
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  auto result = ToUtf8().Convert(cp932, [&](std::size_t pos, std::string& out) {
    out += "\xEF\xBF\xBD";
    return NextCharacter(cp932, pos) - pos;
  });
  return result.value_or(std::string());
}

}  // namespace zel::platform
