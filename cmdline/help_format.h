// The help of both programs in plain words: each option with the values it takes as the user
// types them (`--unit percent|dots`, `--quality 0-100`), its description saying the default,
// and nothing of the parser's own notation.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace zel::cmdline {

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter();
  std::string make_option(const CLI::Option* option, bool positional) const override;
  std::string make_subcommand(const CLI::App* command) const override;
  std::string make_option_name(const CLI::Option* option, bool positional) const override;
  std::string make_option_opts(const CLI::Option* option) const override;
};

}  // namespace zel::cmdline
