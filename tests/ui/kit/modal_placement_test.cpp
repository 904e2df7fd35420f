// Where a modal box opens, from its owner's frame, its own size and the
// screens' work areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/kit/modal_placement.h"

namespace tovan::kit {
namespace {

// Runs modal_box_origin over a table of owner frames, box sizes and screen lists. The corners
// wanted follow from three steps: centre the box on the owner, take the screen that holds most of
// the owner or else lies nearest to it, then pull the box inside that work area. Without screens
// the centred corner stands as it is.
const ScreenArea kPrimary{0, 0, 1280, 1024};
const ScreenArea kRightOfPrimary{1280, 0, 1920, 1080};

TEST(ModalPlacement, CentredOverTheOwnerAndKeptOnItsScreen)
{
    const struct {
        const char* name;
        Point owner;
        Size owner_size;
        Size box;
        std::vector<ScreenArea> screens;
        // The box's top-left corner. For the owner over the bottom right, centring gives 1100 +
        // (400 - 200) / 2 = 1200 and 900 + (300 - 100) / 2 = 1000; the box still fits at 1280 -
        // 200 = 1080 and 1024 - 100 = 924 at most.
        Point want;
    } cases[] = {
        {"smaller box, centred", {100, 100}, {400, 300}, {200, 100}, {kPrimary}, {200, 200}},
        {"larger box, centred", {100, 100}, {200, 100}, {300, 200}, {kPrimary}, {50, 50}},
        {"odd difference", {0, 0}, {301, 201}, {100, 100}, {kPrimary}, {100, 50}},
        {"owner over the bottom right, box pulled in", {1100, 900}, {400, 300}, {200, 100}, {kPrimary}, {1080, 924}},
        {"owner over the top left, box pulled in", {-300, -250}, {400, 300}, {200, 100}, {kPrimary}, {0, 0}},
        {"box larger than the screen keeps its corner on it", {100, 100}, {400, 300}, {1500, 1100}, {kPrimary}, {0, 0}},
        {"work area below a top panel", {500, 0}, {300, 100}, {200, 200}, {{0, 40, 1280, 984}}, {550, 40}},
        {"owner mostly on the right screen", {1200, 100}, {400, 300}, {300, 100},
         {kPrimary, kRightOfPrimary}, {1280, 200}},
        {"owner mostly on the left screen", {1000, 100}, {400, 300}, {300, 100},
         {kPrimary, kRightOfPrimary}, {980, 200}},
        {"owner on no screen: the nearest", {1100, 100}, {200, 100}, {100, 50},
         {{0, 0, 1000, 1000}, {2000, 0, 1000, 1000}}, {900, 125}},
        {"owner on no screen: the nearest below", {100, 1300}, {200, 100}, {100, 50},
         {{3000, 0, 1000, 1000}, {0, 1500, 1000, 1000}}, {150, 1500}},
        {"no screens known: only centred", {-500, -500}, {400, 300}, {200, 100}, {}, {-400, -400}},
    };
    for (const auto& c : cases) {
        const Point got = modal_box_origin(c.owner, c.owner_size, c.box, c.screens);
        EXPECT_EQ(got, c.want) << c.name << ": got " << got.x << "," << got.y;
    }
}

}  // namespace
}  // namespace tovan::kit
