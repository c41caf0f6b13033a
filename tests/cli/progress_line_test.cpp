// The terminal's progress line never wraps: it fits the terminal's width with Japanese text,
// whose characters take two columns each.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace zel::cli {
namespace {

// True when every multi-byte sequence of the text is whole.
bool WholeUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

TEST(ProgressLineTest, CountsJapaneseCharactersAsTwoColumns) {
  const struct {
    const char* text;
    std::size_t columns;
  } cases[] = {
      {"", 0},
      {"abc 42%", 7},
      {"（12/20）", 9},
      {"ファイル読み込み中", 18},
      {"ｱｲｳ", 3},  // half-width katakana
      {"処理が終了しました。", 20},
      {"e\u0301", 1},  // a combining accent adds nothing
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayColumns(c.text), c.columns) << c.text;
}

TEST(ProgressLineTest, FitsTheTerminalShorteningTheBarThenTheText) {
  const std::string japanese = "（12/20）  ファイル読み込み中";  // 29 columns
  const std::string english = "(12/20) Reading the file";        // 24 columns
  const struct {
    std::string status;
    int percent;
    std::size_t width;
    bool statusWhole;
    std::size_t barCells;  // between the brackets
  } cases[] = {
      // Room for everything: the full bar.
      {japanese, 42, 120, true, 30},
      {english, 100, 120, true, 30},
      // 40 columns: the English text keeps its words, the bar gives way.
      {english, 42, 40, true, 6},
      // The Japanese text does not fit beside the shortest bar: it is cut.
      {japanese, 42, 40, false, 5},
      {japanese, 100, 40, false, 5},
  };
  for (const auto& c : cases) {
    const std::string line = FitProgressLine(c.status, c.percent, c.width);
    SCOPED_TRACE(line);
    EXPECT_LT(DisplayColumns(line), c.width);  // the last column stays free
    EXPECT_TRUE(WholeUtf8(line));
    EXPECT_EQ(line.find(c.status) != std::string::npos, c.statusWhole);
    if (!c.statusWhole) {
      EXPECT_NE(line.find("…"), std::string::npos);
    }
    const std::size_t open = line.find('[');
    const std::size_t close = line.find(']');
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    EXPECT_EQ(close - open - 1, c.barCells);
    EXPECT_EQ(std::count(line.begin(), line.end(), '#'),
              static_cast<long>(c.barCells * c.percent / 100));
    const std::string percent = std::to_string(c.percent) + "%";
    EXPECT_EQ(line.substr(line.size() - percent.size()), percent);
  }
}

TEST(ProgressLineTest, ANarrowTerminalKeepsThePercentWithoutABar) {
  for (std::size_t width : {1u, 4u, 5u, 10u, 16u}) {
    const std::string line = FitProgressLine("（1/3）  縮小処理中", 50, width);
    SCOPED_TRACE(line);
    EXPECT_LT(DisplayColumns(line), std::max<std::size_t>(width, 1));
    EXPECT_TRUE(WholeUtf8(line));
    EXPECT_EQ(line.find('['), std::string::npos);
    if (width > 4) {
      EXPECT_EQ(line.rfind("50%", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace zel::cli
