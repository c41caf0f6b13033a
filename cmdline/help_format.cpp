#include "cmdline/help_format.h"

#include <cstddef>

namespace zel::cmdline {
namespace {

// Wide enough for "--unit percent|dots" beside its description; wider names go above theirs.
constexpr std::size_t kNameColumn = 32;
// Help lines end before this column, to be read on an 80-column terminal.
constexpr std::size_t kLineEnd = 80;

// `text` in lines of at most `width` characters, broken at spaces, each after `indent`.
std::string Wrapped(const std::string& text, std::size_t width, const std::string& indent) {
  std::string lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) lines += indent + line + "\n";
  return lines;
}

// "  name   description", the description wrapped in its column.
std::string NameAndDescription(const std::string& name, const std::string& description) {
  const std::string indent(kNameColumn + 2, ' ');
  const std::string text = Wrapped(description, kLineEnd - indent.size(), indent);
  const std::string shown = "  " + name;
  if (text.empty()) return shown + "\n";
  // The first line of the description goes beside a name that leaves room for it.
  if (shown.size() < indent.size()) return shown + text.substr(shown.size());
  return shown + "\n" + text;
}

}  // namespace

HelpFormatter::HelpFormatter() {
  label("Positionals", "Arguments");
  label("SUBCOMMAND", "COMMAND");
  column_width(kNameColumn);
}

std::string HelpFormatter::make_option(const CLI::Option* option, bool positional) const {
  return NameAndDescription(make_option_name(option, positional) + make_option_opts(option),
                            make_option_desc(option));
}

std::string HelpFormatter::make_subcommand(const CLI::App* command) const {
  return NameAndDescription(command->get_name(), command->get_description());
}

std::string HelpFormatter::make_option_name(const CLI::Option* option, bool positional) const {
  if (positional) return option->get_name(true, false);
  std::string names;
  for (const std::string& name : option->get_snames())
    names += (names.empty() ? "-" : ", -") + name;
  for (const std::string& name : option->get_lnames()) {
    names += (names.empty() ? "--" : ", --") + name;
  }
  return names;
}

// The value an option takes is the one text the option gives for it; defaults and ranges are
// said in its description.
std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  if (option->get_positional() || option->get_option_text().empty()) return {};
  return " " + option->get_option_text();
}

}  // namespace zel::cmdline
