// How wide text shows on a terminal: a line of the live view is cut to the
// terminal's width, so it never wraps and the redraw erases what it drew.
#pragma once
#include <string>
#include <string_view>

namespace tovan::cli {

// The columns `text` (UTF-8) takes: two for an East Asian wide or
// full-width character, one for any other (half-width katakana among them).
unsigned display_width(std::string_view text);
// The longest start of `line` that takes at most `columns` columns; a wide
// character that would cross the edge is left out whole.
std::string fit_columns(const std::string& line, unsigned columns);

}  // namespace tovan::cli
