// The live view's lines for a terminal's size: all of them while they fit,
// else the busy and most recently ended slots, one line for the rest and the
// tally, never more than a row short of the terminal, no line as wide as it.
#include "cli/live_layout.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/display_width.h"

namespace tovan::cli {
namespace {

using State = LiveSlot::State;

// Slots from words, one a slot: "B" busy, "I" idle, "E<t>" ended at t. Slot
// n's port is pn, and its line "pn busy", "pn waiting" or "pn ended".
std::vector<LiveSlot> slots_of(const std::string& words)
{
    std::vector<LiveSlot> slots;
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        LiveSlot slot;
        slot.port = "p" + std::to_string(slots.size());
        slot.state = word[0] == 'B' ? State::Busy : word[0] == 'E' ? State::Ended : State::Idle;
        if (slot.state == State::Ended)
            slot.end_time = std::stod(word.substr(1));
        slot.line = slot.port + (word[0] == 'B' ? " busy" : word[0] == 'E' ? " ended" : " waiting");
        slots.push_back(slot);
    }
    return slots;
}

TEST(LiveLayout, ShowsWhatFitsInOneRowLessThanTheTerminal)
{
    // 32 slots, three of them busy (p5, p17, p30), the rest idle.
    std::string station32;
    for (unsigned i = 0; i < 32; ++i)
        station32 += (i == 5 || i == 17 || i == 30) ? "B " : "I ";
    const struct {
        const char* name;
        std::string slots;
        std::string tally;
        TerminalSize size;
        std::vector<std::string> lines;
    } cases[] = {
        {"all fit", "B I E1", "tally", {80, 24}, {"p0 busy", "p1 waiting", "p2 ended", "tally"}},
        {"all fit with the cursor's row free", "B I E1", "tally", {80, 5},
         {"p0 busy", "p1 waiting", "p2 ended", "tally"}},
        {"one row short: the idle are counted", "B I E1 I", "tally", {80, 5},
         {"p0 busy", "p2 ended", "2 idle: p1 p3", "tally"}},
        {"32 slots in 24 rows", station32, "tally", {200, 24},
         {"p5 busy", "p17 busy", "p30 busy",
          "29 idle: p0 p1 p2 p3 p4 p6 p7 p8 p9 p10 p11 p12 p13 p14 p15 p16 p18 p19 p20 p21 p22 p23 p24 p25 p26 p27 "
          "p28 p29 p31",
          "tally"}},
        {"the most recently ended after the busy, in slot order", "E1 I B E3 E2 I", "tally", {80, 6},
         {"p2 busy", "p3 ended", "p4 ended", "3 more (2 idle): p0 p1 p5", "tally"}},
        {"busy slots beyond the room are counted", "B B I", "tally", {80, 4},
         {"p0 busy", "2 more (1 idle): p1 p2", "tally"}},
        {"a send has no tally", "B B B B B", "", {80, 4}, {"p0 busy", "p1 busy", "3 more (0 idle): p2 p3 p4"}},
        {"room for the tally alone", "B I", "tally", {80, 2}, {"tally"}},
        {"room for nothing", "B", "tally", {80, 1}, {}},
        {"no rows", "B", "", {80, 0}, {}},
        {"cut a column short of the width", "B I I", "tally: 1 completed", {9, 4},
         {"p0 busy", "2 idle: ", "tally: 1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(live_layout(slots_of(c.slots), c.tally, c.size), c.lines) << c.name;
}

TEST(LiveLayout, AWideCharacterThatWouldCrossTheEdgeIsLeftOutWhole)
{
    std::vector<LiveSlot> slots = slots_of("B I I");
    slots[0].line = "p0 書き込み中";
    slots[1].port = "ポート";
    const std::vector<std::string> lines = live_layout(slots, "tally", {12, 4});
    EXPECT_EQ(lines, (std::vector<std::string>{"p0 書き込み", "2 idle: ポ", "tally"}));
    for (const std::string& line : lines)
        EXPECT_LT(display_width(line), 12U) << line;
}

}  // namespace
}  // namespace tovan::cli
