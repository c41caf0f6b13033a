/*
 * Translates messages through gettext once InitMessages has run, and until then hands back the
 * English text unchanged; the languageChosen flag is the only state the functions share, so
 * InitMessages must come before any Tr or TrPlural call that should be translated. Fill then puts
 * numbered arguments into a format, which lets a translation reorder them.
 */
#include "cmdline/i18n.h"

#include <libintl.h>

#include <vector>

#include "platform/host.h"

#ifndef ZEL_CATALOGUE_FOLDER
#define ZEL_CATALOGUE_FOLDER "../share/locale"
#endif

namespace zel::cmdline {
namespace {

constexpr const char* kDomain = "zelresize-cli";

// Only zelresize-cli chooses: the desktop program, which shares its command-line options, stays
// English whatever locale its toolkit sets later.
bool languageChosen = false;

}  // namespace

void InitMessages() {
  platform::UseMessageCatalogues(kDomain, ZEL_CATALOGUE_FOLDER);
  languageChosen = true;
}

const char* Tr(const char* english) {
  return languageChosen ? dgettext(kDomain, english) : english;
}

const char* TrPlural(const char* singular, const char* plural, std::uint64_t n) {
  // English rule without a catalogue: only exactly 1 takes the singular, so 0 and 2 both take the
  // plural.
  if (!languageChosen) return n == 1 ? singular : plural;
  return dngettext(kDomain, singular, plural, static_cast<unsigned long>(n));
}

std::string Fill(std::string_view format, std::initializer_list<std::string_view> args) {
  const std::vector<std::string_view> values(args);
  std::string text;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // "%%" gives one '%'; skipping the second stops it from starting a placeholder.
    if (c == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      text += '%';
      ++i;
      continue;
    }
    // "%N$s" with N from 1 to 9.
    if (c == '%' && i + 3 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9' &&
        format[i + 2] == '$' && format[i + 3] == 's') {
      // "%2$s" gives index 1, the second argument; a number with no argument given adds nothing,
      // but the placeholder is still consumed.
      const std::size_t index = static_cast<std::size_t>(format[i + 1] - '1');
      if (index < values.size()) text += values[index];
      i += 3;
      continue;
    }
    // Any other '%' is copied as it stands, such as "%10$s", whose '0' is not '$', or a lone '%'
    // at the end.
    text += c;
  }
  return text;
}

}  // namespace zel::cmdline
