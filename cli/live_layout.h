// Which lines the live view draws on a terminal of a given size. The view is
// redrawn in place by moving the cursor up over it, so it must never scroll:
// it takes at most one row less than the terminal has (the cursor's row
// stays free), and no line is wider than a row.
#pragma once
#include <string>
#include <vector>

#include "platform/console.h"

namespace tovan::cli {

struct LiveSlot {
    enum class State { Idle, Busy, Ended };
    std::string port;
    std::string line;  // what the slot's own line says
    State state = State::Idle;
    double end_time = 0;  // when it ended, for an Ended slot
};

// Every slot's line, then `tally` (none when empty), when they fit. When
// they do not, the busy slots come first, then those that ended most
// recently, as many as there is room for, in slot order; one line counts the
// rest and names their ports; the tally stays last. Each line is cut a column
// short of the width (a line that fills the last column wraps on some consoles).
std::vector<std::string> live_layout(const std::vector<LiveSlot>& slots, const std::string& tally, TerminalSize size);

}  // namespace tovan::cli
