// Numbers as the records and the terminal show them: always a '.' before the
// decimals, whatever locale the program runs under (std::to_chars reads none),
// so that every reader of a log or of JSON output can parse them.
#pragma once
#include <string>

namespace tovan {

// `value` with `decimals` digits after the point, as "%.<decimals>f" in the C
// locale: fixed_text(0.0127, 3) is "0.013".
std::string fixed_text(double value, int decimals);

}  // namespace tovan
