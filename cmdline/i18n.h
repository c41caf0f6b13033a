// The language of zelresize-cli's messages: English texts in the code, their Japanese forms in a
// gettext catalogue (po/ja.po) that is used under a Japanese locale.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zel::cmdline {

// Chooses the language from the environment; before any other text is made. Until then every
// text is English.
void InitMessages();

// `english` in the language of this run.
const char* Tr(const char* english);
// The form of `singular` or `plural` that suits the number `n`, in the language of this run.
const char* TrPlural(const char* singular, const char* plural, std::uint64_t n);
// Marks a text for the catalogue where it is only translated later, by Tr.
constexpr const char* TrLater(const char* english) { return english; }

// `format` with each %1$s ... %9$s replaced by the argument of that number (a translation may put
// them in another order) and %% by %.
std::string Fill(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace zel::cmdline
