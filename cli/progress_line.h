// The one line that shows a job's progress on a terminal: the status text, a bar and the percent,
// fitted into the terminal's width so that it never wraps, however narrow the terminal and
// however wide its text (Japanese characters take two columns).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zel::cli {

// The columns a terminal gives UTF-8 text: two for East Asian wide and full-width characters,
// none for combining marks, one for the others.
std::size_t DisplayColumns(std::string_view utf8);

// "status  [######      ]  42%" in fewer than `columns` columns (the last one stays free, where
// some terminals would wrap). When it does not fit, the bar is shortened first, down to a few
// cells, then the status text is cut with "…", then the bar is left out.
std::string FitProgressLine(std::string_view status, int percent, std::size_t columns);

}  // namespace zel::cli
