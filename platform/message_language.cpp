// The language of the program's messages: gettext's catalogues, found beside the program.
#include <langinfo.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host.h"
#include "platform/internal.h"

namespace zel::platform {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The locale the environment names for messages, as setlocale reads it; "" when none.
std::string MessagesLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = Environment(name);
    if (!value.empty()) return value;
  }
  return {};
}

bool IsPlainC(const std::string& locale) { return locale == "C" || locale == "POSIX"; }

// The C.UTF-8 locale is built into the C library and always there.
constexpr const char* kUtf8Fallback = "C.UTF-8";

void UseUtf8CharacterTypes() {
  const char* set = std::setlocale(LC_CTYPE, "");
  if (set == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, kUtf8Fallback);
  }
}

void ChooseMessagesLocale() {
  const std::string named = MessagesLocaleName();
  if (IsPlainC(named)) {
    std::setlocale(LC_MESSAGES, "C");
    return;
  }
  const char* set = std::setlocale(LC_MESSAGES, "");
  if (set != nullptr && !IsPlainC(set)) return;  // gettext reads LANGUAGE and the locale itself
  // gettext ignores LANGUAGE under the C locale but not under C.UTF-8; the language the
  // environment asked for is then said through LANGUAGE.
  if (std::setlocale(LC_MESSAGES, kUtf8Fallback) == nullptr) return;
  if (Environment("LANGUAGE").empty() && !named.empty()) {
    setenv("LANGUAGE", named.c_str(), 1);
  }
}

}  // namespace

void UseMessageCatalogues(const char* domain, std::string_view catalogueFolder) {
  UseUtf8CharacterTypes();
  ChooseMessagesLocale();
  if (const auto program = detail::ProgramHostFolder()) {
    const std::string folder = detail::JoinHost(*program, catalogueFolder);
    bindtextdomain(domain, folder.c_str());
  }
  bind_textdomain_codeset(domain, "UTF-8");
  textdomain(domain);
}

}  // namespace zel::platform
