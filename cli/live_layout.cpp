/*
 * Picks and cuts the lines of the live view so that they stay inside the terminal. When all slots
 * and the tally fit, each slot keeps its line; otherwise shown_slots ranks them, the chosen ones
 * are drawn in slot order and rest_line sums up the others. Row counts are unsigned, so each
 * subtraction is guarded by a comparison first.
 */
#include "cli/live_layout.h"

#include <algorithm>
#include <numeric>

#include "cli/display_width.h"
#include "res/texts.h"
#include "text/text_fill.h"

namespace tovan::cli {
namespace {

using State = LiveSlot::State;

// The slots to show when `room` lines are left for them: the busy, then the
// most recently ended; true for each shown.
std::vector<bool> shown_slots(const std::vector<LiveSlot>& slots, std::size_t room)
{
    std::vector<std::size_t> order(slots.size());
    std::iota(order.begin(), order.end(), 0);
    const auto rank = [&](std::size_t i) {
        return slots[i].state == State::Busy ? 0 : slots[i].state == State::Ended ? 1 : 2;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        // The latest end comes first. Other pairs of equal rank compare as equal, so the stable
        // sort leaves them in slot order.
        return slots[a].state == State::Ended && slots[a].end_time > slots[b].end_time;
    });
    std::vector<bool> shown(slots.size(), false);
    // Idle slots rank last, so the first one met ends the search even with room left.
    for (std::size_t k = 0; k < order.size() && k < room && slots[order[k]].state != State::Idle; ++k)
        shown[order[k]] = true;
    return shown;
}

// The line for the slots not shown.
std::string rest_line(const std::vector<LiveSlot>& slots, const std::vector<bool>& shown)
{
    std::size_t count = 0, idle = 0;
    std::string ports;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (shown[i])
            continue;
        ++count;
        idle += slots[i].state == State::Idle;
        ports += (ports.empty() ? "" : " ") + slots[i].port;
    }
    if (idle == count)
        return fill_text(text::kCliLiveIdle, {std::to_string(count), ports});
    return fill_text(text::kCliLiveNotShown, {std::to_string(count), std::to_string(idle), ports});
}

}  // namespace

std::vector<std::string> live_layout(const std::vector<LiveSlot>& slots, const std::string& tally, TerminalSize size)
{
    const std::size_t height = size.rows > 0 ? size.rows - 1 : 0;
    const std::size_t tally_lines = tally.empty() ? 0 : 1;
    std::vector<std::string> lines;
    if (slots.size() + tally_lines <= height) {
        for (const LiveSlot& slot : slots)
            lines.push_back(slot.line);
    } else if (height > tally_lines) {
        // One more row goes to the line for the rest: 8 rows, 10 slots and a tally give a height
        // of 7 and room for 5 slots, so 5 + 1 + 1 lines.
        const std::vector<bool> shown = shown_slots(slots, height - tally_lines - 1);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (shown[i])
                lines.push_back(slots[i].line);
        }
        lines.push_back(rest_line(slots, shown));
    }
    // With a single free row the slots give way and the tally is drawn alone.
    if (tally_lines != 0 && height >= tally_lines)
        lines.push_back(tally);
    // A width of 1 stays 1, since a column less would leave no text at all.
    const unsigned columns = size.columns > 1 ? size.columns - 1 : size.columns;
    for (std::string& line : lines)
        line = fit_columns(line, columns);
    return lines;
}

}  // namespace tovan::cli
