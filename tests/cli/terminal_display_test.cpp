// zelresize-cli resize on a real terminal: a pseudo-terminal 40 and 120 columns wide, in English
// and in Japanese. Every redraw of the progress line fits the width, so that nothing wraps onto a
// new line, and the last one shows 100 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/cli_runner.h"
#include "tests/testkit/temp_drive.h"

namespace zel {
namespace {

// The columns a UTF-8 text takes on a terminal: two for East Asian wide and full-width
// characters, one for the others.
std::size_t DisplayColumns(const std::string& text) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                      (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
    columns += wide ? 2 : 1;
    i += length;
  }
  return columns;
}

// What the terminal showed of the progress line, one text per redraw, its control sequences left
// out: every piece of the session between two returns or line feeds that holds a percentage.
std::vector<std::string> Redraws(const std::string& session) {
  static const std::regex kControl("\x1b\\[[0-9;?]*[A-Za-z]");
  static const std::regex kPercent("[0-9]+ ?%");
  std::vector<std::string> redraws;
  std::size_t start = 0;
  while (start <= session.size()) {
    const std::size_t end = std::min(session.find_first_of("\r\n", start), session.size());
    const std::string piece = std::regex_replace(session.substr(start, end - start), kControl, "");
    if (std::regex_search(piece, kPercent)) redraws.push_back(piece);
    start = end + 1;
  }
  return redraws;
}

TEST(TerminalDisplayTest, TheProgressLineFitsTheTerminalAndEndsAt100Percent) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  testkit::TempDrive drive{'C'};
  for (const int columns : {40, 120}) {
    // The final line's counter, and its step, which a narrow terminal may cut short.
    struct Language {
      const char* variable;
      const char* counter;
      const char* finished;
    };
    for (const Language& language :
         {Language{"LANG=C.UTF-8", "(4/4)", "Finished."},
          Language{"LANG=ja_JP.UTF-8", "（4/4）", "処理が終了しました。"}}) {
      SCOPED_TRACE(std::to_string(columns) + " columns, " + language.variable);
      const std::string cli = test::Quoted(ZEL_CLI_PATH) + " --drive C=" + drive.Root() +
                              " resize " + test::Quoted(ZEL_SAMPLE_DIR "/sample.zel") +
                              " --out C:\\\\出力 --yes";
      const std::string inside = "stty cols " + std::to_string(columns) +
                                 " rows 24; exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES " +
                                 language.variable + " " + cli;
      const std::string session = drive.Root() + ".session";
      const int status =
          std::system(("timeout -k 5 " + std::to_string(test::kCliSeconds) + " script -qec " +
                       test::Quoted(inside) + " /dev/null </dev/null >" + test::Quoted(session))
                          .c_str());
      EXPECT_EQ(status, 0);
      const std::vector<std::string> redraws = Redraws(test::Slurp(session));
      ASSERT_FALSE(redraws.empty());
      // The first that does not fit says enough.
      const auto tooWide = std::find_if(redraws.begin(), redraws.end(), [&](const std::string& r) {
        return DisplayColumns(r) > static_cast<std::size_t>(columns);
      });
      EXPECT_TRUE(tooWide == redraws.end()) << *tooWide;
      EXPECT_TRUE(std::regex_search(redraws.back(), std::regex("100 ?%"))) << redraws.back();
      EXPECT_EQ(redraws.back().rfind(language.counter, 0), 0u) << redraws.back();
      if (columns == 120) {
        EXPECT_NE(redraws.back().find(language.finished), std::string::npos) << redraws.back();
      }
    }
  }
}

}  // namespace
}  // namespace zel
