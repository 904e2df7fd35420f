// Text from outside the program (USB descriptors, port names, file names,
// device messages) made safe where people read it: on a terminal and in a CSV
// cell. Valid UTF-8 passes unchanged; every byte that is not part of a
// printable character (a C0 or C1 control character, DEL, a byte of invalid
// UTF-8) is shown as \xHH, two lower-case hex digits a byte. A backslash is
// left as it is, so Windows paths stay readable; the JSON forms keep the
// exact value.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tovan {

enum class LineEnds { Escape, Keep };

// `text` with its control characters and invalid bytes escaped; with
// LineEnds::Keep a '\n' stays a line end (for text that is whole lines).
std::string outside_text(std::string_view text, LineEnds line_ends = LineEnds::Escape);

// `text` with each line break (CR LF or LF) a single space, so that a
// message of several lines reads as one line: in a CSV cell, a table's row.
std::string one_line(std::string_view text);

// The length of the valid UTF-8 sequence that `s` starts with, or 0 when it
// starts with none (overlong forms, surrogates and code points beyond
// U+10FFFF are invalid).
std::size_t utf8_length(std::string_view s);

// Whether the UTF-8 `character` is a C1 control character (U+0080 to
// U+009F), which some terminals take as the start of a command.
bool c1_control(std::string_view character);

// How many characters `text` shows: a column each, as the terminal lines count them.
std::size_t shown_columns(std::string_view text);

}  // namespace tovan
