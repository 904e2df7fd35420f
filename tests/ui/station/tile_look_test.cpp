// The states' looks as seen without colour: grey levels far apart for the
// states an operator must tell apart, words readable on every fill, and a
// mark of each state's own.
#include "ui/station/tile_look.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace tovan::station_ui {
namespace {

// The grey level a colour shows on a grey screen (Rec. 601 luma).
double luma(kit::Colour c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; }

// WCAG 2 relative luminance and contrast ratio.
double luminance(kit::Colour c)
{
    const auto linear = [](unsigned char part) {
        const double v = part / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}
double contrast(kit::Colour a, kit::Colour b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr TileState kAll[] = {TileState::Waiting, TileState::Sending, TileState::Storing,
                              TileState::Done,    TileState::Failed,  TileState::Interrupted};

TEST(TileLook, EveryStatesWordsReadOnItsFillAndItsMarkIsItsOwn)
{
    std::set<std::string> marks;
    for (const TileState state : kAll) {
        const TileLook& look = tile_look(state);
        SCOPED_TRACE(look.words);
        EXPECT_GE(contrast(look.fill, look.text), 4.5);
        EXPECT_TRUE(marks.insert(look.mark).second) << look.mark;
        EXPECT_EQ(state_text(state), std::string(look.mark) + " " + look.words);
    }
}

// Done, failed and interrupted ask for different hands at the fixture: their
// greys stand at least 50 levels apart; any two states at least 25.
TEST(TileLook, TheFillsGreyLevelsStandApart)
{
    const auto apart = [](TileState a, TileState b) {
        return std::abs(luma(tile_look(a).fill) - luma(tile_look(b).fill));
    };
    const TileState ends[] = {TileState::Done, TileState::Failed, TileState::Interrupted};
    for (const TileState a : ends) {
        for (const TileState b : ends) {
            if (a != b) {
                EXPECT_GE(apart(a, b), 50) << tile_look(a).words << " / " << tile_look(b).words;
            }
        }
    }
    for (const TileState a : kAll) {
        for (const TileState b : kAll) {
            if (a != b) {
                EXPECT_GE(apart(a, b), 25) << tile_look(a).words << " / " << tile_look(b).words;
            }
        }
    }
}

}  // namespace
}  // namespace tovan::station_ui
